/*
 * Sends each item's report either to a one-page PPFD form or to the two-page measurement form,
 * chosen per item by the traits of its model, with Edition picking the standard or partner PPFD
 * form. TMeasurementReportForms holds every form together with the shared Pictures that Page1 and
 * Page2 are built on. Those pictures are read only on the two-page path and are dropped by
 * EndBatch along with the single-page counter. TLazyMeasurementReportForms builds the whole set
 * under a mutex on first use and forwards each call to it.
 */
#include "reports/report_forms.h"

#include <QLocale>
#include <string>

#include "app/store/model_traits.h"
#include "app/store/qr_item_info.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"

// Page1 and Page2 are constructed on Pictures, and the system locale's decimal separator is pushed
// to all four forms.
TMeasurementReportForms::TMeasurementReportForms() : Page1(Pictures), Page2(Pictures) {
    SetDecimalSeparator(DecimalSeparatorOf(QLocale()));
}

void TMeasurementReportForms::LoadPictures() {
    // Within a batch the pictures are read once; EndBatch clears the flag so the next batch reads
    // them again.
    if (picturesLoaded_) return;
    Pictures = LoadReportPictures();
    picturesLoaded_ = true;
}

void TMeasurementReportForms::EndBatch() {
    Single.PageCounter = 0;
    // Replacing Pictures with an empty set releases the images until LoadPictures runs again.
    Pictures = TReportPictures();
    picturesLoaded_ = false;
}

void TMeasurementReportForms::SetDecimalSeparator(char separator) {
    Page1.DecimalSeparator = separator;
    Page2.DecimalSeparator = separator;
    Ppfd.DecimalSeparator = separator;
    PartnerPpfd.DecimalSeparator = separator;
}

TspQRItemPPF& TMeasurementReportForms::PpfdForm() {
    return Edition == kPartnerEdition ? PartnerPpfd : Ppfd;
}

const TspQRItemPPF& TMeasurementReportForms::PpfdForm() const {
    // The const overload shares the non-const selection; nothing is modified through the cast.
    return const_cast<TMeasurementReportForms*>(this)->PpfdForm();
}

bool TMeasurementReportForms::IsPpfdModel(const TSPTankItem& item) {
    return ModelTraitsOf(FieldText(item.Model)).PpfdReport;
}

QStringList TMeasurementReportForms::ReportFiles(const TSPTankItem& item, const TQRItemInfo& info,
                                                 int pdfFlag) const {
    // A PPFD item yields one file, the form's PDF or the partner's JPEG; any other model yields
    // the two page files.
    if (IsPpfdModel(item)) return {PpfdForm().OutputFile(info.FileName, pdfFlag)};
    return {Page1.PageFile(info), Page2.PageFile(info)};
}

TPpfdRow TMeasurementReportForms::PpfdRow(const TSPTankItem& item, const TQRItemInfo& info,
                                          char separator) {
    std::string lambdaP, lambdaPV;
    QuantityValueText(u"LambdaP", &item, lambdaP, separator);
    QuantityValueText(u"LambdaPV", &item, lambdaPV, separator);
    return {info.Memo, QString::fromStdString(lambdaP), QString::fromStdString(lambdaPV)};
}

bool TMeasurementReportForms::ExportReport(const TSPTankItem& item, const TQRItemInfo& info,
                                           int pdfFlag) {
    // An item without a measurement result produces no report on either path.
    if (!item.Result) return false;
    if (IsPpfdModel(item)) {
        TspQRItemPPF& form = PpfdForm();
        const TPpfdRow row = PpfdRow(item, info, form.DecimalSeparator);
        // The form is shared across items, so the language is set again before each export.
        form.LangCode = info.LangCode;
        form.LangIni = info.LangIni;
        return form.ExportReport(item, row, info.FileName, info.UserName, info.LightSource,
                                 pdfFlag);
    }
    LoadPictures();
    const bool page1 = Page1.ExportReport(item, info);
    // The second page is exported even when the first fails; the result is true only when both
    // succeed.
    const bool page2 = Page2.ExportReport(item, info);
    return page1 && page2;
}

TMeasurementReportForms& TLazyMeasurementReportForms::Forms() const {
    const std::lock_guard lock(mutex_);
    // Building under the lock means concurrent first calls create a single set.
    if (!forms_) forms_ = std::make_unique<TMeasurementReportForms>();
    return *forms_;
}

bool TLazyMeasurementReportForms::Built() const {
    const std::lock_guard lock(mutex_);
    return forms_ != nullptr;
}

QStringList TLazyMeasurementReportForms::ReportFiles(const TSPTankItem& item,
                                                     const TQRItemInfo& info, int pdfFlag) const {
    return Forms().ReportFiles(item, info, pdfFlag);
}

bool TLazyMeasurementReportForms::ExportReport(const TSPTankItem& item, const TQRItemInfo& info,
                                               int pdfFlag) {
    return Forms().ExportReport(item, info, pdfFlag);
}

void TLazyMeasurementReportForms::EndBatch() {
    // Checking Built first avoids constructing the forms only to reset them.
    if (Built()) Forms().EndBatch();
}

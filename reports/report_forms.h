// The report forms as the measurement view's report command uses them: the
// two-page measurement report for every model but "HT300N", whose items get
// the one-page PPFD report; the single-page form's page counter is reset
// after each batch.
#pragma once

#include <QString>
#include <memory>
#include <mutex>

#include "app/settings/edition.h"
#include "app/store/measurement_reports.h"
#include "reports/measurement_report.h"
#include "reports/ppfd_report.h"

// The partner's edition, whose HT300N items get the partner's PPFD form.
inline constexpr int kPartnerEdition = 3;

class TMeasurementReportForms final : public TMeasurementReports {
public:
    TMeasurementReportForms();
    QStringList ReportFiles(const TSPTankItem& item, const TQRItemInfo& info,
                            int pdfFlag) const override;
    // The PPFD report prints the user and light source of the record (the
    // dialog's texts), so that what the user typed is not lost. The PDF flag
    // reaches the PPFD form (the partner's writes a JPEG page when it is 0).
    bool ExportReport(const TSPTankItem& item, const TQRItemInfo& info, int pdfFlag) override;
    // Ends a batch of reports: the single-page counter restarts and the
    // report pictures are given back.
    void EndBatch() override;
    // The report pictures (two diagram backgrounds of kDiagramSide pixels
    // square among them) are read when a report needs them, not before, and
    // kept until the batch ends.
    void LoadPictures();
    bool PicturesLoaded() const { return picturesLoaded_; }

    void SetDecimalSeparator(char separator);
    static bool IsPpfdModel(const TSPTankItem& item);
    // The PPFD report's row of an item: the record's memo (the dialog's, as
    // the two-page report prints it) and the peak's wavelength and value.
    static TPpfdRow PpfdRow(const TSPTankItem& item, const TQRItemInfo& info, char separator);

    TReportPictures Pictures;  // empty until LoadPictures
    TfmTQRA2View Page1;
    TfmTQRA2View2 Page2;
    TspQRItemPPF Ppfd;
    TspQRItemPPF_zarel PartnerPpfd;  // takes the HT300N items in edition 3
    TspQRItem Single;
    int Edition = kBuildEdition;
    // The form the HT300N items go to in Edition.
    TspQRItemPPF& PpfdForm();
    const TspQRItemPPF& PpfdForm() const;

private:
    bool picturesLoaded_ = false;
};

// The report forms as the program hands them to the view page: built by the
// first report (their pictures read then), not while the program starts.
class TLazyMeasurementReportForms final : public TMeasurementReports {
public:
    QStringList ReportFiles(const TSPTankItem& item, const TQRItemInfo& info,
                            int pdfFlag) const override;
    bool ExportReport(const TSPTankItem& item, const TQRItemInfo& info, int pdfFlag) override;
    void EndBatch() override;
    // The forms, built when first asked for.
    TMeasurementReportForms& Forms() const;
    bool Built() const;

private:
    mutable std::mutex mutex_;
    mutable std::unique_ptr<TMeasurementReportForms> forms_;
};

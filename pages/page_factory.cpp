/*
 * Creates the TM-30, view and transmission pages. Each service hook the program left unset is
 * filled with the program's own file readers, file writers, report dialog or band-change poll. The
 * new page is kept in the matching member before it is returned.
 */
#include "pages/page_factory.h"

#include <QLocale>

#include "dialogs/dialog_factory.h"
#include "dialogs/plant_dialogs.h"
#include "files/file_readers.h"
#include "files/measurement_file.h"
#include "files/measurement_table.h"

TSingleDevicePage* TPagesFactory::CreateTm30Page(const TPageContext& context) {
    // The program's file formats and report-information dialog, unless the
    // caller handed in others.
    TTm30Services services = Tm30Services;
    // Only empty hooks are filled, so a service the caller set stays as it was.
    if (!services.ReportInfo) services.ReportInfo = &SharedReportInfoDialog();
    if (!services.Readers) services.Readers = &FileMeasurementReaders();
    if (!services.WriteMeasurementFile)
        services.WriteMeasurementFile = [](const QString& path, const TSPTankItem& item) {
            // Numbers are written with the user's decimal separator.
            const char separator =
                QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.';
            return WriteMeasurementFile(path, &item, separator);
        };
    Tm30 = new TfrmTM30(context, services, context.Owner);
    return Tm30;
}

TViewPage* TPagesFactory::CreateViewPage(const TPageContext& context) {
    TViewServices services = ViewServices;
    // Unlike the TM-30 writer, the view page's writers capture the separator once, when the page
    // is created.
    const char separator = QLocale::system().decimalPoint() == QStringLiteral(",") ? ',' : '.';
    if (!services.Readers) services.Readers = &FileMeasurementReaders();
    if (!services.WriteMeasurementFile)
        services.WriteMeasurementFile = [separator](const QString& path, const TSPTankItem& item) {
            return WriteMeasurementFile(path, &item, separator);
        };
    if (!services.WriteAllMeasurementsFile)
        services.WriteAllMeasurementsFile = [separator](const QString& path,
                                                        const std::vector<TSPTankItem*>& items) {
            return WriteAllMeasurementsFile(path, items, separator);
        };
    if (!services.ReportInfo) services.ReportInfo = &SharedReportInfoDialog();
    // The band dialog is made after the pages; its flag is read at each poll.
    if (!services.TakeBandChange)
        services.TakeBandChange = [] {
            // PPFDSET may still be null while polls run. Clearing the flag makes each range change
            // report true exactly once.
            if (!PPFDSET || !PPFDSET->RangeChanged) return false;
            PPFDSET->RangeChanged = false;
            return true;
        };
    View = new TfrmView(context.Owner, context.AveragingCount, context.PassSound,
                        context.MaskMissingOption, context.LangFile, context.Lang, services,
                        context.Edition);
    return View;
}

TSingleDevicePage* TPagesFactory::CreateTransmitPage(const TPageContext& context) {
    // The transmission page gets no service set and takes its settings straight from the context.
    Transmit = new TfrTransm(context.Owner, context.Lang, context.AveragingCount, context.PassSound,
                             context.LangFile, context.Edition);
    return Transmit;
}

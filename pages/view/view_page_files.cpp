// Loading, saving and reporting on the measurement view.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QSaveFile>

#include "app/settings/app_log.h"
#include "app/settings/sp_lang.h"
#include "app/store/data_table.h"
#include "app/store/measurement_reports.h"
#include "app/store/omlex_cds.h"
#include "app/store/qr_item_info.h"
#include "app/window/message_boxes.h"
#include "app/window/progress_window.h"
#include "app/window/window_wait.h"
#include "colour/records.h"
#include "files/reader_steps.h"
#include "pages/view/basic_frame.h"
#include "pages/view/data_list.h"
#include "pages/view/quick_view.h"
#include "pages/view/view_page.h"
#include "pages/view/view_page_rules.h"
#include "pages/view/view_run.h"
#include "pages/view/view_spectrum.h"
#include "reports/jpeg_writer.h"

namespace {

const QString kAllFiles = QStringLiteral("All files (*.*)|*.*;");
const QString kTextFiles = QStringLiteral("Txt files (*.txt)|*.txt;");
const QString kPdfFiles = QStringLiteral("PDF files (*.pdf)|*.pdf;");

}  // namespace

QString TfrmView::refusalText() const {
    // Why the file was not read: its line and reason where the reader said,
    // else it is not a measurement file.
    return FileRefusalText([this](const char* key) { return message(key); },
                           "M_LOG_LOAD_WRONG_FILE");
}

QString TfrmView::askOverwrite(const QString& path, bool* go) {
    *go = true;
    if (QFileInfo::exists(path)) {
        *go = MessageBoxes().AskOkCancel(message("M_WARNING"), message("M_BIN_SAVE_OVERWRITE") +
                                                                   path + QStringLiteral("?")) ==
              TMessageBoxes::Ok;
    }
    return path;
}

void TfrmView::loadEach(const std::function<TSPTankItem*(const QString& path)>& read) {
    const QStringList files = FileDialogs().OpenFiles(kAllFiles);
    if (files.isEmpty()) return;
    bool cleared = false;
    for (const QString& path : files) {
        ClearFileRefusal();
        TSPTankItem* item = read(path);
        if (!item) {
            MessageBoxes().ShowWarning(message("M_WARNING"), refusalText());
            continue;
        }
        // The fill goes with the first item the load brings: a load that
        // brings none leaves the chart showing the selected row as it was.
        if (!cleared) frmSptm1->ClearFill();
        cleared = true;
        putForward(item, false);
    }
}

void TfrmView::LoadMeasurementFiles(int unitCode) {
    loadEach([this, unitCode](const QString& path) { return list_.AddFromFile(path, unitCode); });
}

void TfrmView::LoadCs2000Files() {
    // The instrument's files hold watts.
    loadEach([this](const QString& path) { return list_.AddFromCs2000File(path, 2); });
}

void TfrmView::LoadTableFile(bool compare) {
    const QString path = FileDialogs().OpenFile(kAllFiles);
    if (path.isEmpty()) return;
    std::vector<TSPTankItem*> items;
    ClearFileRefusal();
    const bool read =
        compare ? list_.AddFromCompareFile(path, items) : list_.AddFromMultiFile(path, items);
    if (!read) {
        MessageBoxes().ShowWarning(message("M_WARNING"), refusalText());
        return;
    }
    for (TSPTankItem* item : items) putForward(item, false);
}

bool TfrmView::SaveItemToFile(TSPTankItem* item, const QString& path) {
    CopyToField(item->Memo, ViewFileMemo(frmSpData1->cdsSPTank, FieldText(item->Name)));
    const bool ok = services_.WriteMeasurementFile && services_.WriteMeasurementFile(path, *item);
    // Only a written file makes the row saved.
    if (ok)
        if (TOmlexCDS* cds = frmSpData1->Cds()) cds->MarkSaved(FieldText(item->Name));
    return ok;
}

QString TfrmView::SaveFailureText(const QStringList& paths) const {
    // The files that were not written, each with the reason the system
    // gives for it (a folder that is missing or cannot be written).
    constexpr int kNamed = 5;
    QString text = message("M_BIN_SAVE_FAIL");
    for (int i = 0; i < paths.size() && i < kNamed; ++i) {
        text += u'\n' + QDir::toNativeSeparators(paths[i]);
        QSaveFile probe(paths[i]);
        if (!probe.open(QIODevice::WriteOnly)) {
            text += QStringLiteral(": ") + probe.errorString();
        } else {
            probe.cancelWriting();
        }
    }
    if (paths.size() > kNamed) text += QStringLiteral("\n(+%1)").arg(paths.size() - kNamed);
    return text;
}

void TfrmView::SaveOneItem(TSPTankItem* item) {
    const QString chosen = FileDialogs().SaveFile(kTextFiles);
    if (chosen.isEmpty()) return;
    const QString path = RunFileName(chosen, 1, 0, item->Result->IdText);
    bool go = true;
    askOverwrite(path, &go);
    if (!go) return;
    if (SaveItemToFile(item, path)) {
        MessageBoxes().ShowMessage(path + QStringLiteral(" ") + message("M_BIN_SAVE_DONE"));
    } else {
        MessageBoxes().ShowError(SaveFailureText({path}));
    }
}

int TfrmView::UnsavedCount() const {
    return TViewListRules::UnsavedCount(list_.Items, frmSpData1->cdsSPTank);
}

TViewListCounts TfrmView::GetListCounts() const { return ViewListCounts(frmSpData1->cdsSPTank); }

void TfrmView::AskSaveItemsToFiles(bool selected) {
    if (!takeStep(TViewListRules::SaveToFiles(GetListCounts(), selected))) return;
    SaveItemsToFiles(selected);
}

void TfrmView::SaveItemsToFiles(bool selected) {
    const QString chosen = FileDialogs().SaveFile(kTextFiles);
    if (chosen.isEmpty()) return;
    const TViewListCounts counts = GetListCounts();
    TViewRun run(TViewRunKind::MeasurementFiles, chosen,
                 selected ? counts.CheckedRows : counts.Rows);
    for (const QString& name : ViewRowNames(frmSpData1->cdsSPTank, selected)) {
        TSPTankItem* item = list_.FindByName(name);
        if (!item) continue;
        const QString path = run.NextPath(item->Result->IdText);
        bool go = true;
        askOverwrite(path, &go);
        if (!go) {
            run.Skipped();
            continue;
        }
        run.Done(SaveItemToFile(item, path), path);
    }
    showOutcome(run.Outcome(), run.Outcome() == TViewRunOutcome::Failed
                                   ? SaveFailureText(run.Failed())
                                   : QString());
}

void TfrmView::SaveAllToOneFile() {
    for (const auto& item : list_.Items)
        CopyToField(item->Memo, ViewFileMemo(frmSpData1->cdsSPTank, FieldText(item->Name)));
    if (!takeStep(TViewListRules::SaveToOneFile(TViewListRules::CheckedItems(list_.Items)))) return;
    const QString chosen = FileDialogs().SaveFile(kTextFiles);
    if (chosen.isEmpty()) return;
    const QString path = WithoutExtension(chosen, QStringLiteral(".txt")) + QStringLiteral(".txt");
    const bool ok = services_.WriteAllMeasurementsFile &&
                    services_.WriteAllMeasurementsFile(path, list_.View());
    MessageBoxes().Show(ok ? TMessageBoxes::Information : TMessageBoxes::Error,
                        message(ok ? "M_BIN_SAVE_DONE" : "M_ELPS_SAVE_FAIL"));
}

QImage TfrmView::PagePicture() {
    // The page's own drawing of the part below the tool bar, its ground
    // included: what the screen shows, without whatever covers the window.
    return grab(Panel1->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
}

void TfrmView::SaveImage() {
    const QImage picture = PagePicture();
    const QString chosen = FileDialogs().SaveFile(QStringLiteral("*.jpg"));
    if (chosen.isEmpty()) return;
    const QString path = WithExtension(chosen, QStringLiteral(".jpg"));
    bool go = true;
    askOverwrite(path, &go);
    if (!go) return;
    if (WriteJpegFile(picture, path)) {
        MessageBoxes().ShowMessage(path + QStringLiteral(" ") + message("M_BIN_SAVE_DONE"));
    } else {
        MessageBoxes().ShowError(message("M_BIN_SAVE_FAIL"));
    }
}

void TfrmView::ExportAllReportsClicked() {
    listRules_.AllReportsChosen(MessageBoxes().AskOkCancel(QStringLiteral("All report Setting"),
                                                           message("M_DO_ALLREPORT_SET")) ==
                                TMessageBoxes::Ok);
    AskExportReports(false, true);
}

void TfrmView::AskExportReports(bool selected, bool pdf) {
    if (!takeStep(TViewListRules::ExportReports(GetListCounts(), selected))) return;
    ExportReports(selected, pdf);
}

void TfrmView::ExportReports(bool selected, bool pdf) {
    const QString chosen = FileDialogs().SaveFile(kPdfFiles);
    if (chosen.isEmpty()) return;
    const TViewListCounts counts = GetListCounts();
    const int pdfFlag = pdf ? 1 : 0;
    TQRItemInfo info;
    for (int i = 0; i < 5; ++i)
        if (frmQuickView1->frmBasic1) info.BasicNames[i] = frmQuickView1->frmBasic1->Name(i);
    TPrscBar& bar = progressWindow();
    bar.SetGauge(0);
    TViewRun run(TViewRunKind::Reports, chosen, selected ? counts.CheckedRows : counts.Rows);
    const TDataTable& t = frmSpData1->cdsSPTank;
    const QStringList names = ViewRowNames(t, selected);
    listRules_.StartGauge(reportPages(names, info, pdfFlag,
                                      selected ? counts.CheckedReportPages : counts.ReportPages));
    for (const QString& name : names) {
        TSPTankItem* item = list_.FindByName(name);
        if (!item) continue;
        CopyToField(item->Memo, ViewRowMemo(t, name));
        const QString path = run.NextPath();
        PrepareReportInfo(info, *item, path, langCode_, lang_ ? lang_->LanguageCode() : QString(),
                          langFile_);
        if (!mayWriteReport(*item, info, pdfFlag)) {
            run.Skipped();
            continue;
        }
        run.Done(writeReport(*item, info, pdfFlag, bar), path);
    }
    bar.close();
    if (services_.Reports) services_.Reports->EndBatch();
    showOutcome(run.Outcome(), message("M_BIN_SAVE_FAIL"));
}

int TfrmView::reportPages(const QStringList& names, const TQRItemInfo& info, int pdfFlag,
                          int counted) const {
    // The gauge counts the pages as the report writer writes them.
    if (!services_.Reports) return counted;
    int pages = 0;
    for (const QString& name : names)
        if (const TSPTankItem* item = list_.FindByName(name))
            pages += static_cast<int>(services_.Reports->ReportFiles(*item, info, pdfFlag).size());
    return pages;
}

bool TfrmView::mayWriteReport(const TSPTankItem& item, const TQRItemInfo& info, int pdfFlag) {
    // One question for the item, at its first file that exists.
    bool go = true;
    if (!services_.Reports) return go;
    for (const QString& file : services_.Reports->ReportFiles(item, info, pdfFlag)) {
        if (!QFileInfo::exists(file)) continue;
        askOverwrite(file, &go);
        break;
    }
    return go;
}

bool TfrmView::writeReport(const TSPTankItem& item, TQRItemInfo& info, int pdfFlag, TPrscBar& bar) {
    if (services_.ReportInfo) {
        services_.ReportInfo->BindInfo(&info);
        if (listRules_.AskReportInfo()) services_.ReportInfo->ShowModal();
    }
    // The writing (about a third of a second a report) runs on a worker
    // while the window repaints and the progress window stays up.
    bar.setWindowTitle(message("M_FORM_PROCESS"));
    bar.show();
    bool ok = false;
    if (TMeasurementReports* reports = services_.Reports) {
        RunOffWindowThread([reports, &item, &info, pdfFlag,
                            &ok] { ok = reports->ExportReport(item, info, pdfFlag); },
                           {.Progress = &bar});
    }
    const int itemPages =
        services_.Reports
            ? static_cast<int>(services_.Reports->ReportFiles(item, info, pdfFlag).size())
            : ReportPageCount(FieldText(item.Model));
    bar.SetGauge(listRules_.PagesWritten(itemPages));
    return ok;
}

TPrscBar& TfrmView::progressWindow() {
    if (services_.Progress) return *services_.Progress;
    // One window of the page's own, made when the first report run starts.
    if (!ownProgress_) ownProgress_ = new TPrscBar(this);
    return *ownProgress_;
}

// Loading, saving and reporting on the measurement view.
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QSaveFile>
#include <QSet>
#include <array>
#include <functional>
#include <optional>

#include "app/capture/capture_tasks.h"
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
#include "files/text_codec.h"
#include "files/workbook_import.h"
#include "pages/spectrum/spectrum_chart.h"
#include "pages/spectrum/spectrum_frame.h"
#include "pages/view/basic_frame.h"
#include "pages/view/data_list.h"
#include "pages/view/held_panes.h"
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

// Why a file was not read, taken on the thread that read it: the reader's
// line and reason, or a workbook whose text passes the import's limit.
struct TFileRefusal {
    TLineRefusal Line;
    bool TooLarge = false;
};

TFileRefusal lastFileRefusal() {
    return {LastReadRefusal(), LastWorkbookImportCode() == kWorkbookTooLarge};
}

// The user's text for a refusal taken on another thread.
QString RefusalMessage(const TFileRefusal& refusal,
                       const std::function<QString(const char* key)>& message) {
    if (refusal.TooLarge) return message("M_WORKBOOK_TOO_LARGE");
    if (refusal.Line.Key.empty()) return message("M_LOG_LOAD_WRONG_FILE");
    return LineRefusalText(message(refusal.Line.Key.c_str()), refusal.Line);
}

// The files a message names: the first few, then how many more.
QString NamedFiles(const QStringList& paths) {
    constexpr int kNamed = 5;
    QStringList named;
    for (int i = 0; i < paths.size() && i < kNamed; ++i)
        named << QDir::toNativeSeparators(paths[i]);
    if (paths.size() > kNamed) named << QStringLiteral("(+%1)").arg(paths.size() - kNamed);
    return named.join(u'\n');
}

// The window thread's time a take of a file run may spend on the rows (the
// panes are drawn in turns of their own after it).
constexpr qint64 kTakeBudgetMs = 12;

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
    // The chart's marker grid and the diagrams draw once for the files.
    const THeldPanes held(frmSptm1, cie1931(), cie1976());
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
    const QStringList files = FileDialogs().OpenFiles(kAllFiles);
    if (files.isEmpty()) return;
    // The files are read off the window thread; each read item becomes a
    // row on the window thread as it comes, in the files' order. A Cancel
    // keeps what was read.
    struct TRead {
        std::unique_ptr<TSPTankItem> Item;
        TFileRefusal Refusal;
    };
    std::vector<TRead> read(static_cast<std::size_t>(files.size()));
    // The refused files by the reason given for them, in the order met.
    QStringList reasons;
    QList<QStringList> refused;
    bool cleared = false;
    // The chart's marker grid and each diagram are held for the run and
    // drawn after a take, each in a turn of the window's own: the window
    // waits for the rows of a take, then for one pane's drawing at a time.
    std::array<std::optional<THeldPanes>, 3> panes;
    const auto hold = [&](std::size_t k) {
        if (k == 0)
            panes[k].emplace(frmSptm1, nullptr, nullptr);
        else
            panes[k].emplace(nullptr, k == 1 ? cie1931() : nullptr, k == 2 ? cie1976() : nullptr);
    };
    for (std::size_t k = 0; k < panes.size(); ++k) hold(k);
    std::size_t drawn = 0;  // the pane drawn at the next turn
    TWindowSteps steps;
    steps.Count = static_cast<int>(files.size());
    steps.Step = [&](int i) {
        TRead& r = read[static_cast<std::size_t>(i)];
        ClearFileRefusal();
        r.Item = list_.ReadFileItem(files[i], unitCode);
        if (!r.Item) r.Refusal = lastFileRefusal();
    };
    steps.Take = [&](int first, int last) {
        // A share of the window's time at a tick; the grid moves to its last
        // row once.
        const THeldPanes held(nullptr, nullptr, nullptr, frmSpData1);
        QElapsedTimer spent;
        spent.start();
        int i = first;
        for (; i < last && (i == first || spent.elapsed() < kTakeBudgetMs); ++i) {
            TRead& r = read[static_cast<std::size_t>(i)];
            TSPTankItem* item = list_.AddReadItem(std::move(r.Item), files[i]);
            if (!item) {
                const QString why =
                    RefusalMessage(r.Refusal, [this](const char* key) { return message(key); });
                qsizetype at = reasons.indexOf(why);
                if (at < 0) {
                    at = reasons.size();
                    reasons << why;
                    refused.append(QStringList());
                }
                refused[at] << files[i];
                continue;
            }
            // The fill goes with the first item the load brings: a load
            // that brings none leaves the chart showing the selected row.
            if (!cleared) frmSptm1->ClearFill();
            cleared = true;
            putForward(item, false);
        }
        return i - first;
    };
    steps.Settle = [&] {
        panes[drawn].reset();
        hold(drawn);
        drawn = (drawn + 1) % panes.size();
        return drawn != 0;
    };
    steps.Text = [this](int taken, int count) {
        return message("M_FORM_PROCESS") + QStringLiteral("  %1 / %2").arg(taken).arg(count);
    };
    RunStepsOffWindowThread(steps, &fileWaitWindow());
    for (std::optional<THeldPanes>& pane : panes) pane.reset();
    // At the program's end no box is shown.
    if (reasons.isEmpty() || ProgramEnding().load()) return;
    QStringList text;
    for (qsizetype i = 0; i < reasons.size(); ++i)
        text << reasons[i] + u'\n' + NamedFiles(refused[i]);
    MessageBoxes().ShowWarning(message("M_WARNING"), text.join(QStringLiteral("\n\n")));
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
    // The chart's marker grid and the diagrams draw once for the records.
    const THeldPanes held(frmSptm1, cie1931(), cie1976());
    for (TSPTankItem* item : items) putForward(item, false);
}

bool TfrmView::SaveItemToFile(TSPTankItem* item, const QString& path) {
    CopyToField(item->Memo, ViewFileMemo(frmSpData1->cdsSPTank, FieldText(item->Name)));
    const bool ok = services_.WriteMeasurementFile && services_.WriteMeasurementFile(path, *item);
    // Only a written file makes the row saved.
    if (ok) markSaved(FieldText(item->Name), path);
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
    // The run's rows in the list's order, each written off the window
    // thread into its numbered file.
    struct TFileJob {
        TSPTankItem* Item;
        QString Name;
        QString Memo;
        QString Path;
        QString WritePath;  // the file written (in the stage when there is one)
        bool Written = false;
    };
    std::vector<TFileJob> jobs;
    const TDataTable& t = frmSpData1->cdsSPTank;
    const QHash<QString, TSPTankItem*> items = itemsByName();
    for (int row = 0; row < t.RowCount(); ++row) {
        if (selected && !ViewRowChecked(t, row)) continue;
        const QString name = ViewRowName(t, row);
        if (TSPTankItem* item = items.value(name, nullptr))
            jobs.push_back({item, name, t.Value(row, u"Memo").toString(), {}, {}});
    }
    const int count = static_cast<int>(jobs.size());
    const auto pathsOf = [&jobs, count](const QString& chosen) {
        const TViewRun run(TViewRunKind::MeasurementFiles, chosen, count);
        QStringList paths;
        for (int k = 0; k < count; ++k)
            paths << run.PathOf(k, jobs[static_cast<std::size_t>(k)].Item->Result->IdText);
        return paths;
    };
    QStringList earlier;
    const QString chosen =
        chooseRunName(TViewRunKind::MeasurementFiles, kTextFiles, pathsOf, &earlier);
    if (chosen.isEmpty()) return;
    std::unique_ptr<TViewRunStage> stage;
    if (!earlier.isEmpty() && !(stage = openStage(TViewRunKind::MeasurementFiles, chosen, earlier)))
        return;
    TViewRun run(TViewRunKind::MeasurementFiles, chosen, count);
    const QStringList paths = pathsOf(chosen);
    for (int k = 0; k < count; ++k) {
        TFileJob& job = jobs[static_cast<std::size_t>(k)];
        job.Path = paths[k];
        job.WritePath = stage ? stage->PathOf(job.Path) : job.Path;
        CopyToField(job.Item->Memo, MemoForFile(job.Memo, job.Name));
    }
    TWindowSteps steps;
    steps.Count = count;
    steps.Step = [&](int i) {
        TFileJob& job = jobs[static_cast<std::size_t>(i)];
        job.Written = services_.WriteMeasurementFile &&
                      services_.WriteMeasurementFile(job.WritePath, *job.Item);
    };
    steps.Take = [&](int first, int last) {
        for (int i = first; i < last; ++i) {
            const TFileJob& job = jobs[static_cast<std::size_t>(i)];
            run.Finished(job.Written, job.Path);
            // Only a file written whole, and in its place, makes its row saved.
            if (job.Written && !stage) markSaved(job.Name, job.Path);
        }
        return last - first;
    };
    steps.Text = [this](int taken, int count) {
        return message("M_FORM_PROCESS") + QStringLiteral("  %1 / %2").arg(taken).arg(count);
    };
    RunStepsOffWindowThread(steps, &fileWaitWindow());
    QString kept;
    QString failure = run.Failed().isEmpty() ? QString() : SaveFailureText(run.Failed());
    if (stage) {
        if (endStage(*stage, run, earlier, &kept, &failure)) {
            for (const TFileJob& job : jobs)
                if (job.Written) markSaved(job.Name, job.Path);
        } else if (kept.isEmpty()) {
            if (!ProgramEnding().load()) MessageBoxes().ShowError(failure);
            return;
        }
    }
    showRunEnd(run, failure, "M_VIEW_SAVE_STOPPED", kept);
}

QString TfrmView::chooseRunName(TViewRunKind kind, const QString& filter,
                                const std::function<QStringList(const QString&)>& pathsOf,
                                QStringList* earlier) {
    for (;;) {
        const QString chosen = FileDialogs().SaveFile(filter);
        if (chosen.isEmpty()) return {};
        const QStringList paths = pathsOf(chosen);
        const TViewRunFiles files = ViewRunFiles(kind, chosen);
        const QStringList used = UsedRunFiles(files, paths);
        if (used.isEmpty()) return chosen;
        // One question for the run, whatever the number of its files.
        const QString text =
            message("M_VIEW_RUN_NAME_USED")
                .arg(QString::number(used.size()), files.Name, QString::number(paths.size())) +
            u'\n' + NamedFiles(used);
        const int answer = MessageBoxes().AskChoice(
            message("M_WARNING"), text,
            {message("M_VIEW_RUN_OVERWRITE"), message("M_VIEW_RUN_NEW_NAME")});
        if (answer == 1) continue;
        if (answer != 0) return {};
        *earlier = used;
        return chosen;
    }
}

std::unique_ptr<TViewRunStage> TfrmView::openStage(TViewRunKind kind, const QString& chosen,
                                                   const QStringList& earlier) {
    // The earlier run stays untouched until this one is whole, so that the
    // folder never holds files of two runs of one name, nor of none.
    const QString folder = ViewRunFiles(kind, chosen).Folder;
    auto stage = std::make_unique<TViewRunStage>(folder, earlier);
    if (stage->IsValid()) return stage;
    MessageBoxes().ShowError(message("M_BIN_SAVE_FAIL") + u'\n' + QDir::toNativeSeparators(folder) +
                             QStringLiteral(": ") + stage->Error());
    return nullptr;
}

bool TfrmView::endStage(TViewRunStage& stage, const TViewRun& run, const QStringList& earlier,
                        QString* kept, QString* failure) {
    TWaitDialog& wait = fileWaitWindow();
    wait.btnCancel->hide();
    wait.SetPercent(-1);
    wait.SetText(message("M_FORM_PROCESS"));
    const TWindowWait shown{.Progress = &wait, .ShowAfterMs = kWaitShowAfterMs};
    if (run.Outcome() != TViewRunOutcome::Done || ProgramEnding().load()) {
        // A run stopped or failed: the earlier one stays as it was.
        RunOffWindowThread([&stage] { stage.Discard(); }, shown);
        *kept = message("M_VIEW_RUN_EARLIER_KEPT");
        LogInfo("view", QStringLiteral("run not whole: the earlier run of its name is kept"));
        return false;
    }
    QStringList notMoved;
    RunOffWindowThread([&stage, &notMoved] { notMoved = stage.Replace(); }, shown);
    if (!notMoved.isEmpty()) {
        RunOffWindowThread([&stage] { stage.Discard(); }, shown);
        *failure = message("M_VIEW_RUN_REMOVE_FAIL") + u'\n' + NamedFiles(notMoved);
        return false;
    }
    unmarkRemoved(earlier);
    return true;
}

void TfrmView::markSaved(const QString& name, const QString& path) {
    if (TOmlexCDS* cds = frmSpData1->Cds()) cds->MarkSaved(name);
    savedTo_.insert(name, path);
}

void TfrmView::unmarkRemoved(const QStringList& paths) {
    const QSet<QString> removed(paths.begin(), paths.end());
    QSet<QString> names;
    for (auto it = savedTo_.begin(); it != savedTo_.end();) {
        if (removed.contains(it.value()) && !QFileInfo::exists(it.value())) {
            names.insert(it.key());
            it = savedTo_.erase(it);
        } else {
            ++it;
        }
    }
    if (names.isEmpty()) return;
    // The rows whose file is gone are unsaved again (the close asks).
    TDataTable& t = frmSpData1->cdsSPTank;
    for (int row = 0; row < t.RowCount(); ++row) {
        if (!names.contains(ViewRowName(t, row)) || t.Value(row, u"Saved").toString() != u"Yes" ||
            !t.EditRow(row))
            continue;
        t.SetField(u"Saved", QStringLiteral("No"));
        t.Post();
    }
}

void TfrmView::showRunEnd(const TViewRun& run, const QString& failure, const char* stoppedKey,
                          const QString& kept) {
    QString stopped;
    if (run.NotTried() > 0)
        stopped = message(stoppedKey)
                      .arg(QString::number(run.Written()), QString::number(run.Count()),
                           QString::number(run.NotTried()));
    if (!kept.isEmpty()) stopped += (stopped.isEmpty() ? QString() : QStringLiteral("\n")) + kept;
    if (ProgramEnding().load()) {
        // The program ends: no box; the log keeps how far the run came.
        LogInfo("view", QStringLiteral("run ended by the program's end: %1 of %2 written")
                            .arg(run.Written())
                            .arg(run.Count()));
        return;
    }
    switch (run.Outcome()) {
        case TViewRunOutcome::Failed:
            MessageBoxes().ShowError(
                stopped.isEmpty() ? failure : failure + QStringLiteral("\n\n") + stopped);
            break;
        case TViewRunOutcome::Stopped:
            MessageBoxes().ShowWarning(stopped);
            break;
        case TViewRunOutcome::Done:
            MessageBoxes().ShowMessage(message("M_BIN_SAVE_DONE"));
            break;
        case TViewRunOutcome::Nothing:
            break;
    }
}

QHash<QString, TSPTankItem*> TfrmView::itemsByName() const {
    QHash<QString, TSPTankItem*> items;
    items.reserve(static_cast<qsizetype>(list_.Items.size()));
    for (const std::unique_ptr<TSPTankItem>& item : list_.Items) {
        const QString name = FieldText(item->Name);
        if (!items.contains(name)) items.insert(name, item.get());
    }
    return items;
}

TWaitDialog& TfrmView::fileWaitWindow() {
    // One window of the page's own, made when the first file run starts.
    if (!fileWait_) {
        fileWait_ = new TWaitDialog(this);
        fileWait_->setWindowTitle(message("M_FORM_PROCESS"));
    }
    return *fileWait_;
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
    // included: what the screen shows, without whatever covers the window,
    // every shown curve drawn (not the picture a redraw shows meanwhile).
    TOmlexSptm* chart = frmSptm1->Frame()->Sptm();
    if (chart) chart->SetPictureInBackground(false);
    const QImage picture = grab(Panel1->geometry()).toImage();
    if (chart) chart->SetPictureInBackground(true);
    return picture.convertToFormat(QImage::Format_RGB32);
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
    const int pdfFlag = pdf ? 1 : 0;
    TQRItemInfo info;
    for (int i = 0; i < 5; ++i)
        if (frmQuickView1->frmBasic1) info.BasicNames[i] = frmQuickView1->frmBasic1->Name(i);
    const TDataTable& t = frmSpData1->cdsSPTank;
    const QStringList rowNames = ViewRowNames(t, selected);
    const QHash<QString, TSPTankItem*> items = itemsByName();
    // The run's items in the list's order, and each name's memo, from its
    // first row.
    QStringList names;
    for (const QString& name : rowNames)
        if (items.contains(name)) names << name;
    QHash<QString, QString> memos;
    for (int row = t.RowCount() - 1; row >= 0; --row)
        memos.insert(ViewRowName(t, row), t.Value(row, u"Memo").toString());
    const int count = static_cast<int>(names.size());
    const auto pathsOf = [&](const QString& chosen) {
        // Every file the run's reports write.
        const TViewRun run(TViewRunKind::Reports, chosen, count);
        QStringList paths;
        if (!services_.Reports) return paths;
        TQRItemInfo probe = info;
        for (int k = 0; k < count; ++k) {
            const TSPTankItem& item = *items.value(names[k]);
            PrepareReportInfo(probe, item, run.PathOf(k), langCode_, QString(), langFile_);
            paths << services_.Reports->ReportFiles(item, probe, pdfFlag);
        }
        return paths;
    };
    QStringList earlier;
    const QString chosen = chooseRunName(TViewRunKind::Reports, kPdfFiles, pathsOf, &earlier);
    if (chosen.isEmpty()) return;
    std::unique_ptr<TViewRunStage> stage;
    if (!earlier.isEmpty() && !(stage = openStage(TViewRunKind::Reports, chosen, earlier))) return;
    TPrscBar& bar = progressWindow();
    bar.SetGauge(0);
    bar.ShowRunCancel(message("M_CANCEL"));
    TViewRun run(TViewRunKind::Reports, chosen, count);
    const TViewListCounts counts = GetListCounts();
    listRules_.StartGauge(reportPages(names, info, pdfFlag,
                                      selected ? counts.CheckedReportPages : counts.ReportPages));
    // A Cancel, or the program's end, stops the run after the report in hand.
    for (int k = 0; k < count && !bar.RunCancelAsked() && !ProgramEnding().load(); ++k) {
        TSPTankItem* item = items.value(names[k]);
        CopyToField(item->Memo, memos.value(names[k]));
        const QString path = run.PathOf(k);
        PrepareReportInfo(info, *item, stage ? stage->PathOf(path) : path, langCode_,
                          lang_ ? lang_->LanguageCode() : QString(), langFile_);
        run.Finished(writeReport(*item, info, pdfFlag, bar), path);
    }
    bar.EndRunCancel();
    bar.close();
    if (services_.Reports) services_.Reports->EndBatch();
    QString kept;
    QString failure = message("M_BIN_SAVE_FAIL");
    if (stage && !endStage(*stage, run, earlier, &kept, &failure) && kept.isEmpty()) {
        if (!ProgramEnding().load()) MessageBoxes().ShowError(failure);
        return;
    }
    showRunEnd(run, failure, "M_VIEW_REPORTS_STOPPED", kept);
}

int TfrmView::reportPages(const QStringList& names, const TQRItemInfo& info, int pdfFlag,
                          int counted) const {
    // The gauge counts the pages as the report writer writes them.
    if (!services_.Reports) return counted;
    int pages = 0;
    const QHash<QString, TSPTankItem*> items = itemsByName();
    for (const QString& name : names)
        if (const TSPTankItem* item = items.value(name, nullptr))
            pages += static_cast<int>(services_.Reports->ReportFiles(*item, info, pdfFlag).size());
    return pages;
}

bool TfrmView::writeReport(const TSPTankItem& item, TQRItemInfo& info, int pdfFlag, TPrscBar& bar) {
    if (services_.ReportInfo) {
        services_.ReportInfo->BindInfo(&info);
        // A run that asks once gives its further reports the texts typed
        // then, each with its own memo by the dialog's rule.
        if (listRules_.AskReportInfo())
            services_.ReportInfo->ShowModal();
        else
            services_.ReportInfo->StoreInfo();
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

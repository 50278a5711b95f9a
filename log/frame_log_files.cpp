// The data-logging page's files: the temporary log file of a run, Load,
// Delete, the text saves and the PDF report.
#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QRadioButton>
#include <QToolButton>
#include <atomic>
#include <string>

#include "app/settings/app_log.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/store/heap_trim.h"
#include "app/store/log_item.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "app/window/message_boxes.h"
#include "app/window/window_wait.h"
#include "base/cell_text.h"
#include "dialogs/switch_button.h"
#include "files/column_names.h"
#include "files/text_codec.h"
#include "log/frame_log.h"
#include "log/log_chart.h"
#include "log/log_file_rules.h"

namespace {

constexpr char kModule[] = "log page";
constexpr int kDeletedXWindow = 20;

char decimalSeparator() { return DecimalSeparatorOf(QLocale::system()); }

// No file at path, or the user agreed to replace the one there (the
// question names the path that is written).
bool overwriteAgreed(const QString& path, const QString& title, const QString& text) {
    return !QFile::exists(path) ||
           MessageBoxes().AskOkCancel(title, text + path) == TMessageBoxes::Ok;
}

// What a load makes off the window thread: the items read, the reader's
// code and the history points of each column.
struct TLoadedLog {
    TLogTankItems Items;
    int Code = kLogReadNoFile;
    TLineRefusal Refusal;  // why a row was refused
    std::vector<QList<QPointF>> Points;
    TLogPageRules::TLoadedTimes Times;  // of the rows read
};

// The progress bar follows the load this often.
constexpr int kLoadProgressMs = 30;
// The window handles its events at least this often while the chart's
// lines take their points.
constexpr int kHandOverSliceMs = 8;

// The times of the samples (their time texts read in place).
TLogPageRules::TLoadedTimes LoadedTimesOfItems(const TLogTankItems& items) {
    return TLogPageRules::LoadedTimesOf(static_cast<qsizetype>(items.size()), [&](qsizetype i) {
        const char16_t* const time = items[static_cast<std::size_t>(i)]->Time;
        qsizetype n = 0;
        while (n < kTimeTextSize && time[n] != 0) ++n;
        return QStringView(time, n);
    });
}

// Reads the log file and makes the chart's points of the columns read
// (none without a settings folder: the chart keeps its series), telling
// the progress bar's value in percent.
void LoadLogOffWindow(const QString& path, const TLogQuantityNames& columns, TLoadedLog& loaded,
                      std::atomic<int>& percent) {
    loaded.Code = ReadLogTableFile(
        path, loaded.Items,
        [&](TLogReadStep step, std::int64_t done, std::int64_t total) {
            percent = LogLoadPercent(LogLoadStageOf(step), done, total);
            return true;
        },
        &loaded.Refusal);
    loaded.Times = LoadedTimesOfItems(loaded.Items);
    if ((loaded.Code != kLogReadDone && loaded.Code != kLogReadLastRowCut) ||
        columns.State == TLogQuantityNames::NoFolder)
        return;
    loaded.Points = LogHistoryPointsOf(columns.Names.mid(0, kLogQuantities),
                                       TLogTankQMgr::ViewOf(loaded.Items));
    percent = LogLoadPercent(TLogLoadStage::ChartPoints, 1, 1);
}

}  // namespace

// ---- Temporary file --------------------------------------------------------------

bool TframeLog::PrepareTemporaryFile() {
    tempWarned_ = false;
    if (!sSaveDataInst->isChecked()) return true;
    // A later run appends to the file of the first; a box ticked after a
    // run without it asks for a file now rather than writing nothing.
    if (!tempHeaderDue_ && tempFile_ && tempFile_->isOpen()) return true;
    return OpenTemporaryFile();
}

bool TframeLog::OpenTemporaryFile() {
    MessageBoxes().ShowWarning(QStringLiteral("Confirmation"),
                               QStringLiteral("Assign a location to create a temporary file."));
    const QString chosen = FileDialogs().SaveFile(saveFilter_);
    if (chosen.isEmpty()) return false;
    const QString path = TemporaryLogFileName(chosen);
    // The file replaced is the one named here, and only when the user agrees.
    if (!overwriteAgreed(path, message("M_WARNING"), message("M_BIN_SAVE_OVERWRITE"))) return false;
    CloseTemporaryFile();
    if (QFile::exists(path) && !QFile::remove(path)) {
        LogWarning(kModule, QStringLiteral("cannot replace the temporary file %1").arg(path));
        MessageBoxes().ShowError(message("M_BIN_SAVE_FAIL"));
        return false;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadWrite | QIODevice::Append)) {
        LogWarning(kModule, QStringLiteral("cannot create the temporary file %1: %2")
                                .arg(path, file->errorString()));
        MessageBoxes().ShowError(message("M_BIN_SAVE_FAIL"));
        return false;
    }
    tempFile_ = std::move(file);
    tempPath_ = path;
    tempColumns_ = TLogColumns{};
    tempHeaderDue_ = true;
    return true;
}

bool TframeLog::AppendTemporaryLine(const TLogTankItem* item) {
    // Ticking the box during a run that was started without it opens no
    // file: lines follow from the next Start.
    if (!item || !sSaveDataInst->isChecked() || !tempFile_ || !tempFile_->isOpen()) return false;
    if (tempHeaderDue_) tempColumns_ = TLogColumns{};
    bool finite = true;
    if (AppendLogRecord(item, tempFile_.get(), tempHeaderDue_, tempColumns_, decimalSeparator(),
                        &finite)) {
        tempHeaderDue_ = false;
        return true;
    }
    // The sample stays in the log; the user hears of it once per run.
    LogWarning(kModule,
               QStringLiteral("a line of the temporary file %1 was not written").arg(tempPath_));
    if (tempWarned_) return false;
    tempWarned_ = true;
    QString text = message("M_LOG_TEMP_FILE_WRITE_FAIL") + QStringLiteral(" ") + tempPath_;
    if (!finite) text += u'\n' + message("M_FILE_VALUE_NOT_FINITE");
    if (takingSamples_)
        heldWarning_ = text;
    else
        MessageBoxes().ShowWarning(message("M_WARNING"), text);
    return false;
}

void TframeLog::CloseTemporaryFile() { tempFile_.reset(); }

// ---- Load and Delete ---------------------------------------------------------------

void TframeLog::HandOverChartPoints(bool betweenEvents) {
    // Each drawing strokes every line shown: the window draws after a slice
    // of lines rather than after each one.
    QElapsedTimer slice;
    slice.start();
    // The series were just made: the window lays them out first.
    if (betweenEvents) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    while (logChart_->HandOverPoints()) {
        if (!betweenEvents || slice.elapsed() < kHandOverSliceMs) continue;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        slice.restart();
    }
}

void TframeLog::tbtnLoadLogClick() {
    if (const TLogMessage refused = rules_.LoadRefusal(logList_.Items.empty())) {
        warn(refused);
        return;
    }
    const QString path = FileDialogs().OpenFile(QStringLiteral("All files (*.*)|*.*;"));
    if (path.isEmpty()) return;
    // The chart's columns: their points are made with the rows.
    const TLogQuantityNames columns = ReadLogQuantityNames(rules_.Illuminance());
    // The file is read, split and its rows' quantities computed on other
    // threads (the rows on all cores), then the chart's points made; the
    // window shows the progress and keeps handling its events meanwhile.
    TLoadedLog loaded;
    std::atomic<int> percent{0};
    QProgressDialog progress(QFileInfo(path).fileName(), QString(), 0, 100, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Clicks and keys wait until the log is in (a second Load meanwhile
    // would find the list still empty).
    ::RunOffWindowThread(
        [&] { LoadLogOffWindow(path, columns, loaded, percent); },
        {.Tick = [&] { progress.setValue(percent.load()); }, .TickMs = kLoadProgressMs});
    const int code = loaded.Code;
    const std::size_t rows = loaded.Items.size();
    // A table without rows loads nothing: the page stays as it was.
    const bool read = TLogTankQMgr::Loaded(code, rows);
    // The points belong to the rows at their places in an empty list.
    const bool adoptedAlone = logList_.Items.empty();
    if (!adoptedAlone) loaded.Points.clear();
    logList_.Adopt(loaded.Items);
    if (read) {
        logChart_->SetXMax(static_cast<int>(logList_.Items.size()));
        ShowColumns(columns, std::move(loaded.Points));
        ShowCheckedSeries(sModeSwitch->isChecked());
        if (srbFIT->isChecked()) logChart_->SetYAutomatic();
        HandOverChartPoints(true);
        // The times of the rows read, unless the list held samples before.
        rules_.LogLoaded(adoptedAlone ? loaded.Times : LoadedTimesOfItems(logList_.Items));
        // The schedule's boxes show the loaded log's schedule, as its
        // counter lines do.
        showSchedule();
    }
    progress.close();
    if (!loaded.Refusal.Key.empty()) {
        // A refused row: its line and what is wrong with it.
        MessageBoxes().ShowWarning(
            message("M_WARNING"),
            LineRefusalText(message(loaded.Refusal.Key.c_str()), loaded.Refusal));
        return;
    }
    const QString key = TLogTankQMgr::LoadMessageKey(code, rows);
    MessageBoxes().Show(MessageKind(key), message(key.toLatin1().constData()));
}

void TframeLog::tbtnDeleteLogClick() {
    if (const TLogMessage refused = rules_.DeleteRefusal()) {
        warn(refused);
        return;
    }
    // Samples never saved are removed with their temporary file only when
    // the user agrees.
    if (rules_.DeleteAsks(logList_.Items.empty()) &&
        MessageBoxes().AskOkCancel(message("M_WARNING"), message("M_LOG_DELETE_UNSAVED")) !=
            TMessageBoxes::Ok)
        return;
    rules_.LogDeleted(kDeletedXWindow);
    logCds_->Clear();
    logList_.Clear();
    LoadColumns();
    logChart_->SetXMax(kDeletedXWindow);
    DrainRing();
    // The boxes show the schedule of before a loaded log again.
    showSchedule();
    UpdateSchedule();
    applyView();
    CloseTemporaryFile();
    // Once removed, the path is forgotten: a later Delete never removes
    // another file that took the name.
    if (!tempPath_.isEmpty() && QFile::exists(tempPath_) && !QFile::remove(tempPath_))
        LogWarning(kModule, QStringLiteral("cannot delete the temporary file %1").arg(tempPath_));
    else
        tempPath_.clear();
    tempHeaderDue_ = true;
    // What the samples held goes back to the system.
    TrimHeapSoon();
}

// ---- Text saves ----------------------------------------------------------------------

QString TframeLog::askSavePath(const QString& filter, QString (*rule)(const QString&)) {
    if (const TLogMessage refused = rules_.SaveRefusal(logList_.Items.empty())) {
        warn(refused);
        return QString();
    }
    saveFilter_ = filter;
    const QString chosen = FileDialogs().SaveFile(saveFilter_);
    if (chosen.isEmpty()) return QString();
    const QString path = rule(chosen);
    return overwriteAgreed(path, message("M_WARNING"), message("M_BIN_SAVE_OVERWRITE")) ? path
                                                                                        : QString();
}

void TframeLog::SaveLog(int kind) {
    const QString path = askSavePath(QStringLiteral("Txt files (*.txt)|*.txt;"), &LogTextFileName);
    if (path.isEmpty()) return;
    bool finite = true;
    if (WriteLogTableFile(path, logList_.View(), kind, decimalSeparator(), &finite)) {
        rules_.LogSaved();
        warn("M_CONFIRMATION", "M_BIN_SAVE_DONE");
    } else if (!finite) {
        LogWarning(
            kModule,
            QStringLiteral("the log holds a NaN or infinite value: %1 not written").arg(path));
        MessageBoxes().ShowError(message("M_BIN_SAVE_FAIL") + u'\n' +
                                 message("M_FILE_VALUE_NOT_FINITE"));
    } else {
        LogWarning(kModule, QStringLiteral("cannot write the log file %1").arg(path));
        MessageBoxes().ShowError(message("M_BIN_SAVE_FAIL"));
    }
}

void TframeLog::miLogGetSpecSaveClick() { SaveLog(LogSaveKind(true, sModeSwitch->isChecked())); }

// ---- Report ------------------------------------------------------------------------------

float TframeLog::ItemQuantityValue(const TLogTankItem* item, const QString& name) {
    if (!item) return 0.0f;
    const std::string n = NormalizeColumnName(name.toStdString());
    if (n.find("nm") == std::string::npos) return LogItemQuantityValue(n, item);
    // A spectral column reads as the chart's history point of it.
    const TLogQuantitySource source = LogQuantitySource(QString::fromStdString(n));
    if (source.kind != TLogQuantitySource::Kind::Wavelength) return 0.0f;
    return static_cast<float>(LogHistoryValue(source, *item));
}

void TframeLog::FillReportSeries(TLogReportColumns& columns) const {
    const int first = sModeSwitch->isChecked() ? 0 : kLogReportColumns;
    const TLogTankItem* firstItem = logList_.Items.empty() ? nullptr : logList_.Items.front().get();
    for (int k = 0; k < kLogReportColumns; ++k) {
        TLogReportColumn& c = columns[k];
        c.Name = rules_.QuantityNames()[first + k];
        c.Unit = LogReportUnit(c.Name, firstItem);
        c.Values.clear();
        c.Values.reserve(logList_.Items.size());
        for (const auto& item : logList_.Items)
            c.Values.push_back(ItemQuantityValue(item.get(), c.Name));
    }
}

void TframeLog::miLogSaveReportClick() {
    const QString path =
        askSavePath(QStringLiteral("PDF files (*.pdf;)|*.pdf;"), &LogReportFileName);
    if (path.isEmpty()) return;
    TLogReportColumns columns;
    FillReportSeries(columns);
    const IniFile* file = lang_ && lang_->LanguageFile() ? lang_->LanguageFile() : langFile_;
    const QString code = lang_ ? lang_->LanguageCode() : QStringLiteral("ENG");
    const bool ok =
        reportForm_ && reportForm_->ExportReport(columns, logList_.View(), file, code, path);
    if (!ok) LogWarning(kModule, QStringLiteral("the log report %1 was not written").arg(path));
    MessageBoxes().Show(ok ? TMessageBoxes::Information : TMessageBoxes::Error,
                        message(ok ? "M_BIN_SAVE_DONE" : "M_BIN_SAVE_FAIL"));
}

// The data-logging page: one connected instrument sampled at the page's
// interval (timer mode: for a total time; counter mode: a number of
// samples) by its own capture scheduler; every sample becomes a log item, a
// record of the log data set, a point of each quantity series of the log
// chart and, when chosen, a line of the temporary log file. The log is kept
// until Delete, saved as text, reported as PDF or loaded from a file.
//
// The class is written in three files: frame_log.cpp (construction, layout,
// device hand-over, exposure, schedule boxes, language) with
// frame_log_run.cpp (the run: Start, the tick, Stop), frame_log_view.cpp
// (quantities, series check boxes and colours, unit switch, marks, value
// and record axes) and frame_log_files.cpp (temporary file, Load, Delete,
// Save, report). Its state and decisions are TLogPageRules (log_page_rules.h,
// no widget): the handlers pass their events in and show its view state.
#pragma once

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/pages.h"
#include "base/stopwatch.h"
#include "files/log_table.h"
#include "log/log_cds.h"
#include "log/log_page_rules.h"
#include "log/log_schedule.h"
#include "log/log_tank_q.h"
#include "log/log_view_rules.h"
#include "pages/shared/page_capture.h"

class IniFile;
class QAction;
class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QFile;
class QFrame;
class QGroupBox;
class QLayout;
class QLabel;
class QLineSeries;
class QMenu;
class QRadioButton;
class QSlider;
class QTimeEdit;
class QTimer;
class QToolButton;
class TColumnSetupDialog;
class TLogtm;
class TSpLang;
class TSwitchButton;
struct TCaptureHooks;
struct TCaptureScheduler;
struct TCaptureSlot;
struct TCaptureTiming;
struct TDevice;
struct TMeasureResult;

// What the program hands to the page besides its context; tests shorten the
// scheduler's times and answer the column dialog.
struct TLogPageServices {
    const TCaptureTiming* Timing = nullptr;  // null: the program's own
    const TCaptureHooks* Hooks = nullptr;    // null: the program's own
    // Null: the page makes its own column-setup dialog.
    std::shared_ptr<TColumnSetupDialog> ColumnDialog;
    // The pause between the last sample of a run and its end check (on a
    // timer: the window thread goes on meanwhile).
    int EndCheckDelayMs = 500;
    // Wall clock of the start and stop time labels (tests replace it).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
};

// Number of logged quantities: five of the mW/m2 half, five of the umol half.
constexpr int kLogQuantities = 10;
// From this many items on, the chart's points of the log are made off the
// window thread.
constexpr std::size_t kLongLogItems = 10000;

// The data-logging page: log runs, the trend chart, log files and the log report.
class TframeLog final : public QWidget, public TLogPage {
public:
    TframeLog(const TPageContext& context, TLogReport* reportForm, TLogPageServices services = {},
              QWidget* parent = nullptr);
    ~TframeLog() override;

    // ---- TLogPage ----------------------------------------------------------
    QWidget* Widget() override { return this; }
    void ApplyLanguage(const QString& code) override;
    // Keeps the device and flags, rebuilds the exposure list (automatic
    // exposure), the schedule lists and the columns.
    void SetDevice(TDevice* device, std::uint8_t illuminance, std::uint8_t special) override;
    void ClearDevice() override;
    // Ends the run (no message): the scheduler is told to stop; false when it
    // did not become idle in its wait.
    bool StopLogging() override;
    std::uint8_t Logging() const override { return rules_.Running() ? 1 : 0; }
    std::uint8_t ConnectionError() const override { return rules_.ConnectionLost() ? 1 : 0; }
    void ClearConnectionError() override { rules_.ClearConnectionLost(); }
    TPageScheduler* Scheduler() override { return pageScheduler_.get(); }
    int UnsavedCount() const override { return rules_.SamplesOutsideFiles(); }

    // ---- Exposure and set-up (frame_log.cpp) -------------------------------
    void FillExposureList();
    void SetExposureMode(bool automatic);
    // 13 in automatic mode; else the chosen or typed exposure in the
    // instrument's unit; -1 when the typed text is no number.
    int ExposureValue() const;
    void tbtnLogAutoClick();
    void tbtnLogManualClick();
    void cbExpTimeCloseUp();
    // Enter in the exposure box: checks and takes a typed exposure.
    bool cbExpTimeEnter();  // whether the typed time was taken
    void srbPeriodClick();
    void srbCountClick();
    void cbLogunitChange();
    void cbLogunitKey();
    // Leaving the count box or Enter in it.
    void cbCountCheck();
    void stpPeriodChange();
    void FillUnitLists(std::int32_t exposure);
    void FillIntervalList();
    // The schedule from the set-up boxes (they are read, checked and, where
    // corrected, written back).
    void UpdateSchedule();
    // Takes a schedule box text that was typed and not taken yet (the
    // toolbar buttons take no focus, so its box was never left): false,
    // with the schedule's message, when it is refused or corrected; a
    // refused text leaves the schedule last taken.
    bool TakeTypedSchedule();

    // ---- The run (frame_log_run.cpp) ----------------------------------------
    void tbtnLogGoClick();
    void tbtnLogStopClick();
    // One tick of TmrRemain.
    void TmrRemainTimer();
    void TakeSample();
    // The samples a tick finds in the hand-over (TakeSample without its boxes).
    void TakeSlotSamples();
    // What one captured sample becomes: a log item, a line of the temporary
    // file, a data set record with the next Id and a point on every series.
    void AddSample(const TMeasureResult* result);
    void StartCaptureRun();
    // The predicted stop time: now plus the remaining seconds.
    void ShowPredictedStopTime();
    // Gives every filled slot back unread.
    void DrainRing();

    // ---- Quantities and chart view (frame_log_view.cpp) ---------------------
    // The columns named in the settings: their labels and series (points
    // from the log list, made off the window thread for a long log).
    void LoadColumns();
    // The same for the names read, with points[i] the history points of
    // name i where given (made off the window thread); the series' points
    // then wait for the chart's HandOverPoints.
    void ShowColumns(const TLogQuantityNames& read, std::vector<QList<QPointF>> points);
    // Quantity i's name (its row's label) without its series.
    void SetQuantityName(int i, const QString& name);
    void ApplySeriesChoice();
    void ShowCheckedSeries(bool photometric);
    // After each sample: the record window and the shown half.
    void AfterSample();
    void scbLogVClick(int i);  // i 0..9
    void spLogVClick(int i);   // i 0..9
    void sModeSwitchChange();
    void ssbLOGlistClick();
    void ToggleMarks();
    void srbFITClick();
    void srbABSClick();
    void YBoxEnter(QComboBox* box);
    void cbLogtmMinValueCloseUp();
    void cbLogtmMinValueEnter();
    void cbLogtmMaxValueCloseUp();
    void cbLogtmMaxValueEnter();
    double YMinChoice() const;
    double YMaxChoice() const;
    void ResetYRange();
    void cbLogtmHMaxValueCloseUp();
    void cbLogtmHMaxValueEnter();
    int XWindowChoice() const;
    void strbLogHRangeChange();
    void strbLogHShiftChange();

    // ---- Files and report (frame_log_files.cpp) -----------------------------
    void tbtnLoadLogClick();
    void tbtnDeleteLogClick();
    void SaveLog(int kind);
    void miLogGetSpecSaveClick();
    void miLogSaveReportClick();
    // At Start: a new run's temporary file lines begin (one warning per run
    // for a failed line); with "Save temporary file" ticked and the header
    // due, OpenTemporaryFile. False when Start must end.
    bool PrepareTemporaryFile();
    // Asks for the file (the overwrite question names the final path) and
    // opens it for appending; false when the user cancelled or the file
    // cannot be made (M_BIN_SAVE_FAIL).
    bool OpenTemporaryFile();
    // At each sample: the item's line of the temporary file when the box is
    // ticked and a file is open; true when the line was written.
    bool AppendTemporaryLine(const TLogTankItem* item);
    void CloseTemporaryFile();
    QString TemporaryFilePath() const { return tempPath_; }
    bool TemporaryHeaderDue() const { return tempHeaderDue_; }
    // The log holds samples that were never saved.
    bool HasUnsavedSamples() const { return rules_.Unsaved(); }
    // The five plotted quantities of the shown half for the report: name,
    // unit and one value per log item.
    void FillReportSeries(TLogReportColumns& columns) const;
    // A quantity of an item by the name a check box shows: a spectral
    // column ("555nm") is the spectrum there in mW/(m^2 nm) (0 outside the
    // item's range), any other name LogItemQuantityValue of its canonical name.
    static float ItemQuantityValue(const TLogTankItem* item, const QString& name);

    // ---- State (for tests and the other parts of the page) -----------------
    // The page's state and decisions, without its widgets.
    const TLogPageRules& Rules() const { return rules_; }
    bool LogFinished() const { return rules_.LogFinished(); }
    const TPageDevice& Device() const { return device_; }
    std::int32_t ExposureSetting() const { return rules_.Exposure(); }
    bool AutoExposure() const { return rules_.AutoExposure(); }
    std::int32_t NextRecordIndex() const { return rules_.NextRecord(); }
    int Mode() const { return rules_.Mode(); }
    std::int32_t RemainingSeconds() const { return rules_.RemainingSeconds(); }
    std::int32_t SampleCount() const { return rules_.SampleCount(); }
    std::int32_t RemainingCount() const { return rules_.RemainingCount(); }
    double IntervalSeconds() const { return rules_.IntervalSeconds(); }
    bool Running() const { return rules_.Running(); }
    std::uint8_t Illuminance() const { return rules_.Illuminance(); }
    std::uint8_t SpecialModel() const { return rules_.Special(); }
    TLogTankQMgr& LogList() { return logList_; }
    TLogCDS& LogCds() { return *logCds_; }
    TLogDataSet& DataSet() { return cdsLOGTank; }
    TLogtm* LogChart() { return logChart_.get(); }
    TLogSchedule& Schedule() { return rules_.Schedule(); }
    TCaptureScheduler* CaptureScheduler() const { return scheduler_; }
    TStopwatch& Stopwatch() { return stopwatch_; }
    const TLogPageServices& Services() const { return services_; }

    // ---- Controls -----------------------------------------------------------
    // Toolbar and exposure.
    QToolButton* tbtnLoadLog = nullptr;
    QToolButton* tbtnSaveLog = nullptr;
    QToolButton* tbtnDeleteLog = nullptr;
    QToolButton* tbtnLogGo = nullptr;
    QToolButton* tbtnLogStop = nullptr;
    QToolButton* tbtnLogAuto = nullptr;
    QToolButton* tbtnLogManual = nullptr;
    QComboBox* cbExpTime = nullptr;
    QMenu* pmSaveLog = nullptr;  // object "PopupMenu1"
    QAction* miLogNoSpecSave = nullptr;
    QAction* miLogGetSpecSave = nullptr;
    QAction* miLogSaveReport = nullptr;
    QGroupBox* sgbLogSetting = nullptr;
    QLabel* lblStartTimeCaption = nullptr;  // object "Label1"; "Start Time:" (hidden)
    QLabel* lblStopTimeCaption = nullptr;   // object "Label3"; "Stop Time:" (hidden)
    QLabel* lblStartTime = nullptr;
    QLabel* lblStopTime = nullptr;
    QCheckBox* sSaveDataInst = nullptr;
    QTimer* TmrRemain = nullptr;
    // Set-up of the two modes.
    QRadioButton* srbPeriod = nullptr;
    QRadioButton* srbCount = nullptr;
    QFrame* spLogMode0 = nullptr;
    QFrame* spLogMode1 = nullptr;
    QLabel* sltotaltime = nullptr;
    QLabel* sLabTotalCount = nullptr;
    QComboBox* cbLogInterval = nullptr;
    QComboBox* cbLogunit = nullptr;
    QComboBox* cbLogTotalValue = nullptr;
    QComboBox* cbLogTotalUnit = nullptr;
    QComboBox* cbCount = nullptr;
    QLabel* lblInterval = nullptr;
    QLabel* lblTotalCounts = nullptr;
    QLabel* lblRemainCounts = nullptr;
    QLabel* lblTotaltime = nullptr;
    QLabel* lblRemain = nullptr;
    QTimeEdit* stpPeriod = nullptr;  // hidden
    // Quantities and chart view; index i is quantity i + 1.
    TSwitchButton* sModeSwitch = nullptr;  // on: mW/m2 half, off: umol half
    QToolButton* ssbLOGlist = nullptr;
    QToolButton* ssbMark = nullptr;
    QFrame* panel_milliWatts = nullptr;
    QFrame* panel_umol = nullptr;
    QLabel* lLogV[kLogQuantities] = {};
    QCheckBox* scbLogV[kLogQuantities] = {};
    QFrame* spLogV[kLogQuantities] = {};  // colour panels
    QRadioButton* srbFIT = nullptr;
    QRadioButton* srbABS = nullptr;
    QComboBox* cbLogtmMinValue = nullptr;
    QComboBox* cbLogtmMaxValue = nullptr;
    QComboBox* cbLogtmHMaxValue = nullptr;  // hidden
    QSlider* strbLogHRange = nullptr;       // hidden
    QSlider* strbLogHShift = nullptr;       // hidden
    QChartView* Chart2View = nullptr;
    QChart* Chart2 = nullptr;
    QLineSeries* Series2 = nullptr;  // the chart's own empty first series
    // Panel pictures, drawn: 24 pixels imgSchedule (schedule, a clock), imgTimerMode
    // (timer mode), imgCounterMode (counter mode), imgMilliWatts (mW/m2 half), imgUmol
    // (umol half); 16 pixels imgValueAxis (value axis).
    QLabel* imgSchedule = nullptr;     // object "sImage2"
    QLabel* imgTimerMode = nullptr;    // object "sImage3"
    QLabel* imgCounterMode = nullptr;  // object "sImage4"
    QLabel* imgMilliWatts = nullptr;   // object "sImage5"
    QLabel* imgUmol = nullptr;         // object "sImage6"
    QLabel* imgValueAxis = nullptr;    // object "sImage7"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitPage();
    // The page's layout from its panels, each built by its own builder.
    void buildForm();
    QLayout* buildToolbar();
    QGroupBox* buildSchedulePanel();
    void buildModeFrames();
    QFrame* buildQuantityHalf(const char* name, int first);
    void buildQuantityPanels();
    QGroupBox* buildValueAxisPanel();
    void buildRecordWindow();
    void buildChart();
    void keepToolbarHeight();
    void connectControls();
    QString message(const char* key) const;
    void warn(const char* titleKey, const char* textKey);
    // The view state shown, then the message's box.
    void warn(const TLogMessage& m);
    // The rules' view state into the widgets.
    void applyView();
    // The schedule's boxes into the combo boxes and back.
    void showSchedule();
    TLogScheduleBoxes readScheduleBoxes() const;
    // A value axis limit taken by the chart, or refused and its box shown again.
    void applyLimit(const TLogLimitChange& change, QComboBox* box, bool isMin);
    // The end of a run by count (also after a failed batch).
    void endCheck();
    // A failed batch or a failed capture: the run ends with the connection error.
    void failRun(const TRunFailure& failure);
    // The capture scheduler ended its run before the last sample.
    void captureEndedEarly();
    QString clockText() const;
    bool longExposure() const;
    // The time unit of the log's integration times (true: us): the first
    // item's, else the instrument's; none without either.
    std::optional<bool> loggedTimeUnit() const;
    // The exposure the controls show becomes the user's choice, which the
    // next hand-over of an instrument keeps where it can.
    void rememberExposureChoice();

    TPageContext context_;
    TLogPageServices services_;

    TLogPageRules rules_;
    TSpLang* lang_ = nullptr;  // not owned
    TPageDevice device_;       // what the page keeps of its instrument
    TLogDataSet cdsLOGTank;
    std::unique_ptr<TLogCDS> logCds_;
    TLogTankQMgr logList_;
    std::unique_ptr<TLogtm> logChart_;
    TCaptureScheduler* scheduler_ = nullptr;
    std::unique_ptr<TPageScheduler> pageScheduler_;
    std::shared_ptr<TColumnSetupDialog> columnDialog_;
    IniFile* langFile_ = nullptr;  // not owned
    TStopwatch stopwatch_;
    std::uint8_t* maskOption_ = nullptr;  // not owned
    bool tempHeaderDue_ = true;
    QString tempPath_;
    std::unique_ptr<QFile> tempFile_;
    TLogReport* reportForm_ = nullptr;  // not owned

    bool ready_ = false;          // construction done
    bool mirroring_ = false;      // the schedule is being written into the boxes
    bool handingOver_ = false;    // SetDevice rebuilds the lists
    QTimer* endTimer_ = nullptr;  // single shot: the end check after the last sample

    // Hands the chart's waiting points to its lines; when betweenEvents, in
    // slices of some lines at a time with the window's events handled (and
    // the window drawn) between them.
    void HandOverChartPoints(bool betweenEvents);

    // ---- Files and report -----------------------------------------------------
    // The file a save or the report writes: refused (empty) for an empty
    // log or a running one; the save dialog's name by the rule, and the
    // overwrite question about that name. Empty when cancelled.
    QString askSavePath(const QString& filter, QString (*rule)(const QString&));
    TLogColumns tempColumns_;  // of the temporary file, from its first line's item
    bool tempWarned_ = false;  // this run already told of a failed line
    // While a tick takes samples under the capture hand-over lock, a warning
    // waits here and is shown once the lock is let go (an open box must
    // never hold the run up).
    bool takingSamples_ = false;
    QString heldWarning_;
    QString saveFilter_ = QStringLiteral("All files (*.*)|*.*;");  // the save dialog's last filter
};

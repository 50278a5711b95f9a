// The measurement view page: every measurement of its list in four panes at
// once (spectrum, CIE diagrams, data list, quick view), the toolbar of
// capture, load, save and report commands, and continuous capture over the
// page's capture scheduler.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/capture/capture_scheduler.h"
#include "app/pages.h"
#include "app/store/sp_tank_q.h"
#include "pages/shared/page_capture.h"
#include "pages/view/view_capture_rules.h"
#include "pages/view/view_list_rules.h"
#include "pages/view/view_page_rules.h"
#include "pages/view/view_run.h"
#include "pages/view/view_selection.h"

class QAction;
class QComboBox;
class QMenu;
class QSplitter;
class QTimer;
class QToolButton;
class TfrmCIE;
class TfrmQuickView;
class TfrmSpData;
class TMeasurementReports;
class TOmlexCIE;
class TPrscBar;
class TReportInfoDialog;
class TViewSpectrum;
class TWaitDialog;
struct TQRItemInfo;

// What the page calls outside itself; tests hand in their own.
struct TViewServices {
    TReportInfoDialog* ReportInfo = nullptr;  // none: reports go on without it
    TMeasurementReports* Reports = nullptr;   // none: reporting fails
    TPrscBar* Progress = nullptr;  // the report run's progress window; none: the page's own
    std::function<bool(const QString& path, const TSPTankItem& item)> WriteMeasurementFile;
    std::function<bool(const QString& path, const std::vector<TSPTankItem*>& items)>
        WriteAllMeasurementsFile;
    TMeasurementFileReaders* Readers = nullptr;  // the store's defaults when null
    // The scheduler's timing and hooks (the program's own when null).
    const TCaptureTiming* Timing = nullptr;
    const TCaptureHooks* Hooks = nullptr;
    int CaptureWaitMs = 60000;  // limit of a single capture
    // True once when the PFD-custom band changed since the last call (the
    // band dialog's range-changed flag, cleared by the call).
    std::function<bool()> TakeBandChange;
};

// The measurement view page: capture, spectrum, chromaticity diagram, quick view and data list.
class TfrmView final : public QWidget, public TViewPage {
public:
    // `edition` names the instruments as the main window shows them.
    TfrmView(QWidget* owner, std::int32_t* averagingCount, std::uint8_t* captureSound,
             std::uint8_t* maskOption, IniFile* langFile, TSpLang* lang, TViewServices services,
             int edition = kBuildEdition);
    ~TfrmView() override;

    // TViewPage
    QWidget* Widget() override { return this; }
    void ApplyLanguage(const QString& code) override;
    void SetDevices(const std::vector<TDevice*>* devices, std::uint8_t illuminance,
                    std::uint8_t special) override;
    void ClearDevices() override;
    bool StopContinuousCapture() override;
    void SaveSplitterSizes() override;
    void RefreshDiagrams() override;
    std::int32_t ContinuousCapture() const override { return capture_.Continuous(); }
    int UnsavedCount() const override;
    void ReleaseContinuousButton() override;
    std::uint8_t ConnectionError() const override { return capture_.ConnectionError(); }
    void ClearConnectionError() override { capture_.ClearConnectionError(); }
    TPageScheduler* Scheduler() override { return pageScheduler_.get(); }
    void SetTimerEnabled(bool enabled) override;

    // Panes kept in step.
    void AddItemToViews(TSPTankItem* item);
    void ShowItemMarks(const QString& name);
    void HideItemMarks(const QString& name);
    void SetItemShown(const QString& name, bool shown);
    void HideAllItemMarks();
    void ToggleItemHighlight(const QString& name);
    void RemoveItem(const QString& name);
    // The items of these names gone from every pane in one pass; the
    // current row stays current, or the nearest kept row becomes current.
    void RemoveItems(const QSet<QString>& names);
    // The current row's item shown (on the chart as a click shows it while
    // no curve is checked, and in the quick view), or the quick view's
    // empty state when no row is current.
    void ShowCurrentRow();
    void CheckAllItems();
    void UncheckAllItems();
    // Asked first; false when refused or cancelled (nothing removed).
    bool RemoveCheckedItems();
    void RemoveAllItems();
    // A click on data-set row `row` in the column of field index `field`.
    void RowClicked(int row, int field);
    void CellClicked(int row, const QString& fieldName);
    void LoadSplitterSizes();
    void PollCustomBand();

    // Capture.
    void FillExposureList();
    int ReadExposureSetting() const;
    // The time the captures of the page's instruments take: in manual mode
    // `time` tagged with the unit of the list (the first instrument's), so
    // that every instrument takes it in its own unit and range; in automatic
    // mode as it stands.
    int CaptureExposure(int time) const;
    void SetExposureMode(bool automatic);
    // Enter in the exposure box: whether the typed time was taken.
    bool ExposureEntered();
    // A list entry chosen.
    void ExposureChosen();
    TSPTankItem* CaptureOnce();
    // MeasureDevicesSync of the page's instruments into results on a worker
    // thread, the capture flags filled from it; a wait window names the
    // instruments and which have answered.
    void MeasureOffWindowThread(const std::vector<TMeasureResult*>& results, int count,
                                int exposure, int averaging);
    void CaptureClicked();
    void AveragedCapture();
    void ContinuousClicked(bool pressed);
    void StartContinuousCapture();
    // One tick of Timer1.
    void DrainTick();

    // Load, save, report.
    void LoadMeasurementFiles(int unitCode);
    // The loads of the menu's hidden entries: files of the CS2000 instrument
    // (several), one multi-record table or one compare table.
    void LoadCs2000Files();
    void LoadTableFile(bool compare);
    void SaveOneItem(TSPTankItem* item);
    void AskSaveItemsToFiles(bool selected);
    void SaveItemsToFiles(bool selected);
    bool SaveItemToFile(TSPTankItem* item, const QString& path);
    // The failure message of a save: the files not written and why.
    QString SaveFailureText(const QStringList& paths) const;
    void SaveAllToOneFile();
    void SaveImage();
    void AskExportReports(bool selected, bool pdf);
    void ExportReports(bool selected, bool pdf);
    void ExportAllReportsClicked();
    TViewListCounts GetListCounts() const;
    // The picture of the page below the toolbar.
    QImage PagePicture();

    // What tests and the program read.
    TSPTankQMgr& List() { return list_; }
    TSPTankItem* CurrentItem() const { return selection_.Current(); }
    TCaptureScheduler* CaptureScheduler() const { return scheduler_; }
    int ExposureValue() const { return capture_.Exposure(); }
    const TViewCaptureRules& CaptureRules() const { return capture_; }
    const TViewListRules& ListRules() const { return listRules_; }
    std::array<int, 4> PaneSizes() const;

    TViewSpectrum* frmSptm1 = nullptr;
    TfrmCIE* frmCIE1 = nullptr;
    TfrmSpData* frmSpData1 = nullptr;
    TfrmQuickView* frmQuickView1 = nullptr;
    QToolButton* sbtnLoadData = nullptr;
    QToolButton* sbtnSaveData = nullptr;
    QToolButton* sbtnCapture = nullptr;
    QToolButton* sbtnConCapture = nullptr;
    QToolButton* sbtnAuto = nullptr;
    QToolButton* sbtnManual = nullptr;
    QComboBox* cbExpTime = nullptr;
    QToolButton* sSpeedButton2 = nullptr;
    QComboBox* sComboBox1 = nullptr;
    QMenu* popLaod = nullptr;
    QMenu* popSave = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QWidget* Panel1 = nullptr;
    QSplitter* Splitter1 = nullptr;  // upper part / lower part
    QSplitter* Splitter2 = nullptr;  // spectrum / CIE
    QSplitter* Splitter3 = nullptr;  // data list / quick view

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A button that captures takes the exposure box's typed time first;
    // false when it was refused (the button does nothing more).
    bool takeTypedExposure();
    void applyPaneSizes();
    // The toolbar shows the capture state.
    void applyCaptureView();
    // The capture rules take the page's instruments.
    void takeDevices(int count, bool illuminance);
    void buildForm();
    // The panels of the page, each with its handlers.
    QWidget* buildToolBar();
    void connectToolBar();
    void buildLoadMenu();
    void buildSaveMenu();
    void buildPanes(QWidget* toolBar);
    void connectDataList();
    // The item's row, curve and points after new values.
    void updateItemPanes(TSPTankItem* item);
    QString message(const char* key) const;
    // Shows a capture's refusal: true when refused.
    bool refused(const TViewCaptureStep& step);
    // Puts an exposure text into the box (its entry selected when the list
    // has one).
    void ShowExposureText(const QString& text);
    // Warns of a manual exposure outside the first instrument's range.
    void WarnWrongExposure(int typed) const;
    // The scheduler's next batches take the page's mode with `time` (as
    // CaptureExposure gives it), both in one value.
    void setWorkerExposure(int time);
    // Runs a list command's step: its warnings and question; true when the
    // command goes on.
    bool takeStep(const TViewListStep& step);
    // The name of a file run chosen in the save dialog (`filter`). When
    // files of a run of that name are in its folder (UsedRunFiles of the
    // run's paths, `pathsOf`), one question for the run: Overwrite gives
    // them in `earlier` (the run is written beside them and replaces them
    // only when whole: openStage, endStage), New Name opens the dialog
    // again, Cancel ends. Empty when cancelled.
    QString chooseRunName(TViewRunKind kind, const QString& filter,
                          const std::function<QStringList(const QString& chosen)>& pathsOf,
                          QStringList* earlier);
    // The hidden folder a run over `earlier` is written into first; none
    // (told) when it cannot be made.
    std::unique_ptr<TViewRunStage> openStage(TViewRunKind kind, const QString& chosen,
                                             const QStringList& earlier);
    // Ends a run written into `stage`: a whole run replaces the earlier one
    // (true; its rows whose files are gone are unsaved again); otherwise the
    // run's files are removed, the earlier run stays and `kept` says so.
    // `failure` takes the files that could not be replaced.
    bool endStage(TViewRunStage& stage, const TViewRun& run, const QStringList& earlier,
                  QString* kept, QString* failure);
    // The named row is saved, in the file at `path`; the rows whose file is
    // one of `paths` and gone (an earlier run overwritten) are unsaved again.
    void markSaved(const QString& name, const QString& path);
    void unmarkRemoved(const QStringList& paths);
    // Tells the user how a file run ended: done, the files that failed
    // (`failure`), or how many a stopped run wrote and that the rest were
    // not (`stoppedKey`), then `kept` (the earlier run of the name stays).
    // Nothing is shown at the program's end.
    void showRunEnd(const TViewRun& run, const QString& failure, const char* stoppedKey,
                    const QString& kept = {});
    void putForward(TSPTankItem* item, bool capture);
    // The single capture of every instrument. The first capture of a
    // continuous run (runStart) that makes an item keeps the instruments the
    // engine refused in sync mode for the run, whose end names them: the
    // user is told once.
    TSPTankItem* captureAll(bool runStart);
    // Tells the refusals the run's first capture kept, when no batch has
    // told them since (the run stopped before one was taken).
    void tellRunStartRefusals();
    // The box naming the instruments the run has newly left out (once each).
    void tellLeftOut();
    // A continuous run's end: the curves of its instruments but the last
    // hidden.
    void hideRunCurves();
    // Every pane lets go of the item, then it is freed.
    void freeItem(std::unique_ptr<TSPTankItem> item);
    // Every pane lets go of the item (it is freed next).
    void forgetItem(const TSPTankItem* item);
    // The quick view's empty state once the list is empty.
    void resetQuickViewIfEmpty();
    // The name of the row that stays current when the named rows go (empty
    // for none).
    QString keptRowName(const QSet<QString>& removed) const;
    TOmlexCIE* cie1931() const;
    TOmlexCIE* cie1976() const;
    // The message for a file that was not read (FileRefusalText).
    QString refusalText() const;
    QString askOverwrite(const QString& path, bool* go);
    void loadEach(const std::function<TSPTankItem*(const QString& path)>& read);
    TPrscBar& progressWindow();
    // The progress window of the page's file runs (load, save).
    TWaitDialog& fileWaitWindow();
    QHash<QString, TSPTankItem*> itemsByName() const;
    // A report run's steps: the pages its gauge counts (`counted` without a
    // report writer), and one item's report written off the window thread.
    int reportPages(const QStringList& names, const TQRItemInfo& info, int pdfFlag,
                    int counted) const;
    bool writeReport(const TSPTankItem& item, TQRItemInfo& info, int pdfFlag, TPrscBar& bar);

    int edition_;  // whose names the items of captures carry
    std::int32_t* averagingCount_;
    std::uint8_t* captureSound_;
    std::uint8_t* maskOption_;
    IniFile* langFile_;
    TSpLang* lang_;
    QString langCode_;
    TViewServices services_;
    TSPTankQMgr list_;
    TViewCaptureRules capture_;
    TViewListRules listRules_;
    TViewSelection selection_;

    // What the page keeps of the connected instruments (never the device
    // objects, which the hot-plug pass may free at any moment).
    std::array<TPageDevice, kCaptureMaxDevices> devices_{};
    // The instruments' device indexes as last looked up by their serials.
    void refreshDeviceIndexes();
    // The serial text of instrument i (its position where none was handed over).
    QString deviceName(int i) const;
    std::array<int, kCaptureMaxDevices> deviceIndexes_{};

    TCaptureScheduler* scheduler_ = nullptr;
    std::unique_ptr<TPageScheduler> pageScheduler_;
    std::array<std::uint8_t, kCaptureMaxDevices> captureFlags_{};
    bool captureCancelled_ = false;  // the last capture's wait was cancelled
    // An instrument the engine refused in sync mode, with its result byte.
    struct TRefusedInstrument {
        std::uint8_t ResultByte = 0;
        QString Serial;
    };
    // The refusals of the running continuous run's first capture that no
    // box has told yet.
    std::vector<TRefusedInstrument> runStartRefusals_;
    // The instruments the continuous run goes on without, and how many it
    // captures.
    TRunLeftOut leftOut_;
    int runCount_ = 0;

    std::array<int, 4> paneSizes_{100, 300, 300, 300};
    bool shownOnce_ = false;
    TPrscBar* ownProgress_ = nullptr;  // child of the page
    TWaitDialog* fileWait_ = nullptr;  // child of the page
    QHash<QString, QString> savedTo_;  // the file each item (by name) was last saved to
};

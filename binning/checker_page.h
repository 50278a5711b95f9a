// The pass/fail checker page: one capture of the first connected
// instrument checked against up to eight limit pairs (the terms), a tick or
// a cross per row, one verdict "P A S S" or "F A I L" with its beeps, and
// the rows written to a result file. The terms live in section "CHK_INFO"
// of the settings file; they are edited only while unlocked and saved when
// locked again, and captures run only while they are locked.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/pages.h"
#include "app/store/sp_tank_q.h"
#include "binning/checker_page_rules.h"
#include "binning/checker_rules.h"
#include "pages/shared/page_capture.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TColumnSetupDialog;

// The pass/fail checker page with up to eight limits.
class TframeChecker final : public QWidget, public TDevicePage {
public:
    // Without a column dialog the page makes its own column-setup dialog.
    explicit TframeChecker(const TPageContext& context,
                           std::unique_ptr<TColumnSetupDialog> columnDialog = nullptr,
                           QWidget* parent = nullptr);
    ~TframeChecker() override;

    QWidget* Widget() override { return this; }
    void ApplyLanguage(const QString& code) override;
    // Stores the device, unit flag and PFD-model flag, reloads the names
    // with the unit flag and rebuilds the exposure list (automatic mode).
    void SetDevice(TDevice* device, std::uint8_t illuminance, std::uint8_t special) override;
    void ClearDevice() override;

    // What the controls call.
    void sbtnChkCaptureClick();
    void tbtnChkAutoClick() { SetExposureMode(true); }
    void tbtnChkManualClick() { SetExposureMode(false); }
    void cbChkExpTimeCloseUp();
    // Enter in the exposure box: checks and takes the typed time.
    bool cbChkExpTimeEnter();
    void sbtnChkLockClick();
    void ssbCHKlistClick();
    void sbtnSaveChkClick();
    // Leaving a limit box: a text that is not a number is refused.
    void LimitBoxExit(QLineEdit* box);
    // Enter in a limit box: the focus moves to the next limit box.
    void LimitBoxEnter(QLineEdit* box);

    void FillExposureList();
    void SetExposureMode(bool automatic);
    int GetExposure() const;
    // Starts one capture on a worker; its check follows on the window
    // thread when the instrument has answered. False when none started.
    bool CaptureAndCheck();
    void ShowValues(const TSPTankItem* item);
    // Marks every ticked row and shows the verdict; true on pass.
    bool Evaluate();
    void PlayVerdictSound(bool pass);
    void LoadColumns(std::uint8_t unitFlag);
    void LoadTerms();
    bool SaveTerms();
    // Whether the terms may be locked or used; when not, the input focus
    // goes into the box at fault and the message naming its row is given.
    bool TermsValid(QString* problem = nullptr);
    // A row ticked or not (row from 1): its limits and mark show or hide.
    void ShowItemRow(int row, bool ticked);

    // State (for tests).
    bool Locked() const { return rules_.Locked(); }
    bool AutoExposure() const { return rules_.AutoExposure(); }
    int ExposureValue() const { return rules_.Exposure(); }
    bool CapturePending() const { return rules_.Pending(); }
    // From a capture's start until its check is done.
    bool CaptureRunning() const { return capture_.Running(); }
    std::uint8_t UnitFlag() const { return rules_.UnitFlag(); }
    const TSPTankItem* LastItem() const { return lastItem_; }
    // The mark of a row (from 1).
    TRowMark Mark(int row) const { return rules_.View().Rows[row - 1].Mark; }
    // The control the page last put the input focus into.
    QWidget* FocusTarget() const { return focusTarget_; }
    // The rows as the result file writes them.
    TCheckerRow Row(int row) const { return rules_.Row(row); }
    const TCheckerPageRules& Rules() const { return rules_; }

    // Controls, row k at index k - 1.
    QToolButton* sbtnSaveChk = nullptr;
    QToolButton* tbtnChkAuto = nullptr;
    QToolButton* tbtnChkManual = nullptr;
    QComboBox* cbChkExpTime = nullptr;
    QToolButton* sbtnChkLock = nullptr;
    QToolButton* ssbCHKlist = nullptr;
    QCheckBox* sChk[kCheckerRows] = {};
    QLabel* sFea[kCheckerRows] = {};
    QLabel* sVal[kCheckerRows] = {};
    QLabel* sRes[kCheckerRows] = {};
    QLineEdit* sMin[kCheckerRows] = {};
    QLineEdit* sMax[kCheckerRows] = {};
    QLabel* lbChkResult = nullptr;
    QPlainTextEdit* sMemoChk = nullptr;
    QToolButton* sbtnChkCapture = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The page is built panel by panel: the toolbar, the rows, the memo
    // with the capture button and the verdict banner; then the signals.
    void buildForm();
    QWidget* buildToolbar();
    QGridLayout* buildRows();
    QHBoxLayout* buildStatusBar();
    QWidget* buildBanner();
    void connectControls();
    // Copies the rules' view state into the controls.
    void showView();
    // Focus into the step's box at fault first, then its box; true when it
    // showed none.
    bool showStep(const TCheckerStep& step);
    QLineEdit* limitBox(TLimitBox box) const;
    std::optional<TLimitBox> limitOf(const QLineEdit* box) const;
    // The capture's step on the window thread: item, values, verdict, sound
    // and warnings; the page's buttons are enabled again.
    void captureDone(TMeasureResult* result, bool measured, const QString& serial,
                     const QString& model);
    QString rowCaption(const char* headingName, const char* fallback) const;
    void showVerdict(bool pass);
    void focusInto(QWidget* widget);
    QString message(const QString& key) const;
    char decimalSeparator() const;

    TPageContext context_;
    // The edition's pictures.
    const TEditionLook look_;
    TCheckerPageRules rules_;
    bool ready_ = false;
    TPageDevice device_;  // what the page keeps of its instrument
    TSPTankQMgr list_;
    std::unique_ptr<TColumnSetupDialog> columnDialog_;
    TSPTankItem* lastItem_ = nullptr;
    // The verdict the banner shows (none: the waiting text); a language
    // change keeps it.
    std::optional<bool> shownVerdict_;
    // What the controls show of the lock and the marks.
    bool shownLocked_ = true;
    TRowMark shownMarks_[kCheckerRows] = {};
    QWidget* focusTarget_ = nullptr;
    QWidget* toolbar_ = nullptr;
    // Last member: goes first, so that no capture step reaches a page being
    // taken down.
    TPageCaptureRun capture_{this};
};

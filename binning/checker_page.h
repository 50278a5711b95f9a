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

#include "app/pages.h"
#include "app/store/sp_tank_q.h"
#include "binning/checker_rules.h"
#include "pages/page_capture.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TColumnSetupDialog;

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
    void cbChkExpTimeEnter();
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
    void ShowItemRow(int row, bool ticked);  // row from 1

    // State (for tests).
    bool Locked() const { return locked_; }
    bool AutoExposure() const { return autoExposure_; }
    int ExposureValue() const { return exposure_; }
    bool CapturePending() const { return capturePending_; }
    // From a capture's start until its check is done.
    bool CaptureRunning() const { return capture_.Running(); }
    std::uint8_t UnitFlag() const { return unitFlag_; }
    const TSPTankItem* LastItem() const { return lastItem_; }
    // The mark of a row (from 1).
    TRowMark Mark(int row) const { return marks_[row - 1]; }
    // The control the page last put the input focus into.
    QWidget* FocusTarget() const { return focusTarget_; }
    // The rows as the result file writes them.
    TCheckerRow Row(int row) const;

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
    void buildForm();
    // The capture's step on the window thread: item, values, verdict, sound
    // and warnings; the page's buttons are enabled again.
    void captureDone(TMeasureResult* result, bool measured, const QString& serial,
                     const QString& model);
    // Buttons that start other work are disabled while a capture runs.
    void showCapturing(bool running);
    QString rowCaption(const char* headingName, const char* fallback) const;
    void setMark(int index, TRowMark mark);
    void showValue(int index, const QString& text);
    void setLockedLook(bool locked);
    void showVerdict(bool pass);
    void focusInto(QWidget* widget);
    QString message(const char* key) const;
    char decimalSeparator() const;

    TPageContext context_;
    bool autoExposure_ = true;
    int exposure_ = 0;
    bool ready_ = false;
    TDevice* device_ = nullptr;
    TSPTankQMgr list_;
    std::unique_ptr<TColumnSetupDialog> columnDialog_;
    bool capturePending_ = false;
    bool locked_ = true;
    TSPTankItem* lastItem_ = nullptr;
    std::uint8_t unitFlag_ = 0;
    std::uint8_t pfdModel_ = 0;
    TRowMark marks_[kCheckerRows] = {};
    // Each row's quantity name and the value text it shows.
    QString names_[kCheckerRows];
    QString values_[kCheckerRows];
    QWidget* focusTarget_ = nullptr;
    QWidget* toolbar_ = nullptr;
    // Last member: goes first, so that no capture step reaches a page being
    // taken down.
    TPageCaptureRun capture_{this};
};

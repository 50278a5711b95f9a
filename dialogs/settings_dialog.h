// The settings dialog: edits the main window's settings record in place
// (language, sounds, averaging, exposure mode and the sync-mode options) and
// keeps the frequency, maximum time and averaging texts in section
// "SETTING" of the settings file (read at construction, written when the
// dialog is destroyed). Its decisions are TSettingsDialogRules'
// (dialogs/settings_dialog_rules.h); the widget shows the form and passes
// the clicks in.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

#include "app/dialogs.h"
#include "app/settings/app_settings.h"
#include "app/window/language_texts.h"
#include "dialogs/settings_dialog_rules.h"

class QAbstractButton;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TSwitchButton;

// The settings dialog.
class TfmSet final : public QDialog, public TSettingsDialog {
public:
    // Keeps the record and the language file (neither owned), translates
    // itself in the record's language, disables the sync-mode controls and
    // loads "SETTING".
    TfmSet(QWidget* owner, const IniFile* langFile, TAppSettings* settings);
    // Writes "SETTING" from the edits as they are.
    ~TfmSet() override;

    bool ShowModal() override;
    void ApplyLanguage(const QString& code);
    void EnableSyncModeControls(bool on);
    void LoadSettings();
    void SaveSettings();

    // Handlers.
    void LanguageClick(const QString& code);  // the eight language buttons
    void sButton1Click();                     // OK
    void sButton2Click();                     // Cancel

    const std::vector<TComponent>& Components() const { return components_; }

    QGroupBox* slideVoice;
    QLabel* slbeepok;
    TSwitchButton* sSlider0;
    QLabel* slbeepng;
    TSwitchButton* sSlider1;
    QGroupBox* GroupBox3;
    QPushButton* sbtnENG;
    QPushButton* sbtnCHT;
    QPushButton* sbtnJPN;
    QPushButton* sbtnDEU;
    QPushButton* sbtnITA;
    QPushButton* sbtnESP;
    QPushButton* sbtnRUS;
    QPushButton* sbtnFRA;
    QGroupBox* sltimes;
    QLineEdit* edtAvgTimes;
    QGroupBox* gbExpMode;
    QRadioButton* rbFastMode;
    QRadioButton* rbNormalMode;
    QGroupBox* engbSyncMode;
    QLabel* enlabSyncMode;
    TSwitchButton* sSlider2;
    QLabel* enlabFreqSet;
    QLineEdit* edtFreqSet;
    QWidget* Panel1;  // below the visible part of its group: never seen
    QLabel* enMaxTime;
    QLineEdit* edtMaxTime;
    QLabel* lbSyncModeLCycNumber;
    QLineEdit* edtSyncModeLCycNumber;
    QLabel* lbSyncModeLeastSampleNumber;
    QLineEdit* edtSyncModeLeastSampleNumber;
    QLabel* lbSyncModePreScanTime;
    QLineEdit* edtSyncModePreScanTime;
    QLabel* lbSyncModePreScanLevel;
    QLineEdit* edtSyncModePreScanLevel;
    QRadioButton* rbSyncModeFast;
    QRadioButton* rbSyncModeNormal;
    QPushButton* sButton1;
    QPushButton* sButton2;  // Cancel: the record and edits as they were when shown

protected:
    void reject() override;
    // Escape is Cancel (the close box ends the run as OK does).
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The panels of the form, built in this order.
    void buildFrame();
    void buildSoundPanel(const QFont& wide);
    void buildLanguagePanel(const QFont& wide);
    void buildAveragingAndExposurePanels();
    void buildSyncModePanel(const QFont& wide);
    void buildSyncOptionsPanel();
    void buildButtons();
    void listComponents();
    void connectHandlers();

    QString fieldCaption(const QString& field) const;
    // The form as the widgets show it, and shown again.
    TSettingsForm form() const;
    void showForm(const TSettingsForm& form);
    TSettingsDialogRules rules_;
    const IniFile* langFile_;
    // Values of "SETTING" that could not be read, named to the user when the
    // dialog is next shown.
    QList<TSettingsDialogRules::TUnreadSetting> unread_;
    std::vector<TComponent> components_;
};

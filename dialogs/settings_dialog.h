// The settings dialog: edits the main window's settings record in place
// (language, sounds, averaging, exposure mode and the sync-mode options) and
// keeps the frequency, maximum time and averaging texts in section
// "SETTING" of the settings file (read at construction, written when the
// dialog is destroyed).
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

#include "app/dialogs.h"
#include "app/settings/app_settings.h"
#include "app/window/language_rules.h"

class QAbstractButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TSwitchButton;

// What OK takes from the edits, converted and checked before anything is
// stored. Decimal numbers take a point or a comma.
struct TSettingsEntry {
    QString Averaging, Frequency, MaxTime, Cycles, LeastSamples, PrescanTime, PrescanLevel;
};
struct TSettingsValues {
    std::int32_t Averaging = 0;
    std::int32_t Frequency = 0;  // truncated toward zero
    std::int32_t MaxTime = 0;
    std::int32_t Cycles = 0;
    std::int32_t LeastSamples = 0;
    float PrescanTime = 0;
    float PrescanLevel = 0;
};
// The values, or the name of the first field that is not a number or out of
// range (averaging >= 1, frequency > 0, maximum time 1..2147483 ms, cycles
// and least samples >= 1, prescan values >= 0): ("Averaging", "Frequency", "MaxTime", "Cycles",
// "LeastSamples", "PrescanTime", "PrescanLevel") in `badField` with `notNumber` telling why.
std::optional<TSettingsValues> ParseSettingsEntry(const TSettingsEntry& entry, QString* badField,
                                                  bool* notNumber);
// The least and most value `field` (a name ParseSettingsEntry gives)
// takes, as shown to the user.
std::pair<QString, QString> SettingsFieldRange(const QString& field);
// Largest maximum time in ms whose microseconds still fit 32 bits.
inline constexpr std::int32_t kMaxSyncTimeMs = 2147483;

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

private:
    QString fieldCaption(const QString& field) const;
    // The record, the edits and the switches as they were when the dialog
    // was shown, for Cancel.
    struct TShownState {
        TAppSettings Settings;
        std::vector<QString> Edits;
        std::vector<bool> Switches;
    };
    TShownState shownState() const;
    void restore(const TShownState& state);
    std::vector<QLineEdit*> edits() const;
    std::vector<QAbstractButton*> switches() const;
    TShownState shown_;
    TAppSettings* settings_;
    const IniFile* langFile_;
    std::vector<TComponent> components_;
};

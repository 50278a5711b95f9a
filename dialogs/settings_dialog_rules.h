// What the settings dialog decides, without widgets: the edits' texts
// checked and converted, the record filled on OK, the sound flags turned
// over, the language chosen, the state restored on Cancel, and the texts of
// section "SETTING" of the settings file loaded and saved.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "app/settings/app_settings.h"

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
// range (averaging 1..kMaxAveraging, frequency 1..10000 Hz, maximum time 1..2147483 ms, cycles
// and least samples >= 1, prescan values >= 0): ("Averaging", "Frequency", "MaxTime", "Cycles",
// "LeastSamples", "PrescanTime", "PrescanLevel") in `badField` with `notNumber` telling why;
// `notWhole` tells a decimal number ("1,5") in a field of whole numbers.
std::optional<TSettingsValues> ParseSettingsEntry(const TSettingsEntry& entry, QString* badField,
                                                  bool* notNumber, bool* notWhole = nullptr);
// The least and most value `field` (a name ParseSettingsEntry gives)
// takes, as shown to the user.
std::pair<QString, QString> SettingsFieldRange(const QString& field);
// Largest maximum time in ms whose microseconds still fit 32 bits.
inline constexpr std::int32_t kMaxSyncTimeMs = 2147483;

// Whether a text an earlier version kept as it was typed reads as one
// number on some systems and as another on others: one '.' or ',' with
// three digits after it ("1.000", "10,000").
bool TypedTextReadsTwoWays(const QString& text);

// The dialog's form: the seven edits and the switches and radio buttons.
struct TSettingsForm {
    TSettingsEntry Entry;
    bool PassSound = true;
    bool FailSound = true;
    bool SyncMode = false;
    bool FastExposure = true;
    bool NormalExposure = false;
    bool SyncFast = true;
    bool SyncNormal = false;
};

// Why OK refused the form; nothing was stored.
struct TSettingsRefusal {
    QString Field;  // a name ParseSettingsEntry gives
    bool NotNumber = false;
    bool NotWhole = false;  // a decimal number where a whole one is needed
};

// The warning of a refusal: the field's caption, the language's reason and,
// for a value out of range or not whole, its allowed range. `message` gives the text of
// a "M_..." key in the dialog's language.
QString SettingsRefusalText(const TSettingsRefusal& refusal, const QString& caption,
                            const std::function<QString(const QString& key)>& message);

// The dialog's state over the settings record (not owned; may be null).
class TSettingsDialogRules {
public:
    explicit TSettingsDialogRules(TAppSettings* settings) : settings_(settings) {}

    // The record's language, "ENG" without a record.
    QString Language() const;
    // A language button: the record takes the code at once.
    void SelectLanguage(const QString& code);
    // Each change of a sound switch (0 pass, 1 fail) turns its flag over.
    void SoundSwitchChanged(int which);
    // The sync-mode options are usable while the sync-mode switch is on.
    static bool SyncOptionsEnabled(bool syncModeOn) { return syncModeOn; }

    // The record and the form as the dialog was shown, for Cancel.
    void Shown(const TSettingsForm& form);
    // The form to show again on Cancel (null before the dialog was first
    // shown); once the widget shows it (its sound switches turning their
    // flags over), RestoreShownRecord puts the record back as it was.
    const TSettingsForm* ShownForm() const { return shownForm_ ? &*shownForm_ : nullptr; }
    void RestoreShownRecord();

    // OK: the record filled from the form (and the automatic exposure fixed
    // on), or the refusal with nothing stored.
    std::optional<TSettingsRefusal> Accept(const TSettingsForm& form);

    // A value "SETTING" keeps that is no number OK takes: the key, the
    // field it fills (a name ParseSettingsEntry gives), its text in the file
    // and the text the edit shows instead (the default).
    struct TUnreadSetting {
        QString Key, Field, Text, Shown;
        // Read and used (Shown), but another system reads it as another
        // number (TypedTextReadsTwoWays).
        bool TwoWays = false;
        // A number outside the field's range (named with the range).
        bool OutOfRange = false;
    };
    // The warning naming an unread value: the field's caption and the texts
    // filled into "M_SET_KEPT_NOT_READ" ("M_SET_KEPT_TWO_WAYS" for a value
    // that reads two ways; `message` gives a key's text).
    static QString UnreadSettingText(const TUnreadSetting& unread, const QString& caption,
                                     const std::function<QString(const QString& key)>& message);
    // The three values "SETTING" keeps (FREQ, MAX_TIME, AVG_TIMES) read into
    // the entry from the settings file, each shown in the system's form
    // (ShownNumberText). A value is kept as a number in one form
    // (KeptNumberText), marked so in the file (NUMBER_FORM=1); without the
    // mark, a text an earlier version kept as it was typed is read as a
    // typed number on this system, and one that reads two ways is returned
    // too, for the dialog to name. A value that OK would refuse leaves the
    // default in its edit and is returned, for the dialog to name to the
    // user. Nothing happens without a settings folder.
    static QList<TUnreadSetting> LoadStoredTexts(TSettingsEntry& entry);
    // Writes the three values as numbers in the one kept form; a text that
    // is no number is not written (the file keeps the value it has). A
    // failure is logged.
    static void SaveStoredTexts(const TSettingsEntry& entry);
    // Whether OK takes `text` in `field` ("Frequency", "MaxTime", "Averaging").
    // `outOfRange`, when given, tells a number OK refuses for its range.
    static bool StoredTextUsable(const QString& field, const QString& text,
                                 bool* outOfRange = nullptr);

private:
    TAppSettings* settings_;
    TAppSettings shownRecord_;
    std::optional<TSettingsForm> shownForm_;
};

/*
 * Checks and converts what the settings dialog takes, fills the settings record on OK, keeps the
 * record as it was shown for Cancel, and reads and writes three texts of section "SETTING".
 * ParseSettingsEntry is the single test of a value. Accept runs it on the whole form, and
 * StoredTextUsable runs it on one stored text set into an otherwise acceptable entry. Refusals and
 * unread stored values become user texts through SettingsRefusalText and UnreadSettingText, which
 * add the range from SettingsFieldRange. The record pointer may be null; each member that touches
 * it then does nothing or falls back.
 */
#include "dialogs/settings_dialog_rules.h"

#include <QRegularExpression>
#include <cmath>

#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/store/number_check.h"
#include "device/engine_measure.h"

namespace {

const QString kSetting = QStringLiteral("SETTING");
const QString kFreqDefault = QStringLiteral("60");
const QString kMaxTimeDefault = QStringLiteral("500");
const QString kAvgDefault = QStringLiteral("1");

// The light frequencies (whole Hz) the measurement engine times its sync
// frames to; it refuses every capture in sync mode at any other.
constexpr double kSyncFrequencyLeast = kEngMinSyncFrequency;
constexpr double kSyncFrequencyMost = kEngMaxSyncFrequency;

// The mark written with the values kept in the one kept form.
const QString kNumberFormKey = QStringLiteral("NUMBER_FORM");
// The mark of a file written in the kept number form. Any other value, or none, makes
// LoadStoredTexts read the texts as typed ones.
const QString kNumberForm = QStringLiteral("1");

}  // namespace

bool TypedTextReadsTwoWays(const QString& text) {
    // One '.' or ',' with three digits after it and one to three before:
    // digit groups on some systems, a decimal point on others ("1.000" is
    // 1000 on a German system and 1 on an English one).
    static const QRegularExpression kTwoWays(QStringLiteral("^[+-]?[1-9][0-9]{0,2}[.,][0-9]{3}$"));
    // Surrounding spaces are ignored. A leading zero ("0.500") or a second separator ("1.000.000")
    // does not match.
    return kTwoWays.match(text.trimmed()).hasMatch();
}

std::optional<TSettingsValues> ParseSettingsEntry(const TSettingsEntry& entry, QString* badField,
                                                  bool* notNumber, bool* notWhole) {
    TSettingsValues v;
    // Cleared first so the caller's flag keeps nothing from an earlier call. badField and
    // notNumber are written only on a refusal.
    if (notWhole) *notWhole = false;
    auto refuse = [&](const char* field, bool number) {
        if (badField) *badField = QString::fromLatin1(field);
        if (notNumber) *notNumber = number;
        return std::optional<TSettingsValues>();
    };
    // Whole numbers within [least, most].
    auto whole = [&](const QString& text, std::int64_t least, std::int64_t most, std::int32_t& out,
                     const char* field) {
        const std::optional<std::int64_t> n = WholeNumberText(text);
        if (!n) {
            // A decimal ("1,5") is a number, only not a whole one.
            const bool decimal = DecimalNumberText(text).has_value();
            if (notWhole) *notWhole = decimal;
            // The comma operator lets refuse record the field while the lambda returns false.
            // "1,5" for averaging sets notWhole and leaves notNumber false; "abc" sets notNumber.
            return refuse(field, !decimal), false;
        }
        if (*n < least || *n > most) return refuse(field, false), false;
        out = static_cast<std::int32_t>(*n);
        return true;
    };
    constexpr std::int64_t kIntMax = 2147483647;
    // Fields are checked in this order and the first failing one is reported, so a form with two
    // bad fields names averaging before frequency.
    if (!whole(entry.Averaging, 1, kMaxAveraging, v.Averaging, "Averaging")) return std::nullopt;
    const std::optional<double> frequency = DecimalNumberText(entry.Frequency);
    if (!frequency) return refuse("Frequency", true);
    // The engine times its frames to whole periods of the light from 1 to
    // 10000 Hz (beyond, it refuses every capture in sync mode).
    // 10000.9 is beyond the range too: the range is checked before the
    // fraction is dropped.
    if (*frequency < kSyncFrequencyLeast || *frequency > kSyncFrequencyMost)
        return refuse("Frequency", false);
    // The fraction is dropped toward zero: "59,9" gives 59.
    v.Frequency = static_cast<std::int32_t>(std::trunc(*frequency));
    if (!whole(entry.MaxTime, 1, kMaxSyncTimeMs, v.MaxTime, "MaxTime")) return std::nullopt;
    if (!whole(entry.Cycles, 1, kIntMax, v.Cycles, "Cycles")) return std::nullopt;
    if (!whole(entry.LeastSamples, 1, kIntMax, v.LeastSamples, "LeastSamples")) return std::nullopt;
    const std::optional<double> prescanTime = DecimalNumberText(entry.PrescanTime);
    if (!prescanTime) return refuse("PrescanTime", true);
    // The prescan values become floats, so this bound keeps the double within what a float holds
    // before the cast. Negative values are refused.
    if (*prescanTime < 0 || *prescanTime > 3.0e38) return refuse("PrescanTime", false);
    v.PrescanTime = static_cast<float>(*prescanTime);
    const std::optional<double> prescanLevel = DecimalNumberText(entry.PrescanLevel);
    if (!prescanLevel) return refuse("PrescanLevel", true);
    if (*prescanLevel < 0 || *prescanLevel > 3.0e38) return refuse("PrescanLevel", false);
    v.PrescanLevel = static_cast<float>(*prescanLevel);
    return v;
}

std::pair<QString, QString> SettingsFieldRange(const QString& field) {
    const QString intMax = QString::number(2147483647);
    if (field == u"MaxTime") return {QStringLiteral("1"), QString::number(kMaxSyncTimeMs)};
    if (field == u"Averaging") return {QStringLiteral("1"), QString::number(kMaxAveraging)};
    if (field == u"Frequency")
        return {QString::number(kSyncFrequencyLeast), QString::number(kSyncFrequencyMost)};
    if (field == u"PrescanTime" || field == u"PrescanLevel")
        return {QStringLiteral("0"), QStringLiteral("3e38")};
    // Cycles, LeastSamples and any other name get 1 up to the largest 32-bit value, the bounds
    // ParseSettingsEntry uses for them.
    return {QStringLiteral("1"), intMax};
}

QString SettingsRefusalText(const TSettingsRefusal& refusal, const QString& caption,
                            const std::function<QString(const QString& key)>& message) {
    // Not a number takes priority over not whole. A refusal with neither flag was out of range.
    const QString reason = refusal.NotNumber  ? QStringLiteral("M_SET_NOT_A_NUMBER")
                           : refusal.NotWhole ? QStringLiteral("M_SET_NOT_A_WHOLE_NUMBER")
                                              : QStringLiteral("M_SET_OUT_OF_RANGE");
    QString text = caption + QStringLiteral(": ") + message(reason);
    // A number that was refused, whether out of range or not whole, is followed by the field's
    // allowed range. A text that is no number gets none.
    if (!refusal.NotNumber) {
        const auto [least, most] = SettingsFieldRange(refusal.Field);
        text += u' ' + AllowedRangeText(message(QStringLiteral("M_ALLOWED_RANGE")), least, most);
    }
    return text;
}

QString TSettingsDialogRules::Language() const {
    return settings_ ? settings_->Language : QStringLiteral("ENG");
}

void TSettingsDialogRules::SelectLanguage(const QString& code) {
    if (settings_) settings_->Language = code;
}

void TSettingsDialogRules::SoundSwitchChanged(int which) {
    if (!settings_) return;
    // XOR turns the flag over on each change, so two changes leave it as it was. Any other index
    // changes nothing.
    if (which == 0) settings_->PassSound ^= 1;
    if (which == 1) settings_->FailSound ^= 1;
}

void TSettingsDialogRules::Shown(const TSettingsForm& form) {
    shownRecord_ = settings_ ? *settings_ : TAppSettings();
    shownForm_ = form;
}

void TSettingsDialogRules::RestoreShownRecord() {
    if (settings_) *settings_ = shownRecord_;
}

std::optional<TSettingsRefusal> TSettingsDialogRules::Accept(const TSettingsForm& form) {
    TSettingsRefusal refusal;
    const std::optional<TSettingsValues> v =
        ParseSettingsEntry(form.Entry, &refusal.Field, &refusal.NotNumber, &refusal.NotWhole);
    if (!v) return refusal;
    if (settings_) {
        TAppSettings& s = *settings_;
        s.Averaging = v->Averaging;
        // The record gets a float of the truncated whole number: 59.9 typed becomes 59.
        s.Frequency = static_cast<float>(v->Frequency);
        // Both radio choices are stored as 0 for fast and 1 for normal. The sync-mode switch is
        // stored as 1 for on.
        s.SyncTiming = form.SyncFast ? 0 : 1;
        s.SyncMode = form.SyncMode ? 1 : 0;
        s.ExposureMode = form.FastExposure ? 0 : 1;
        s.MaxTimeMs = v->MaxTime;
        s.Cycles = v->Cycles;
        s.LeastSamples = v->LeastSamples;
        s.PrescanTime = v->PrescanTime;
        s.PrescanLevel = v->PrescanLevel;
        // These automatic exposure values are set on every accepted OK, whatever the form shows.
        s.AeMode = 1;
        s.AeLevel = 20000;
    }
    return std::nullopt;
}

bool TSettingsDialogRules::StoredTextUsable(const QString& field, const QString& text,
                                            bool* outOfRange) {
    // Every field holds a text OK takes, so only the field set from `text` can fail.
    TSettingsEntry entry{QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("500"),
                         QStringLiteral("1"), QStringLiteral("1"),  QStringLiteral("0"),
                         QStringLiteral("0")};
    if (field == u"Frequency") entry.Frequency = text;
    if (field == u"MaxTime") entry.MaxTime = text;
    if (field == u"Averaging") entry.Averaging = text;
    bool notNumber = false;
    bool notWhole = false;
    const bool usable = ParseSettingsEntry(entry, nullptr, &notNumber, &notWhole).has_value();
    // A failure that is neither "not a number" nor "not whole" can only be the range. MaxTime "0"
    // gives outOfRange true; "abc" gives false.
    if (outOfRange) *outOfRange = !usable && !notNumber && !notWhole;
    return usable;
}

QList<TSettingsDialogRules::TUnreadSetting> TSettingsDialogRules::LoadStoredTexts(
    TSettingsEntry& entry) {
    QList<TUnreadSetting> unread;
    const QString path = SettingsFilePath();
    if (path.isEmpty()) return unread;
    const IniFile file(path);
    // This version marks the values it keeps in the one kept form; an
    // earlier version kept each as it was typed.
    const bool keptForm = file.readString(kSetting, kNumberFormKey, QString()) == kNumberForm;
    auto load = [&](QString& out, const char* key, const QString& fallback, const char* field) {
        const QString name = QString::fromLatin1(key);
        // A missing key takes the default silently. Only a key that is present with an unusable
        // text is reported.
        if (!file.valueExists(kSetting, name)) {
            out = fallback;
            return;
        }
        const QString text = file.readString(kSetting, name, fallback);
        // A marked file must already hold a value in the kept form, or the text is dropped. An
        // unmarked one is converted as a number typed on this system.
        const QString kept =
            keptForm ? (KeptNumberValue(text) ? text : QString()) : KeptNumberText(text);
        const QString shown = kept.isEmpty() ? QString() : ShownNumberText(kept);
        bool outOfRange = false;
        if (!shown.isEmpty() && StoredTextUsable(QString::fromLatin1(field), shown, &outOfRange)) {
            out = shown;
            // Only texts from an unmarked file are tested for reading two ways. "1.000" is still
            // used as read, and is also reported with TwoWays set.
            if (!keptForm && TypedTextReadsTwoWays(text)) {
                LogWarning("settings", QStringLiteral("SETTING %1=\"%2\" reads two ways; %3 taken")
                                           .arg(name, text, shown));
                unread.append({name, QString::fromLatin1(field), text, shown, true});
            }
            return;
        }
        LogWarning("settings", QStringLiteral("SETTING %1=\"%2\" is not usable; \"%3\" shown")
                                   .arg(name, text, fallback));
        // The edit shows the default instead. The entry records whether the number was refused for
        // its range alone.
        unread.append({name, QString::fromLatin1(field), text, fallback, false, outOfRange});
        out = fallback;
    };
    load(entry.Frequency, "FREQ", kFreqDefault, "Frequency");
    load(entry.MaxTime, "MAX_TIME", kMaxTimeDefault, "MaxTime");
    load(entry.Averaging, "AVG_TIMES", kAvgDefault, "Averaging");
    return unread;
}

void TSettingsDialogRules::SaveStoredTexts(const TSettingsEntry& entry) {
    const QString path = SettingsFilePath();
    if (path.isEmpty()) return;
    IniFile file(path);
    bool ok = true;
    for (const auto& [key, text] : {std::pair{"FREQ", &entry.Frequency},
                                    {"MAX_TIME", &entry.MaxTime},
                                    {"AVG_TIMES", &entry.Averaging}}) {
        const QString kept = KeptNumberText(*text);
        // A text that is no number is skipped, so the file keeps its old value for that key while
        // the other keys are still written.
        if (kept.isEmpty()) {
            LogWarning("settings", QStringLiteral("SETTING %1 not written: \"%2\" is no number")
                                       .arg(QLatin1String(key), *text));
            continue;
        }
        // The write comes before `&& ok` so that one failed write does not stop the later ones
        // from being tried.
        ok = file.writeString(kSetting, QString::fromLatin1(key), kept) && ok;
    }
    // The mark goes with every save. Any failed write, this one included, is logged once with the
    // file's path.
    ok = file.writeString(kSetting, kNumberFormKey, kNumberForm) && ok;
    if (!ok) LogWarning("settings", QStringLiteral("SETTING not written to %1").arg(path));
}

QString TSettingsDialogRules::UnreadSettingText(
    const TUnreadSetting& unread, const QString& caption,
    const std::function<QString(const QString& key)>& message) {
    QString format = message(unread.TwoWays      ? QStringLiteral("M_SET_KEPT_TWO_WAYS")
                             : unread.OutOfRange ? QStringLiteral("M_SET_KEPT_OUT_OF_RANGE")
                                                 : QStringLiteral("M_SET_KEPT_NOT_READ"));
    // A translation whose text lacks "%3" would drop the shown value, so the built-in pattern is
    // used instead, with caption, stored text and shown text as %1 to %3.
    if (!format.contains(QLatin1String("%3"))) format = QStringLiteral("%1: \"%2\" -> %3");
    QString text = format.arg(caption, unread.Text, unread.Shown);
    if (unread.OutOfRange) {
        const auto [least, most] = SettingsFieldRange(unread.Field);
        text += u' ' + AllowedRangeText(message(QStringLiteral("M_ALLOWED_RANGE")), least, most);
    }
    return text;
}

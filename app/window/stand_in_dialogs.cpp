/*
 * Provides the settings dialog and the column setup that TStandInDialogFactory hands out. The
 * settings dialog writes the language and sound switches into the shared TAppSettings record as
 * soon as they change. OK parses the numeric edits and writes them only when every one is a
 * number. ShowModal refreshes the switches from the record before running the dialog. The edits
 * start from the settings file, read once in the constructor, and the sync edits follow the Sync
 * Mode box.
 */
#include "app/window/stand_in_dialogs.h"

#include <charconv>
#include <cmath>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/settings/app_paths.h"
#include "app/settings/app_settings.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/window/message_boxes.h"

namespace {
// The settings file section that the constructor reads frequency, max time and averaging from.
const QString kSetting = QStringLiteral("SETTING");

// A whole number of the text (blanks around it allowed); nothing else.
std::optional<int> wholeNumber(const QString& text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    int value = 0;
    const char* end = bytes.constData() + bytes.size();
    // from_chars takes no '+' and no inner blanks, so " 12 " passes after trimming but "+12" or "1
    // 2" fail; a value beyond int's range sets ec.
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value);
    // The empty check rejects a blank edit, such as "   ", which trims to nothing.
    if (bytes.isEmpty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// A finite number with a decimal point or comma (blanks around it allowed);
// nothing else.
std::optional<float> decimalNumber(const QString& text) {
    QByteArray bytes = text.trimmed().toLatin1();
    // Turning the comma into a point makes "59,94" parse as 59.94.
    bytes.replace(',', '.');
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // A leading '+' is skipped because from_chars rejects it; a lone "+" then leaves begin equal
    // to end and is refused.
    if (begin != end && *begin == '+') ++begin;
    float value = 0;
    // The general format accepts both fixed and exponent forms, so "6e1" gives 60. isfinite drops
    // the "inf" and "nan" that from_chars accepts.
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (begin == end || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The frequency, kept as a whole number of hertz.
std::optional<float> wholeFrequency(const QString& text) {
    const std::optional<float> f = decimalNumber(text);
    // The bound, which lies below int's maximum of about 2.147e9, keeps the cast to int in range.
    if (!f || !(std::fabs(*f) < 2.0e9f)) return std::nullopt;
    // The cast truncates toward zero: "59.9" gives 59 and "-0.5" gives 0.
    return static_cast<float>(static_cast<int>(*f));
}

// Beginning of a typed text shown in a message.
QString shortText(const QString& text) { return text.size() > 40 ? text.left(40) + QStringLiteral("...") : text; }
}  // namespace

TStandInSettingsDialog::TStandInSettingsDialog(TAppSettings* settings, IniFile* langFile)
    : settings_(settings), langFile_(langFile) {
    setObjectName(QStringLiteral("fmSet"));
    setWindowTitle(QStringLiteral("Setting"));
    auto* form = new QFormLayout;
    // These helpers capture form by reference, so they only work inside the constructor; rows
    // appear in the order of the calls.
    auto edit = [&](const char* label, const QString& text) {
        auto* e = new QLineEdit(text, this);
        form->addRow(QString::fromLatin1(label), e);
        return e;
    };
    auto check = [&](const char* label) {
        auto* c = new QCheckBox(QString::fromLatin1(label), this);
        form->addRow(c);
        return c;
    };
    Language = new QComboBox(this);
    Language->addItems(LanguageCodes());
    form->addRow(QStringLiteral("Language"), Language);
    PassSound = check("Pass");
    FailSound = check("Fail");
    FastMode = check("Fast Mode");
    SyncMode = check("Sync Mode");
    SyncTimeFast = check("Sync Time - Fast");
    // The edits start from "SETTING" of the settings file.
    QString frequency = QStringLiteral("60"), maxTime = QStringLiteral("500"), averaging = QStringLiteral("1");
    if (const QString path = SettingsFilePath(); !path.isEmpty()) {
        IniFile file(path);
        frequency = file.readString(kSetting, QStringLiteral("FREQ"), frequency);
        maxTime = file.readString(kSetting, QStringLiteral("MAX_TIME"), maxTime);
        averaging = file.readString(kSetting, QStringLiteral("AVG_TIMES"), averaging);
    }
    Averaging = edit("Average", averaging);
    Frequency = edit("Frequency", frequency);
    MaxTime = edit("Max Time", maxTime);
    Cycles = edit("Cycles", QStringLiteral("0"));
    LeastSamples = edit("Least Samples", QStringLiteral("0"));
    PrescanTime = edit("Prescan Time", QStringLiteral("0"));
    PrescanLevel = edit("Prescan Level", QStringLiteral("0"));
    // The sync edits start disabled to match the unchecked Sync Mode box, and its toggled handler
    // keeps them in step afterwards.
    setSyncEditsEnabled(false);

    // Only OK is offered, so closing the window leaves the edits unwritten.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Language and sound switches take effect at once; OK writes the rest.
    connect(Language, &QComboBox::currentTextChanged, this, [this](const QString& code) {
        if (settings_) settings_->Language = code;
    });
    connect(PassSound, &QCheckBox::toggled, this, [this](bool on) {
        // Stored as 1 or 0 rather than a bool.
        if (settings_) settings_->PassSound = on ? 1 : 0;
    });
    connect(FailSound, &QCheckBox::toggled, this, [this](bool on) {
        if (settings_) settings_->FailSound = on ? 1 : 0;
    });
    connect(SyncMode, &QCheckBox::toggled, this, [this](bool on) { setSyncEditsEnabled(on); });
    // accept runs only when AcceptValues succeeded, so a bad number keeps the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (AcceptValues()) accept();
    });
    // Stays hidden until ShowModal runs exec.
    hide();
}

void TStandInSettingsDialog::setSyncEditsEnabled(bool on) {
    // SyncTimeFast is a checkbox, so every entry is cast to QWidget to give the list one type.
    for (QWidget* w : {static_cast<QWidget*>(SyncTimeFast), static_cast<QWidget*>(Cycles),
                       static_cast<QWidget*>(LeastSamples), static_cast<QWidget*>(PrescanTime),
                       static_cast<QWidget*>(PrescanLevel)})
        w->setEnabled(on);
}

void TStandInSettingsDialog::ShowModal() {
    if (settings_) {
        // The switches show the record as it is now.
        const QSignalBlocker a(Language), b(PassSound), c(FailSound);
        const int language = Language->findText(settings_->Language);
        // A language not among the codes leaves the previous selection in place.
        if (language >= 0) Language->setCurrentIndex(language);
        PassSound->setChecked(settings_->PassSound != 0);
        FailSound->setChecked(settings_->FailSound != 0);
    }
    exec();
}

bool TStandInSettingsDialog::AcceptValues() {
    // Without a record nothing is checked and OK closes the dialog.
    if (!settings_) return true;
    // Every edit is read first; a text that is not a number is named in a
    // message and nothing is taken, so the user can mend it.
    const std::optional<int> averaging = wholeNumber(Averaging->text());
    const std::optional<float> frequency = wholeFrequency(Frequency->text());
    const std::optional<int> cycles = wholeNumber(Cycles->text());
    const std::optional<int> leastSamples = wholeNumber(LeastSamples->text());
    const std::optional<float> prescanTime = decimalNumber(PrescanTime->text());
    const std::optional<float> prescanLevel = decimalNumber(PrescanLevel->text());
    // The table is checked in its own order, so only the first bad edit is named; any others show
    // up at the next OK.
    const struct {
        bool ok;
        const char* label;
        const QLineEdit* edit;
    } checks[] = {
        {averaging.has_value(), "Average", Averaging},       {frequency.has_value(), "Frequency", Frequency},
        {cycles.has_value(), "Cycles", Cycles},              {leastSamples.has_value(), "Least Samples", LeastSamples},
        {prescanTime.has_value(), "Prescan Time", PrescanTime}, {prescanLevel.has_value(), "Prescan Level", PrescanLevel},
    };
    for (const auto& c : checks) {
        if (c.ok) continue;
        // The message is the language file's text for M_SET_NOT_A_NUMBER, then the label and the
        // typed text. A 50-character entry shows its first 40 characters followed by "...".
        MessageBoxes().ShowMessage(LanguageMessage(langFile_, QStringLiteral("M_SET_NOT_A_NUMBER"), settings_->Language) +
                                   QStringLiteral("\n") + QLatin1String(c.label) + QStringLiteral(": \"") +
                                   shortText(c.edit->text()) + u'"');
        return false;
    }
    TAppSettings& s = *settings_;
    s.Averaging = *averaging;
    s.Frequency = *frequency;
    // Both boxes map inversely: a checked Sync Time - Fast stores 0 in SyncTiming, and a checked
    // Fast Mode stores 0 in ExposureMode.
    s.SyncTiming = SyncTimeFast->isChecked() ? 0 : 1;
    s.SyncMode = SyncMode->isChecked() ? 1 : 0;
    s.ExposureMode = FastMode->isChecked() ? 0 : 1;
    s.Cycles = *cycles;
    s.LeastSamples = *leastSamples;
    s.PrescanTime = *prescanTime;
    s.PrescanLevel = *prescanLevel;
    // AeMode and AeLevel get these fixed values on every OK, whatever they held before.
    s.AeMode = 1;
    s.AeLevel = 20000;
    return true;
}

// The column setup carries only its object name and stays hidden.
TStandInColumnSetup::TStandInColumnSetup() {
    setObjectName(QStringLiteral("OmlexBSet"));
    hide();
}

// Each call builds a new dialog that the caller owns.
std::unique_ptr<TSettingsDialog> TStandInDialogFactory::CreateSettingsDialog(TAppSettings* settings,
                                                                               IniFile* langFile) {
    return std::make_unique<TStandInSettingsDialog>(settings, langFile);
}

std::unique_ptr<TColumnSetupDialog> TStandInDialogFactory::CreateColumnSetup() {
    return std::make_unique<TStandInColumnSetup>();
}

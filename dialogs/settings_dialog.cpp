#include "dialogs/settings_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "app/settings/app_settings.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/window/message_boxes.h"
#include "dialogs/form_texts.h"
#include "dialogs/number_entry.h"
#include "dialogs/switch_button.h"

namespace {

const QString kSetting = QStringLiteral("SETTING");
const QString kFreqDefault = QStringLiteral("60");
const QString kMaxTimeDefault = QStringLiteral("500");
const QString kAvgDefault = QStringLiteral("1");

QLabel* label(QWidget* parent, const char* name, const char* text, QRect where) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(where);
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, const char* text, QRect where) {
    auto* e = new QLineEdit(QString::fromLatin1(text), parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(where);
    return e;
}

QGroupBox* group(QWidget* parent, const char* name, const char* title, QRect where) {
    auto* g = new QGroupBox(QString::fromUtf8(title), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(where);
    return g;
}

QFont dialogFont(const char* family, int px) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(px);
    return f;
}

}  // namespace

std::optional<TSettingsValues> ParseSettingsEntry(const TSettingsEntry& entry, QString* badField,
                                                  bool* notNumber) {
    TSettingsValues v;
    auto refuse = [&](const char* field, bool number) {
        if (badField) *badField = QString::fromLatin1(field);
        if (notNumber) *notNumber = number;
        return std::optional<TSettingsValues>();
    };
    // Whole numbers within [least, most].
    auto whole = [&](const QString& text, std::int64_t least, std::int64_t most, std::int32_t& out,
                     const char* field) {
        const std::optional<std::int64_t> n = WholeNumberText(text);
        if (!n) return refuse(field, true), false;
        if (*n < least || *n > most) return refuse(field, false), false;
        out = static_cast<std::int32_t>(*n);
        return true;
    };
    constexpr std::int64_t kIntMax = 2147483647;
    if (!whole(entry.Averaging, 1, kIntMax, v.Averaging, "Averaging")) return std::nullopt;
    const std::optional<double> frequency = DecimalNumberText(entry.Frequency);
    if (!frequency) return refuse("Frequency", true);
    if (std::trunc(*frequency) < 1 || *frequency >= 2147483648.0) return refuse("Frequency", false);
    v.Frequency = static_cast<std::int32_t>(std::trunc(*frequency));
    if (!whole(entry.MaxTime, 1, kMaxSyncTimeMs, v.MaxTime, "MaxTime")) return std::nullopt;
    if (!whole(entry.Cycles, 1, kIntMax, v.Cycles, "Cycles")) return std::nullopt;
    if (!whole(entry.LeastSamples, 1, kIntMax, v.LeastSamples, "LeastSamples")) return std::nullopt;
    const std::optional<double> prescanTime = DecimalNumberText(entry.PrescanTime);
    if (!prescanTime) return refuse("PrescanTime", true);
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
    if (field == u"PrescanTime" || field == u"PrescanLevel")
        return {QStringLiteral("0"), QStringLiteral("3e38")};
    return {QStringLiteral("1"), intMax};
}

TfmSet::TfmSet(QWidget* owner, const IniFile* langFile, TAppSettings* settings)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      settings_(settings),
      langFile_(langFile) {
    setObjectName(QStringLiteral("fmSet"));
    setFixedSize(449, 333);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(59, 59, 59));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::black);
    setPalette(palette);
    setFont(dialogFont("DejaVu Sans", 11));
    const QFont wide = dialogFont("Droid Sans Fallback", 13);

    slideVoice = group(this, "slideVoice", "General Options", {8, 8, 210, 92});
    slbeepok = label(slideVoice, "slbeepok", "Pass", {16, 30, 70, 22});
    sSlider0 = new TSwitchButton(slideVoice);
    sSlider0->setObjectName(QStringLiteral("sSlider0"));
    sSlider0->setGeometry(100, 28, 80, 24);
    slbeepng = label(slideVoice, "slbeepng", "Fail", {16, 60, 70, 22});
    sSlider1 = new TSwitchButton(slideVoice);
    sSlider1->setObjectName(QStringLiteral("sSlider1"));
    sSlider1->setGeometry(100, 58, 80, 24);
    for (QWidget* w : {static_cast<QWidget*>(slbeepok), static_cast<QWidget*>(slbeepng),
                       static_cast<QWidget*>(sSlider0), static_cast<QWidget*>(sSlider1)})
        w->setFont(wide);
    sSlider0->setChecked(true);
    sSlider1->setChecked(true);
    sSlider0->setToolTip(QStringLiteral("Device Capture Sound ON/OFF"));
    sSlider1->setToolTip(QStringLiteral("Device Capture Sound ON/OFF"));

    GroupBox3 = group(this, "GroupBox3", "Language", {226, 8, 215, 156});
    const char* names[] = {"sbtnENG", "sbtnCHT", "sbtnJPN", "sbtnDEU",
                           "sbtnITA", "sbtnESP", "sbtnRUS", "sbtnFRA"};
    const char* captions[] = {"Englsih",  "繁體中文", "日本語", "Deutsch",
                              "Italiano", "Spagnola", "Russo",  "Française"};
    QPushButton** buttons[] = {&sbtnENG, &sbtnCHT, &sbtnJPN, &sbtnDEU,
                               &sbtnITA, &sbtnESP, &sbtnRUS, &sbtnFRA};
    for (int i = 0; i < 8; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), GroupBox3);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setGeometry(10 + (i % 2) * 100, 24 + (i / 2) * 32, 95, 28);
        *buttons[i] = b;
        const QString code = QString::fromLatin1(names[i] + 4);
        connect(b, &QPushButton::clicked, this, [this, code] { LanguageClick(code); });
    }
    sbtnENG->setFont(wide);

    sltimes = group(this, "sltimes", "sltimes", {8, 106, 210, 58});
    edtAvgTimes = edit(sltimes, "edtAvgTimes", "1", {16, 24, 178, 24});
    gbExpMode = group(this, "gbExpMode", "gbExpMode", {8, 170, 210, 76});
    rbFastMode = new QRadioButton(QStringLiteral("Fast Mode"), gbExpMode);
    rbFastMode->setObjectName(QStringLiteral("rbFastMode"));
    rbFastMode->setGeometry(16, 22, 180, 22);
    rbNormalMode = new QRadioButton(QStringLiteral("Normal Mode"), gbExpMode);
    rbNormalMode->setObjectName(QStringLiteral("rbNormalMode"));
    rbNormalMode->setGeometry(16, 46, 180, 22);
    rbFastMode->setChecked(true);

    engbSyncMode = group(this, "engbSyncMode", "Sync Mode setting", {226, 170, 215, 130});
    enlabSyncMode = label(engbSyncMode, "enlabSyncMode", "Sync Mode", {10, 30, 100, 22});
    sSlider2 = new TSwitchButton(engbSyncMode);
    sSlider2->setObjectName(QStringLiteral("sSlider2"));
    sSlider2->setGeometry(120, 28, 80, 24);
    enlabFreqSet = label(engbSyncMode, "enlabFreqSet", "Frequency", {10, 66, 100, 22});
    edtFreqSet = edit(engbSyncMode, "edtFreqSet", "60", {120, 64, 80, 24});
    for (QWidget* w : {static_cast<QWidget*>(engbSyncMode), static_cast<QWidget*>(enlabSyncMode),
                       static_cast<QWidget*>(enlabFreqSet), static_cast<QWidget*>(sSlider2),
                       static_cast<QWidget*>(slideVoice), static_cast<QWidget*>(GroupBox3),
                       static_cast<QWidget*>(sltimes), static_cast<QWidget*>(gbExpMode)})
        w->setFont(wide);

    // The detailed sync-mode options lie below the group's visible part;
    // their edits are stacked on one another.
    Panel1 = new QWidget(engbSyncMode);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 250, 215, 120);
    const QRect labelAt(4, 4, 120, 22), editAt(130, 4, 70, 22);
    enMaxTime = label(Panel1, "enMaxTime", "max time (ms)", labelAt);
    edtMaxTime = edit(Panel1, "edtMaxTime", "5000", editAt);
    lbSyncModeLCycNumber =
        label(Panel1, "lbSyncModeLCycNumber", "Sync Mode(<Cycl) capture cycle", labelAt);
    edtSyncModeLCycNumber = edit(Panel1, "edtSyncModeLCycNumber", "10", editAt);
    lbSyncModeLeastSampleNumber = label(Panel1, "lbSyncModeLeastSampleNumber",
                                        "Sync Mode(<Cycl) least sample number", labelAt);
    edtSyncModeLeastSampleNumber = edit(Panel1, "edtSyncModeLeastSampleNumber", "1", editAt);
    lbSyncModePreScanTime =
        label(Panel1, "lbSyncModePreScanTime", "Sync Mode prescan time(based on cycle)", labelAt);
    edtSyncModePreScanTime = edit(Panel1, "edtSyncModePreScanTime", "2", editAt);
    lbSyncModePreScanLevel =
        label(Panel1, "lbSyncModePreScanLevel", "Sync Mode prescan level(signal level)", labelAt);
    edtSyncModePreScanLevel = edit(Panel1, "edtSyncModePreScanLevel", "0.5", editAt);
    rbSyncModeFast = new QRadioButton(QStringLiteral("Sync Time - Fast"), Panel1);
    rbSyncModeFast->setObjectName(QStringLiteral("rbSyncModeFast"));
    rbSyncModeFast->setGeometry(4, 30, 200, 22);
    rbSyncModeNormal = new QRadioButton(QStringLiteral("Sync Time - Normal"), Panel1);
    rbSyncModeNormal->setObjectName(QStringLiteral("rbSyncModeNormal"));
    rbSyncModeNormal->setGeometry(4, 54, 200, 22);
    rbSyncModeFast->setChecked(true);

    sButton1 = new QPushButton(QStringLiteral("OK"), this);
    sButton1->setObjectName(QStringLiteral("sButton1"));
    sButton1->setGeometry(187, 303, 75, 25);
    sButton1->setDefault(true);
    sButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    sButton2->setObjectName(QStringLiteral("sButton2"));
    sButton2->setGeometry(270, 303, 100, 25);

    const auto add = [this](QObject* o, const char* cls) {
        components_.push_back({o, QString::fromLatin1(cls)});
    };
    add(slideVoice, "TsGroupBox");
    add(slbeepok, "TsLabel");
    add(sSlider0, "TsSlider");
    add(slbeepng, "TsLabel");
    add(sSlider1, "TsSlider");
    add(GroupBox3, "TsGroupBox");
    for (QPushButton** b : buttons) add(*b, "TsButton");
    add(sltimes, "TGroupBox");
    add(edtAvgTimes, "TEdit");
    add(gbExpMode, "TGroupBox");
    add(rbFastMode, "TRadioButton");
    add(rbNormalMode, "TRadioButton");
    add(engbSyncMode, "TsGroupBox");
    add(enlabSyncMode, "TsLabel");
    add(sSlider2, "TsSlider");
    add(enlabFreqSet, "TsLabel");
    add(edtFreqSet, "TsEdit");
    add(Panel1, "TsPanel");
    add(enMaxTime, "TsLabel");
    add(edtMaxTime, "TsEdit");
    add(lbSyncModeLCycNumber, "TLabel");
    add(edtSyncModeLCycNumber, "TEdit");
    add(lbSyncModeLeastSampleNumber, "TLabel");
    add(edtSyncModeLeastSampleNumber, "TEdit");
    add(lbSyncModePreScanTime, "TLabel");
    add(edtSyncModePreScanTime, "TEdit");
    add(lbSyncModePreScanLevel, "TLabel");
    add(edtSyncModePreScanLevel, "TEdit");
    add(rbSyncModeFast, "TsRadioButton");
    add(rbSyncModeNormal, "TsRadioButton");
    add(sButton1, "TsButton");
    add(sButton2, "TsButton");

    // Each change of a sound switch turns its flag over.
    connect(sSlider0, &QAbstractButton::toggled, this, [this] {
        if (settings_) settings_->PassSound ^= 1;
    });
    connect(sSlider1, &QAbstractButton::toggled, this, [this] {
        if (settings_) settings_->FailSound ^= 1;
    });
    connect(sSlider2, &QAbstractButton::toggled, this,
            [this](bool on) { EnableSyncModeControls(on); });
    connect(sButton1, &QPushButton::clicked, this, [this] { sButton1Click(); });
    connect(sButton2, &QPushButton::clicked, this, [this] { sButton2Click(); });

    ApplyLanguage(settings_ ? settings_->Language : QStringLiteral("ENG"));
    EnableSyncModeControls(false);
    LoadSettings();
    hide();
}

TfmSet::~TfmSet() { SaveSettings(); }

bool TfmSet::ShowModal() {
    shown_ = shownState();
    return exec() == QDialog::Accepted;
}

std::vector<QLineEdit*> TfmSet::edits() const {
    return {edtAvgTimes,
            edtFreqSet,
            edtMaxTime,
            edtSyncModeLCycNumber,
            edtSyncModeLeastSampleNumber,
            edtSyncModePreScanTime,
            edtSyncModePreScanLevel};
}

std::vector<QAbstractButton*> TfmSet::switches() const {
    return {sSlider0,     sSlider1,       sSlider2,        rbFastMode,
            rbNormalMode, rbSyncModeFast, rbSyncModeNormal};
}

TfmSet::TShownState TfmSet::shownState() const {
    TShownState state;
    if (settings_) state.Settings = *settings_;
    for (const QLineEdit* e : edits()) state.Edits.push_back(e->text());
    for (const QAbstractButton* b : switches()) state.Switches.push_back(b->isChecked());
    return state;
}

void TfmSet::restore(const TShownState& state) {
    for (size_t i = 0; i < state.Edits.size(); ++i) edits()[i]->setText(state.Edits[i]);
    // The switches go back before the record: turning a sound switch over
    // turns its flag over too.
    for (size_t i = 0; i < state.Switches.size(); ++i) switches()[i]->setChecked(state.Switches[i]);
    if (settings_) *settings_ = state.Settings;
    ApplyLanguage(settings_ ? settings_->Language : QStringLiteral("ENG"));
}

void TfmSet::sButton2Click() {
    restore(shown_);
    done(QDialog::Rejected);
}

void TfmSet::ApplyLanguage(const QString& code) {
    ApplyFormTexts(SettingsDialogTexts(), this, components_, langFile_, code);
}

void TfmSet::EnableSyncModeControls(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             rbSyncModeNormal, rbSyncModeFast, enMaxTime, edtMaxTime, edtSyncModeLCycNumber,
             lbSyncModeLCycNumber, edtSyncModeLeastSampleNumber, lbSyncModeLeastSampleNumber,
             edtSyncModePreScanTime, lbSyncModePreScanTime, edtSyncModePreScanLevel,
             lbSyncModePreScanLevel})
        w->setEnabled(on);
}

void TfmSet::LoadSettings() {
    const QString path = SettingsFilePath();
    if (path.isEmpty()) return;
    const IniFile file(path);
    // A stored text that OK would refuse is replaced by its default, so a
    // value the user cannot see never blocks OK.
    auto load = [&](QLineEdit* edit, const char* key, const QString& fallback, auto valid) {
        const QString text = file.readString(kSetting, QString::fromLatin1(key), fallback);
        if (valid(text)) return edit->setText(text);
        LogWarning("settings", QStringLiteral("SETTING %1=\"%2\" is not usable; \"%3\" taken")
                                   .arg(QLatin1String(key), text, fallback));
        edit->setText(fallback);
    };
    auto check = [](const char* field) {
        return [field](const QString& text) {
            TSettingsEntry entry{QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("500"),
                                 QStringLiteral("1"), QStringLiteral("1"),  QStringLiteral("0"),
                                 QStringLiteral("0")};
            if (!qstrcmp(field, "Frequency")) entry.Frequency = text;
            if (!qstrcmp(field, "MaxTime")) entry.MaxTime = text;
            if (!qstrcmp(field, "Averaging")) entry.Averaging = text;
            return ParseSettingsEntry(entry, nullptr, nullptr).has_value();
        };
    };
    load(edtFreqSet, "FREQ", kFreqDefault, check("Frequency"));
    load(edtMaxTime, "MAX_TIME", kMaxTimeDefault, check("MaxTime"));
    load(edtAvgTimes, "AVG_TIMES", kAvgDefault, check("Averaging"));
}

void TfmSet::SaveSettings() {
    const QString path = SettingsFilePath();
    if (path.isEmpty()) return;
    IniFile file(path);
    bool ok = file.writeString(kSetting, QStringLiteral("FREQ"), edtFreqSet->text());
    ok = ok && file.writeString(kSetting, QStringLiteral("MAX_TIME"), edtMaxTime->text());
    ok = ok && file.writeString(kSetting, QStringLiteral("AVG_TIMES"), edtAvgTimes->text());
    if (!ok) LogWarning("settings", QStringLiteral("SETTING not written to %1").arg(path));
}

void TfmSet::LanguageClick(const QString& code) {
    if (settings_) settings_->Language = code;
    ApplyLanguage(code);
}

QString TfmSet::fieldCaption(const QString& field) const {
    if (field == u"Averaging") return sltimes->title();
    if (field == u"Frequency") return enlabFreqSet->text();
    if (field == u"MaxTime") return enMaxTime->text();
    if (field == u"Cycles") return lbSyncModeLCycNumber->text();
    if (field == u"LeastSamples") return lbSyncModeLeastSampleNumber->text();
    if (field == u"PrescanTime") return lbSyncModePreScanTime->text();
    return lbSyncModePreScanLevel->text();
}

void TfmSet::sButton1Click() {
    const TSettingsEntry entry{edtAvgTimes->text(),
                               edtFreqSet->text(),
                               edtMaxTime->text(),
                               edtSyncModeLCycNumber->text(),
                               edtSyncModeLeastSampleNumber->text(),
                               edtSyncModePreScanTime->text(),
                               edtSyncModePreScanLevel->text()};
    QString field;
    bool notNumber = false;
    const std::optional<TSettingsValues> v = ParseSettingsEntry(entry, &field, &notNumber);
    if (!v) {
        // Nothing is stored; the dialog stays open.
        const QString code = settings_ ? settings_->Language : QStringLiteral("ENG");
        const QString text = LanguageMessage(
            langFile_,
            notNumber ? QStringLiteral("M_SET_NOT_A_NUMBER") : QStringLiteral("M_SET_OUT_OF_RANGE"),
            code);
        QString message = fieldCaption(field) + QStringLiteral(": ") + text;
        if (!notNumber) {
            const auto [least, most] = SettingsFieldRange(field);
            message +=
                u' ' + AllowedRangeText(
                           LanguageMessage(langFile_, QStringLiteral("M_ALLOWED_RANGE"), code),
                           least, most);
        }
        MessageBoxes().ShowWarning(message);
        return;
    }
    if (settings_) {
        TAppSettings& s = *settings_;
        s.Averaging = v->Averaging;
        s.Frequency = static_cast<float>(v->Frequency);
        s.SyncTiming = rbSyncModeFast->isChecked() ? 0 : 1;
        s.SyncMode = sSlider2->isChecked() ? 1 : 0;
        s.ExposureMode = rbFastMode->isChecked() ? 0 : 1;
        s.MaxTimeMs = v->MaxTime;
        s.Cycles = v->Cycles;
        s.LeastSamples = v->LeastSamples;
        s.PrescanTime = v->PrescanTime;
        s.PrescanLevel = v->PrescanLevel;
        s.AeMode = 1;
        s.AeLevel = 20000;
    }
    done(QDialog::Accepted);
}

// The close box ends the run as OK does, without taking the edits.
void TfmSet::reject() { done(QDialog::Accepted); }

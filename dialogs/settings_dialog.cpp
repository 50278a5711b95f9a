/*
 * Builds the settings dialog (sound switches, language buttons, averaging, exposure mode, sync
 * mode and its options) and routes every decision through rules_. The constructor builds the
 * panels, lists the translatable controls, connects the handlers, translates, sets the sync
 * options' enabled state and loads the stored texts. Values that could not be read are kept in
 * unread_ and shown as warnings on the next ShowModal. ShowModal hands the rules a snapshot of the
 * form before exec; OK asks rules_.Accept and either warns and stays open or closes. Cancel
 * restores the snapshot and the shown record. The destructor saves the edit texts however the
 * dialog was closed.
 */
#include "dialogs/settings_dialog.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <utility>

#include "app/settings/app_settings.h"
#include "app/settings/qt_translations.h"
#include "app/settings/sp_lang.h"
#include "app/window/message_boxes.h"
#include "dialogs/form_texts.h"
#include "dialogs/switch_button.h"

namespace {

// Creates a child label, names it and places it; the caption is read as UTF-8.
QLabel* label(QWidget* parent, const char* name, const char* text, QRect where) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(where);
    return l;
}

// Creates a child edit with its initial text, names it and places it.
QLineEdit* edit(QWidget* parent, const char* name, const char* text, QRect where) {
    auto* e = new QLineEdit(QString::fromLatin1(text), parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(where);
    return e;
}

// Creates a child group box with a UTF-8 title, names it and places it.
QGroupBox* group(QWidget* parent, const char* name, const char* title, QRect where) {
    auto* g = new QGroupBox(QString::fromUtf8(title), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(where);
    return g;
}

// A font of the given family, sized in pixels.
QFont dialogFont(const char* family, int px) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(px);
    return f;
}

}  // namespace

TfmSet::TfmSet(QWidget* owner, const IniFile* langFile, TAppSettings* settings)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      rules_(settings),
      langFile_(langFile) {
    // The builders must run before listComponents and connectHandlers, because those read the
    // member pointers the builders set.
    buildFrame();
    const QFont wide = dialogFont("Droid Sans Fallback", 13);
    buildSoundPanel(wide);
    buildLanguagePanel(wide);
    buildAveragingAndExposurePanels();
    buildSyncModePanel(wide);
    buildSyncOptionsPanel();
    buildButtons();
    listComponents();
    connectHandlers();

    ApplyLanguage(rules_.Language());
    // The sync options start in the state SyncOptionsEnabled gives for sync mode off; after this
    // the sync switch's toggled handler keeps them in step.
    EnableSyncModeControls(TSettingsDialogRules::SyncOptionsEnabled(false));
    // Runs after translation, so unread_ is filled before any ShowModal can report it.
    LoadSettings();
    hide();
}

void TfmSet::buildFrame() {
    setObjectName(QStringLiteral("fmSet"));
    setFixedSize(449, 333);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    // A dark window with white text; button text is set to black so button captions stay readable
    // on the buttons' own faces.
    palette.setColor(QPalette::Window, QColor(59, 59, 59));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::black);
    setPalette(palette);
    setFont(dialogFont("DejaVu Sans", 11));
}

void TfmSet::buildSoundPanel(const QFont& wide) {
    slideVoice = group(this, "slideVoice", "General Options", {8, 8, 210, 92});
    slbeepok = label(slideVoice, "slbeepok", "Pass", {16, 30, 70, 22});
    sSlider0 = new TSwitchButton(slideVoice);
    sSlider0->setObjectName(QStringLiteral("sSlider0"));
    sSlider0->setGeometry(100, 28, 80, 24);
    slbeepng = label(slideVoice, "slbeepng", "Fail", {16, 60, 70, 22});
    sSlider1 = new TSwitchButton(slideVoice);
    sSlider1->setObjectName(QStringLiteral("sSlider1"));
    sSlider1->setGeometry(100, 58, 80, 24);
    // The casts give the initializer list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(slbeepok), static_cast<QWidget*>(slbeepng),
                       static_cast<QWidget*>(sSlider0), static_cast<QWidget*>(sSlider1),
                       static_cast<QWidget*>(slideVoice)})
        w->setFont(wide);
    // The switches are turned on before connectHandlers runs, so this setting calls no
    // SoundSwitchChanged.
    sSlider0->setChecked(true);
    sSlider1->setChecked(true);
    sSlider0->setToolTip(QStringLiteral("Device Capture Sound ON/OFF"));
    sSlider1->setToolTip(QStringLiteral("Device Capture Sound ON/OFF"));
}

void TfmSet::buildLanguagePanel(const QFont& wide) {
    GroupBox3 = group(this, "GroupBox3", "Language", {226, 8, 215, 156});
    GroupBox3->setFont(wide);
    const char* names[] = {"sbtnENG", "sbtnCHT", "sbtnJPN", "sbtnDEU",
                           "sbtnITA", "sbtnESP", "sbtnRUS", "sbtnFRA"};
    const char* captions[] = {"Englsih",  "繁體中文", "日本語", "Deutsch",
                              "Italiano", "Spagnola", "Russo",  "Française"};
    QPushButton** buttons[] = {&sbtnENG, &sbtnCHT, &sbtnJPN, &sbtnDEU,
                               &sbtnITA, &sbtnESP, &sbtnRUS, &sbtnFRA};
    // Two columns and four rows: for i = 5 (sbtnESP), x = 10 + 100 = 110 and y = 24 + 2 * 32 = 88.
    for (int i = 0; i < 8; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(captions[i]), GroupBox3);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setGeometry(10 + (i % 2) * 100, 24 + (i / 2) * 32, 95, 28);
        *buttons[i] = b;
        // Skipping the four characters "sbtn" leaves the language code, e.g. "ENG". The lambda
        // captures it by value, so each button keeps its own code.
        const QString code = QString::fromLatin1(names[i] + 4);
        connect(b, &QPushButton::clicked, this, [this, code] { LanguageClick(code); });
    }
    sbtnENG->setFont(wide);
}

void TfmSet::buildAveragingAndExposurePanels() {
    sltimes = group(this, "sltimes", "sltimes", {8, 106, 210, 58});
    // Averaging starts at "1" until LoadSettings writes the stored text.
    edtAvgTimes = edit(sltimes, "edtAvgTimes", "1", {16, 24, 178, 24});
    gbExpMode = group(this, "gbExpMode", "gbExpMode", {8, 170, 210, 76});
    rbFastMode = new QRadioButton(QStringLiteral("Fast Mode"), gbExpMode);
    rbFastMode->setObjectName(QStringLiteral("rbFastMode"));
    rbFastMode->setGeometry(16, 22, 180, 22);
    rbNormalMode = new QRadioButton(QStringLiteral("Normal Mode"), gbExpMode);
    rbNormalMode->setObjectName(QStringLiteral("rbNormalMode"));
    rbNormalMode->setGeometry(16, 46, 180, 22);
    // The two radio buttons share a parent, so checking one unchecks the other.
    rbFastMode->setChecked(true);
}

void TfmSet::buildSyncModePanel(const QFont& wide) {
    engbSyncMode = group(this, "engbSyncMode", "Sync Mode setting", {226, 170, 215, 130});
    enlabSyncMode = label(engbSyncMode, "enlabSyncMode", "Sync Mode", {10, 30, 100, 22});
    sSlider2 = new TSwitchButton(engbSyncMode);
    sSlider2->setObjectName(QStringLiteral("sSlider2"));
    sSlider2->setGeometry(120, 28, 80, 24);
    enlabFreqSet = label(engbSyncMode, "enlabFreqSet", "Frequency", {10, 66, 100, 22});
    edtFreqSet = edit(engbSyncMode, "edtFreqSet", "60", {120, 64, 80, 24});
    // The averaging and exposure groups take the wide font here, together with the sync group.
    for (QWidget* w : {static_cast<QWidget*>(engbSyncMode), static_cast<QWidget*>(enlabSyncMode),
                       static_cast<QWidget*>(enlabFreqSet), static_cast<QWidget*>(sSlider2),
                       static_cast<QWidget*>(sltimes), static_cast<QWidget*>(gbExpMode)})
        w->setFont(wide);
}

// The detailed sync-mode options lie below the group's visible part; their
// edits are stacked on one another.
void TfmSet::buildSyncOptionsPanel() {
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
    // These two radio buttons have Panel1 as their parent, so they are exclusive only with each
    // other and not with the exposure pair.
    rbSyncModeFast->setChecked(true);
}

void TfmSet::buildButtons() {
    sButton1 = new QPushButton(QStringLiteral("OK"), this);
    sButton1->setObjectName(QStringLiteral("sButton1"));
    sButton1->setGeometry(187, 303, 75, 25);
    // As the default button, OK is pressed by Enter in any edit of the dialog.
    sButton1->setDefault(true);
    sButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    sButton2->setObjectName(QStringLiteral("sButton2"));
    sButton2->setGeometry(270, 303, 100, 25);
}

// The controls the language file translates, with their class names.
void TfmSet::listComponents() {
    const std::pair<QObject*, const char*> list[] = {
        {slideVoice, "TsGroupBox"},
        {slbeepok, "TsLabel"},
        {sSlider0, "TsSlider"},
        {slbeepng, "TsLabel"},
        {sSlider1, "TsSlider"},
        {GroupBox3, "TsGroupBox"},
        {sbtnENG, "TsButton"},
        {sbtnCHT, "TsButton"},
        {sbtnJPN, "TsButton"},
        {sbtnDEU, "TsButton"},
        {sbtnITA, "TsButton"},
        {sbtnESP, "TsButton"},
        {sbtnRUS, "TsButton"},
        {sbtnFRA, "TsButton"},
        {sltimes, "TGroupBox"},
        {edtAvgTimes, "TEdit"},
        {gbExpMode, "TGroupBox"},
        {rbFastMode, "TRadioButton"},
        {rbNormalMode, "TRadioButton"},
        {engbSyncMode, "TsGroupBox"},
        {enlabSyncMode, "TsLabel"},
        {sSlider2, "TsSlider"},
        {enlabFreqSet, "TsLabel"},
        {edtFreqSet, "TsEdit"},
        {Panel1, "TsPanel"},
        {enMaxTime, "TsLabel"},
        {edtMaxTime, "TsEdit"},
        {lbSyncModeLCycNumber, "TLabel"},
        {edtSyncModeLCycNumber, "TEdit"},
        {lbSyncModeLeastSampleNumber, "TLabel"},
        {edtSyncModeLeastSampleNumber, "TEdit"},
        {lbSyncModePreScanTime, "TLabel"},
        {edtSyncModePreScanTime, "TEdit"},
        {lbSyncModePreScanLevel, "TLabel"},
        {edtSyncModePreScanLevel, "TEdit"},
        {rbSyncModeFast, "TsRadioButton"},
        {rbSyncModeNormal, "TsRadioButton"},
        {sButton1, "TsButton"},
        {sButton2, "TsButton"},
    };
    // Every control is stored with its class name converted to a QString, in list order.
    for (const auto& [o, cls] : list) components_.push_back({o, QString::fromLatin1(cls)});
}

void TfmSet::connectHandlers() {
    // The sound handlers ignore the new state and pass only the switch index, 0 for pass and 1 for
    // fail.
    connect(sSlider0, &QAbstractButton::toggled, this, [this] { rules_.SoundSwitchChanged(0); });
    connect(sSlider1, &QAbstractButton::toggled, this, [this] { rules_.SoundSwitchChanged(1); });
    // Only the sync switch's state drives the enabling of the detailed options.
    connect(sSlider2, &QAbstractButton::toggled, this, [this](bool on) {
        EnableSyncModeControls(TSettingsDialogRules::SyncOptionsEnabled(on));
    });
    connect(sButton1, &QPushButton::clicked, this, [this] { sButton1Click(); });
    connect(sButton2, &QPushButton::clicked, this, [this] { sButton2Click(); });
}

// Saving runs on every destruction: after OK, after Cancel, or when the dialog was never shown.
TfmSet::~TfmSet() { SaveSettings(); }

bool TfmSet::ShowModal() {
    const QString code = rules_.Language();
    // std::exchange empties unread_, so each unread setting is reported once, on the first show
    // after it was loaded.
    for (const TSettingsDialogRules::TUnreadSetting& unread : std::exchange(unread_, {}))
        MessageBoxes().ShowWarning(TSettingsDialogRules::UnreadSettingText(
            unread, fieldCaption(unread.Field),
            [&](const QString& key) { return LanguageMessage(langFile_, key, code); }));
    // This snapshot, taken before exec, is what Cancel brings back.
    rules_.Shown(form());
    return exec() == QDialog::Accepted;
}

// Reads every control into one form. The seven edit texts fill Entry in the order Averaging,
// Frequency, MaxTime, Cycles, LeastSamples, PrescanTime, PrescanLevel, matching showForm.
TSettingsForm TfmSet::form() const {
    TSettingsForm f;
    f.Entry = {edtAvgTimes->text(),
               edtFreqSet->text(),
               edtMaxTime->text(),
               edtSyncModeLCycNumber->text(),
               edtSyncModeLeastSampleNumber->text(),
               edtSyncModePreScanTime->text(),
               edtSyncModePreScanLevel->text()};
    f.PassSound = sSlider0->isChecked();
    f.FailSound = sSlider1->isChecked();
    f.SyncMode = sSlider2->isChecked();
    f.FastExposure = rbFastMode->isChecked();
    f.NormalExposure = rbNormalMode->isChecked();
    f.SyncFast = rbSyncModeFast->isChecked();
    f.SyncNormal = rbSyncModeNormal->isChecked();
    return f;
}

void TfmSet::showForm(const TSettingsForm& f) {
    edtAvgTimes->setText(f.Entry.Averaging);
    edtFreqSet->setText(f.Entry.Frequency);
    edtMaxTime->setText(f.Entry.MaxTime);
    edtSyncModeLCycNumber->setText(f.Entry.Cycles);
    edtSyncModeLeastSampleNumber->setText(f.Entry.LeastSamples);
    edtSyncModePreScanTime->setText(f.Entry.PrescanTime);
    edtSyncModePreScanLevel->setText(f.Entry.PrescanLevel);
    sSlider0->setChecked(f.PassSound);
    sSlider1->setChecked(f.FailSound);
    // A change of state here emits toggled, so the sound handlers and the sync-option enabling run
    // as they would for a click.
    sSlider2->setChecked(f.SyncMode);
    rbFastMode->setChecked(f.FastExposure);
    rbNormalMode->setChecked(f.NormalExposure);
    rbSyncModeFast->setChecked(f.SyncFast);
    rbSyncModeNormal->setChecked(f.SyncNormal);
}

// Cancel: the edits and switches go back before the record, since turning a
// sound switch over turns its flag over too.
void TfmSet::sButton2Click() {
    // With no snapshot (the dialog never shown) the controls are left as they are.
    if (const TSettingsForm* shown = rules_.ShownForm()) showForm(*shown);
    rules_.RestoreShownRecord();
    // The language is reapplied from the restored record, in case a language button was pressed
    // during this run.
    ApplyLanguage(rules_.Language());
    InstallQtTranslations(rules_.Language());
    done(QDialog::Rejected);
}

void TfmSet::ApplyLanguage(const QString& code) {
    ApplyFormTexts(SettingsDialogTexts(), this, components_, langFile_, code);
}

void TfmSet::EnableSyncModeControls(bool on) {
    // Only the detailed options are switched; the sync switch and the frequency edit stay enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{
             rbSyncModeNormal, rbSyncModeFast, enMaxTime, edtMaxTime, edtSyncModeLCycNumber,
             lbSyncModeLCycNumber, edtSyncModeLeastSampleNumber, lbSyncModeLeastSampleNumber,
             edtSyncModePreScanTime, lbSyncModePreScanTime, edtSyncModePreScanLevel,
             lbSyncModePreScanLevel})
        w->setEnabled(on);
}

// Starts from the current form, so any value the stored texts do not supply keeps its built-in
// text. Only frequency, max time and averaging are written back into edits; the other four edits
// keep their built-in texts.
void TfmSet::LoadSettings() {
    TSettingsEntry entry = form().Entry;
    unread_ = TSettingsDialogRules::LoadStoredTexts(entry);
    edtFreqSet->setText(entry.Frequency);
    edtMaxTime->setText(entry.MaxTime);
    edtAvgTimes->setText(entry.Averaging);
}

// Saves the edit texts as they stand at that moment, whether or not OK accepted them.
void TfmSet::SaveSettings() { TSettingsDialogRules::SaveStoredTexts(form().Entry); }

void TfmSet::LanguageClick(const QString& code) {
    // The rules record the choice before the texts and Qt translations follow it, so a later
    // Cancel can restore the language shown at ShowModal.
    rules_.SelectLanguage(code);
    ApplyLanguage(code);
    // A message box shown from now on has its buttons in the language picked.
    InstallQtTranslations(code);
}

// The caption comes from the widget's current, translated text; any field name not matched here
// falls through to the prescan-level label.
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
    // Accept returns a refusal naming a field, or nothing when the form is taken.
    const std::optional<TSettingsRefusal> refusal = rules_.Accept(form());
    if (refusal) {
        // Nothing is stored; the dialog stays open.
        const QString code = rules_.Language();
        // The refusal is worded in the record's current language, and the field is named by its
        // on-screen caption.
        MessageBoxes().ShowWarning(SettingsRefusalText(
            *refusal, fieldCaption(refusal->Field),
            [&](const QString& key) { return LanguageMessage(langFile_, key, code); }));
        return;
    }
    done(QDialog::Accepted);
}

// The close box ends the run as OK does, without taking the edits.
void TfmSet::reject() { done(QDialog::Accepted); }

void TfmSet::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape acts as Cancel. Escape with modifiers and every other key get QDialog's
    // usual handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        sButton2Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

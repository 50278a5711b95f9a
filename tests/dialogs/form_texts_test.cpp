/*
 * Checks ApplyFormTexts, the walk that sets each listed component's caption and hint from one
 * section of a language file, following a per-form table such as BinEditorTexts or
 * SettingsDialogTexts. The table tests share checkMember. It writes a temporary ini file from the
 * case list, stands a Qt widget in for each component class, runs the walk once on section "T" and
 * compares ComponentCaption and ComponentHint case by case. Components without keys show the
 * table's defaults, which are built from the class name in forms that differ per table. The later
 * tests cover switch texts, a missing section or file, a second language applied over a first, and
 * the shipped file.
 */
#include "dialogs/form_texts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/settings/app_settings.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/store/qr_item_info.h"
#include "dialogs/column_settings.h"
#include "dialogs/report_info_dialog.h"
#include "dialogs/settings_dialog.h"
#include "support/gui_fixture.h"

namespace {

// A component of the fixture form: its class, its name, its caption before
// the walk, and its caption and hint after it. Names ending in "Miss" have
// no keys in the file; every other name has
//   <name>.Caption=X\nY   and   <name>.Hint=H
struct Case {
    const char* cls;
    const char* name;
    // An empty value marks a component that starts without a caption.
    const char* before;
    // The expected caption after the walk; kBroken and kUnbroken tell whether the table turned the
    // file's escape into a line break.
    const char* caption;
    const char* hint;
};

// fileFor writes every Caption as the characters X, backslash, n, Y, so a caption taken from the
// file comes out as one of these two.
const char* kBroken = "X\nY";     // a caption whose "\n" became a line break
const char* kUnbroken = "X\\nY";  // the same caption kept as it stands

QObject* makeComponent(QWidget* host, const Case& c) {
    const QString cls = QString::fromLatin1(c.cls);
    const QString before = QString::fromUtf8(c.before);
    QObject* o;
    if (cls.contains(u"Label"))
        o = new QLabel(before, host);
    else if (cls.contains(u"GroupBox"))
        o = new QGroupBox(before, host);
    else if (cls == u"TMenuItem")
        o = new QAction(before, host);
    else if (cls.contains(u"Button") || cls.contains(u"CheckBox"))
        o = new QPushButton(before, host);
    else {
        // Panels, track bars, combo boxes, memos and similar classes get no text widget here, so
        // their caption before the walk is kept in a dynamic "caption" property.
        o = new QWidget(host);
        o->setProperty("caption", before);
    }
    o->setObjectName(QString::fromLatin1(c.name));
    return o;
}

// The section header comes first, then extra as given, then two lines per case: "btnA" yields
// btnA.Caption=X\nY, with the backslash kept as its own character, and btnA.Hint=H.
QByteArray fileFor(const std::vector<Case>& cases, const QByteArray& extra = {}) {
    QByteArray text = "[T]\n" + extra;
    for (const Case& c : cases) {
        const QByteArray name(c.name);
        // Names ending in Miss get no keys, so their cases show the table's defaults.
        if (name.endsWith("Miss")) continue;
        text += name + ".Caption=X\\nY\n" + name + ".Hint=H\n";
    }
    return text;
}

// Components are pushed in case order, so components[i] is checked against cases[i]; the walk runs
// once, on section T.
void checkMember(const char* what, const TTextMember& member, const std::vector<Case>& cases,
                 const QByteArray& extra = {}, QWidget* formOut = nullptr) {
    EnsureApplication();
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/l.ini");
    TAppFolders::WriteFile(path, fileFor(cases, extra));
    IniFile file(path);
    QWidget host;
    std::vector<TComponent> components;
    for (const Case& c : cases)
        components.push_back({makeComponent(&host, c), QString::fromLatin1(c.cls)});
    ApplyFormTexts(member, &host, components, &file, QStringLiteral("T"));
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string where = std::string(what) + " " + cases[i].cls + " " + cases[i].name;
        EXPECT_EQ(ComponentCaption(components[i].Object), QString::fromUtf8(cases[i].caption))
            << where;
        EXPECT_EQ(ComponentHint(components[i].Object), QString::fromUtf8(cases[i].hint)) << where;
    }
    // The walk may set the host's title, and the host is destroyed when this function returns, so
    // its title is copied to formOut for the caller to check.
    if (formOut) formOut->setWindowTitle(host.windowTitle());
}

// In this table, buttons and TsCheckBox keep the escape as written and get hint H, TLabel gets a
// real line break and no hint, and TsButton and TsLabel are not touched. Missing keys give
// "<class> Caption" and "<class> Hint".
TEST(FormTexts, BinEditorTable) {
    checkMember("bin editor", BinEditorTexts(),
                {{"TButton", "btnA", "old", kUnbroken, "H"},
                 {"TButton", "btnEmpty", "", "", ""},  // a button without caption is left alone
                 {"TButton", "btnMiss", "old", "TButton Caption", "TButton Hint"},
                 {"TLabel", "lblA", "old", kBroken, ""},
                 {"TLabel", "lblStartTime1", "old", kBroken, ""},  // no name rule here
                 {"TLabel", "lblMiss", "old", "TLabel Caption", ""},
                 {"TGroupBox", "gbMiss", "old", "TGroupBox Caption", ""},
                 {"TsCheckBox", "scbA", "old", kUnbroken, "H"},
                 {"TsCheckBox", "scbMiss", "old", "TsCheckBox Caption", "TsCheckBox Hint"},
                 {"TsButton", "sbtnA", "old", "old", ""},
                 {"TsLabel", "slbA", "old", "old", ""}});
}

// This table differs from the bin editor's. TsButton is translated, lblStartTime1 and lblRemain2
// keep their text, and TsCheckBox keeps its caption but takes the hint. Two menu items get fixed
// captions over the file's, and TsButtonEx is not handled as TsButton, so classes are matched by
// their whole name.
TEST(FormTexts, BinPageTableAndTail) {
    checkMember("binning page", BinPageTexts(),
                {{"TButton", "btnA", "old", kUnbroken, "H"},
                 {"TsButton", "sbtnA", "old", kUnbroken, "H"},
                 {"TsButton", "sbtnMiss", "old", "TsButton", "TsButton"},
                 {"TLabel", "lblA", "old", kBroken, ""},
                 {"TLabel", "lblStartTime1", "old", "old", ""},
                 {"TLabel", "lblRemain2", "old", "old", ""},
                 {"TsLabel", "slbA", "old", "old", ""},
                 {"TGroupBox", "gbA", "old", kUnbroken, ""},
                 {"TsGroupBox", "sgbMiss", "old", "TsGroupBox", ""},
                 {"TsCheckBox", "scbA", "old", "old", "H"},
                 {"TsComboBox", "scbxMiss", "", "", "TsComboBox Caption"},
                 {"TsSpeedButton", "ssbA", "old", kBroken, "H"},
                 {"TsRadioButton", "srbFIT1", "old", "old", "H"},
                 {"TsRadioButton", "srbABS1", "old", "old", "H"},
                 {"TsRadioButton", "srbA", "old", kUnbroken, "H"},
                 {"TMenuItem", "miA", "old", kUnbroken, "H"},
                 {"TMenuItem", "miBinLoadBin", "old", "BIN File", "H"},
                 {"TMenuItem", "miBinLoadMK", "old", "KX-2760 File", "H"},
                 {"TsTrackBar", "stbMiss", "", "", "TsTrackBar"},
                 {"TsTimePicker", "stpA", "", "", "H"},
                 {"TsPanel", "spLogV1", "", "", "H"},
                 {"TsPanel", "sPanel2", "", "", ""},
                 {"TsMemo", "smMiss", "", "", "TsMemo"},
                 {"TsButtonEx", "sbtnDerived", "old", "old", ""}});
}

// TsLabel is translated here, yet sFea1, sVal8 and slName1 keep their text; lblTotal1 is kept too,
// and TsGroupBox is left alone.
TEST(FormTexts, CheckerPageTable) {
    checkMember("checker page", CheckerPageTexts(),
                {{"TsButton", "sbtnA", "old", kUnbroken, "H"},
                 {"TLabel", "lblA", "old", kBroken, ""},
                 {"TLabel", "lblTotal1", "old", "old", ""},
                 {"TsLabel", "slbA", "old", kUnbroken, ""},
                 {"TsLabel", "slbMiss", "old", "TsLabel", ""},
                 {"TsLabel", "slbEmpty", "", "", ""},
                 {"TsLabel", "sFea1", "old", "old", ""},
                 {"TsLabel", "sVal8", "old", "old", ""},
                 {"TsLabel", "slName1", "old", "old", ""},
                 {"TsGroupBox", "sgbA", "old", "old", ""},
                 {"TsSpeedButton", "ssbA", "old", kBroken, "H"},
                 {"TMenuItem", "miMiss", "old", "TMenuItem", "TMenuItem"},
                 {"TsRadioButton", "srbFIT2", "old", "old", "H"},
                 {"TsPanel", "spLogV2", "", "", "H"},
                 {"TsTrackBar", "stbA", "", "", ""},
                 {"TsButtonEx", "sbtnDerived", "old", "old", ""}});
}

// Only TsLabel components whose name begins with upper-case QRL change, and here even an empty one
// is filled; qrlLower, a plain TLabel named QRLPlain and the OK button keep their text.
TEST(FormTexts, ReportInfoTranslatesOnlyItsQrlLabels) {
    checkMember("report information", ReportInfoTexts(),
                {{"TsLabel", "QRLUser", "User name", kUnbroken, ""},
                 {"TsLabel", "QRLMemoMiss", "memo", "TsLabel", ""},
                 {"TsLabel", "QRLEmpty", "", kUnbroken, ""},
                 {"TsLabel", "qrlLower", "old", "old", ""},
                 {"TsLabel", "slbA", "old", "old", ""},
                 {"TLabel", "QRLPlain", "old", "old", ""},
                 {"TsButton", "sButton1", "OK", "OK", ""}});
}

// The extra lines supply btnSetting.Caption, which becomes the form's title, and sTBVolume.Hint.
// sButton1 ends as OK although the file gives it a caption, and slideVoice ends as Volume instead
// of its own Caption value.
TEST(FormTexts, SettingsDialogTableAndTail) {
    EnsureApplication();
    QWidget form;
    checkMember("settings", SettingsDialogTexts(),
                {{"TsButton", "sbtnENG", "Englsih", kUnbroken, "H"},
                 {"TsButton", "sButton1", "old", "OK", "H"},  // the tail wins over the file
                 {"TsLabel", "slbeepok", "Pass", "Pass", ""},
                 {"TsLabel", "slbeepng", "Fail", "Fail", ""},
                 {"TsLabel", "enlabSyncMode", "Sync Mode", kUnbroken, ""},
                 {"TsLabel", "slbEmpty", "", "", ""},
                 {"TsGroupBox", "slideVoice", "old", "Volume", ""},
                 {"TGroupBox", "sltimesMiss", "old", "TGroupBox", ""},
                 {"TRadioButton", "rbFastMode", "old", kUnbroken, "H"},
                 {"TRadioButton", "rbSyncModeFastMiss", "old", "TRadioButton", "TRadioButton"},
                 {"TsRadioButton", "srbA", "old", kUnbroken, ""},
                 {"TsCheckBox", "scbA", "old", "old", ""},
                 {"TLabel", "lblA", "old", "old", ""}},
                "sTBVolume.Hint=Volume\nbtnSetting.Caption=Setting\n", &form);
    EXPECT_EQ(form.windowTitle(), "Setting");
}

// Switches: the settings dialog's take the fixed "slideVoice" keys, the
// binning page's their own; a missing key gives "TsSlider Off"/"On" and the
// class name as hint, and the switch keeps its position without a signal.
TEST(FormTexts, SwitchTextsAndDefaultsOfAMissingSection) {
    EnsureApplication();
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/l.ini");
    TAppFolders::WriteFile(path,
                           "[T]\nslideVoice.SliderCaptionOff=Aus\nslideVoice.SliderCaptionOn=An\n"
                           "slideVoice.Hint=Ton\nsSlider9.SliderCaptionOn=Ein\n"
                           "btnSetting.Caption=Setting\n");
    IniFile file(path);
    QWidget host;
    auto* sw = new QPushButton(&host);
    // The file holds only SliderCaptionOn for sSlider9, so under a table that reads the switch's
    // own name, its Off text and its hint fall back to defaults.
    sw->setObjectName("sSlider9");
    sw->setCheckable(true);
    // The switch is checked before any walk and its toggles are counted, so the test can see that
    // the walk sets no position and emits no signal.
    sw->setChecked(true);
    int toggles = 0;
    QObject::connect(sw, &QPushButton::toggled, [&] { ++toggles; });
    const std::vector<TComponent> components{{sw, QStringLiteral("TsSlider")}};

    // The settings table reads the slideVoice keys whatever the switch is named.
    ApplyFormTexts(SettingsDialogTexts(), &host, components, &file, QStringLiteral("T"));
    EXPECT_EQ(sw->property(kSliderCaptionOff).toString(), "Aus");
    EXPECT_EQ(sw->property(kSliderCaptionOn).toString(), "An");
    EXPECT_EQ(sw->toolTip(), "Ton");
    // The binning page reads keys by the switch's own name: On comes from sSlider9, while Off and
    // the hint are defaults.
    ApplyFormTexts(BinPageTexts(), &host, components, &file, QStringLiteral("T"));
    EXPECT_EQ(sw->property(kSliderCaptionOff).toString(), "TsSlider Off");
    EXPECT_EQ(sw->property(kSliderCaptionOn).toString(), "Ein");
    EXPECT_EQ(sw->toolTip(), "TsSlider");
    EXPECT_TRUE(sw->isChecked());
    EXPECT_EQ(toggles, 0);

    // A language the file has no section for: every text its default.
    ApplyFormTexts(SettingsDialogTexts(), &host, components, &file, QStringLiteral("XYZ"));
    // Section XYZ is absent, so both slider texts and the title, which was Setting after the first
    // call, take their defaults.
    EXPECT_EQ(sw->property(kSliderCaptionOff).toString(), "TsSlider Off");
    EXPECT_EQ(sw->property(kSliderCaptionOn).toString(), "TsSlider On");
    EXPECT_EQ(host.windowTitle(), "TsLabel");

    // No language file object: nothing changes.
    sw->setToolTip("kept");
    // With a null file, the tooltip set just before and the title stay as they are.
    ApplyFormTexts(SettingsDialogTexts(), &host, components, nullptr, QStringLiteral("T"));
    EXPECT_EQ(sw->toolTip(), "kept");
    EXPECT_EQ(host.windowTitle(), "TsLabel");
}

// The routine holds nothing between calls: "ENG" then "JPN" leaves exactly
// the "JPN" texts (defaults where "JPN" has no key). A label that one
// language empties stays empty afterwards.
TEST(FormTexts, SecondLanguageReplacesEveryTextOfTheFirst) {
    EnsureApplication();
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/l.ini");
    TAppFolders::WriteFile(
        path,
        "[ENG]\nsbtnENG.Caption=English\nsbtnENG.Hint=Use English\nrbFastMode.Caption=Fast\n"
        "enlabFreqSet.Caption=\n"
        "[JPN]\nsbtnENG.Caption=英語\nenlabFreqSet.Caption=周波数\n");
    IniFile file(path);
    QWidget host;
    auto* button = new QPushButton("Englsih", &host);
    button->setObjectName("sbtnENG");
    auto* radio = new QPushButton("Fast Mode", &host);
    radio->setObjectName("rbFastMode");
    auto* label = new QLabel("Frequency", &host);
    label->setObjectName("enlabFreqSet");
    const std::vector<TComponent> components{
        {button, "TsButton"}, {radio, "TRadioButton"}, {label, "TsLabel"}};
    ApplyFormTexts(SettingsDialogTexts(), &host, components, &file, "ENG");
    EXPECT_EQ(button->text(), "English");
    EXPECT_EQ(label->text(), "");
    ApplyFormTexts(SettingsDialogTexts(), &host, components, &file, "JPN");
    EXPECT_EQ(button->text(), QString::fromUtf8("英語"));
    // The ENG hint does not carry over: JPN has no hint key, so the class-name default comes back.
    EXPECT_EQ(button->toolTip(), "TsButton");
    EXPECT_EQ(radio->text(), "TRadioButton");
    EXPECT_EQ(label->text(), "");  // empty labels are not translated
}

}  // namespace

namespace {

// The shipped language file gives every translated text of the settings and
// report-information dialogs and the column setup's captions in every
// language: no control shows a default text.
TEST(FormTexts, ShippedLanguageFileCoversTheDialogsInEveryLanguage) {
    TAppFolders folders;
    const IniFile shipped(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    TAppSettings settings;
    settings.Language = QStringLiteral("ENG");
    // One dialog serves every language in turn, so each ApplyLanguage has to replace every text
    // the previous language set.
    TfmSet setDialog(nullptr, &shipped, &settings);
    TfmReportInfomation infoDialog;
    TQRItemInfo info;
    info.LangIni = &shipped;
    for (const QString& code : LanguageCodes()) {
        setDialog.ApplyLanguage(code);
        info.LangCode = code;
        infoDialog.BindInfo(&info);
        for (const auto* components : {&setDialog.Components(), &infoDialog.Components()}) {
            for (const TComponent& c : *components) {
                const std::string where =
                    code.toStdString() + " " + c.Object->objectName().toStdString();
                // Defaults start with the class name or with TsSlider, so either prefix means a
                // key is missing for this language.
                EXPECT_FALSE(ComponentCaption(c.Object).startsWith(c.ClassName)) << where;
                EXPECT_FALSE(ComponentHint(c.Object).startsWith(c.ClassName)) << where;
                EXPECT_FALSE(ComponentCaption(c.Object).startsWith(u"TsSlider")) << where;
                EXPECT_FALSE(
                    c.Object->property(kSliderCaptionOn).toString().startsWith(u"TsSlider"))
                    << where;
            }
        }
        // TsLabel is the title shown when the title key is missing.
        EXPECT_NE(setDialog.windowTitle(), "TsLabel") << code.toStdString();
        for (int kind : {1, 2, 3, 4, 8}) {
            // The caption key of each column kind must be present in every language section.
            const QString key = FindColumnKind(kind)->CaptionKey;
            EXPECT_TRUE(shipped.valueExists(code, key))
                << code.toStdString() << " " << key.toStdString();
        }
    }
}

}  // namespace

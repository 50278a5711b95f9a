/*
 * Tests the program's language handling. TSpLang takes the code from LANG in the settings file's
 * GLOBAL_INFO section and looks messages up in that code's section of the language file, or falls
 * back to built-in English texts or a fixed placeholder. ApplyLanguageRules sets the captions and
 * hints of registered components according to their class name. The main window joins these: it
 * translates its pages in a set order, then its controls, Qt's own texts, the device tree and the
 * dialogs' messages. Each test makes its own TAppFolders, which writes the files the code reads
 * and records shown message boxes in boxes.Shown.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <random>

#include "app/dialogs.h"
#include "app/fake_pages.h"
#include "app/settings/ini_file.h"
#include "app/settings/qt_translations.h"
#include "app/settings/sp_lang.h"
#include "app/window/device_tree.h"
#include "app/window/language_texts.h"
#include "app/window/main_window.h"
#include "support/gui_fixture.h"

namespace {

// The text any look-up gives for a key that the current section lacks; tests compare against it
// rather than against an empty string.
const QString kMissing = QStringLiteral("Put Right Message Here");

// Messages come back exactly as stored: the "\n" escape in M_BREAK stays two characters, unlike
// control captions, where some classes turn it into a line break.
TEST(SpLang, MessagesFollowTheSettingAndFallBack) {
    TAppFolders folders;
    folders.WriteLanguage(
        "[ENG]\nM_A=english A\nM_BREAK=one\\ntwo\n[DEU]\nM_B=deutsch B\n[JPN]\nM_A=日本語 A\n");
    {
        TSpLang lang;  // no settings file: "ENG"
        EXPECT_EQ(lang.LanguageCode(), "ENG");
        EXPECT_EQ(lang.GetMessage("M_A"), "english A");
        EXPECT_EQ(lang.GetMessage("M_BREAK"), "one\\ntwo");  // unchanged
        QString out;
        // The optional out argument receives the same placeholder that is returned.
        EXPECT_EQ(lang.GetMessage("M_NONE", &out), kMissing);
        EXPECT_EQ(out, kMissing);
    }
    // Each TSpLang reads the settings when it is constructed, so rewriting the file between the
    // blocks changes the code that the next instance starts with.
    folders.WriteSettings("[GLOBAL_INFO]\nLANG=DEU\n");
    {
        TSpLang lang;
        EXPECT_EQ(lang.LanguageCode(), "DEU");
        EXPECT_EQ(lang.GetMessage("M_B"), "deutsch B");
        // There is no fallback to the ENG section when the language file exists; a key missing
        // from DEU gives the placeholder.
        EXPECT_EQ(lang.GetMessage("M_A"), kMissing);  // in "ENG" only
        // Switching the code on an existing instance moves its later look-ups to the JPN section.
        lang.SetLanguageCode("JPN");
        EXPECT_EQ(lang.GetMessage("M_A"), QString::fromUtf8("日本語 A"));
    }
    // A GLOBAL_INFO section without a LANG key also gives ENG.
    folders.WriteSettings("[GLOBAL_INFO]\nOTHER=1\n");
    EXPECT_EQ(TSpLang().LanguageCode(), "ENG");
    folders.WriteSettings("[GLOBAL_INFO]\nLANG=XYZ\n");  // unknown code: "ENG", logged
    EXPECT_EQ(TSpLang().GetMessage("M_A"), "english A");
    // A missing or unknown code never reaches the message boxes in any of these cases.
    EXPECT_TRUE(folders.boxes.Shown.isEmpty());
}

// A settings file that cannot be read is reported through the function the
// main window hands in; without one nothing is shown.
TEST(SpLang, UnreadableSettingsAreShownThroughTheHandedFunction) {
    TAppFolders folders;
    // A directory at the settings file's path makes the file unreadable without touching
    // permissions.
    ASSERT_TRUE(QDir().mkpath(folders.SettingsPath()));  // a folder in place of the file
    QStringList shown;
    // The handed function is called exactly once, during construction, with the report.
    TSpLang lang([&](const QString& text) { shown << text; });
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(lang.LanguageCode(), "ENG");
    // With no function handed in, the same unreadable file produces nothing in the boxes.
    TSpLang quiet;
    EXPECT_TRUE(folders.boxes.Shown.isEmpty());
}

// No language file is written here, so keys with a built-in English text give that text, and all
// other keys give the placeholder.
TEST(SpLang, MissingLanguageFileGivesTheBuiltInEnglishTexts) {
    TAppFolders folders;
    TSpLang lang;
    EXPECT_EQ(lang.GetMessage("M_A"), kMissing);
    EXPECT_EQ(lang.GetMessage("M_DEV_CONNECT_FIRST"), "Please connect an instrument first.");
    // With a null file, LanguageMessage uses the built-in English for any code, so "DEU" still
    // gives "Warning".
    EXPECT_EQ(LanguageMessage(nullptr, "M_A", "ENG"), kMissing);
    EXPECT_EQ(LanguageMessage(nullptr, "M_WARNING", "DEU"), "Warning");
    EXPECT_TRUE(folders.boxes.Shown.isEmpty());  // the main window tells the user
}

// The built-in English texts are those of the shipped language file.
TEST(SpLang, BuiltInEnglishTextsAreTheShippedOnes) {
    // The shipped file is read from the source tree, so the built-in table is compared with it key
    // by key.
    IniFile shipped(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    ASSERT_FALSE(BuiltInEnglishKeys().isEmpty());
    for (const QString& key : BuiltInEnglishKeys())
        EXPECT_EQ(BuiltInEnglishMessage(key), shipped.readString("ENG", key, "<missing>"))
            << key.toStdString();
    // An unknown key gives a null QString, not an empty one, so callers can tell a missing text
    // from an empty one.
    EXPECT_TRUE(BuiltInEnglishMessage("M_NO_SUCH_KEY").isNull());
}

// Without the language file every message still reads as text: each key of
// the shipped English section is built in.
TEST(SpLang, EveryShippedEnglishMessageIsBuiltIn) {
    // The file is scanned as raw lines so that every M_ key of the ENG section counts, whatever
    // IniFile makes of the file.
    QFile file(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList builtIn = BuiltInEnglishKeys();
    bool english = false;
    int keys = 0;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Each header line resets the flag, so only the lines between "[ENG]" and the next header
        // are checked.
        if (line.startsWith(u'[')) english = line == QLatin1String("[ENG]");
        // Only message keys must be built in; component captions and hints are not checked here.
        if (!english || !line.startsWith(QLatin1String("M_"))) continue;
        const QString key = line.section(u'=', 0, 0).trimmed();
        ++keys;
        EXPECT_TRUE(builtIn.contains(key)) << key.toStdString();
    }
    // Without this check the loop would pass when the file has no ENG section or no message keys
    // at all.
    EXPECT_GT(keys, 0);
}

// Every text of the shipped file that a language section holds in English
// is a name, symbol or unit that stays as it is, or a word that the
// language spells the same; a new English copy in a translated section
// fails here until it is translated or listed.
TEST(SpLang, ShippedSectionsHoldNoEnglishCopies) {
    const QString path = QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini");
    IniFile shipped(path);
    // Key, and the sections where its English text stays (empty: all).
    const std::pair<const char*, QStringList> allowed[] = {
        // Language names, shown in their own language everywhere.
        {"sbtnENG.Caption", {}},
        {"sbtnCHT.Caption", {}},
        {"sbtnJPN.Caption", {}},
        {"sbtnDEU.Caption", {}},
        {"sbtnITA.Caption", {}},
        {"sbtnESP.Caption", {}},
        {"sbtnRUS.Caption", {}},
        {"sbtnFRA.Caption", {}},
        {"sbtnENG.Hint", {}},
        {"sbtnCHT.Hint", {}},
        {"sbtnJPN.Hint", {}},
        {"sbtnDEU.Hint", {}},
        {"sbtnITA.Hint", {}},
        {"sbtnESP.Hint", {}},
        {"sbtnRUS.Hint", {}},
        {"sbtnFRA.Hint", {}},
        // Menu entries the binning page sets to these texts after each translation.
        {"miBinLoadBin.Caption", {}},
        {"miBinLoadMK.Caption", {}},
        // Diagram names, coordinate symbols, units, chart mode symbols.
        {"srbCIE1931.Caption", {}},
        {"srbCIE1976.Caption", {}},
        {"lbX1.Caption", {}},
        {"lbY1.Caption", {}},
        {"lbX2.Caption", {}},
        {"lbY2.Caption", {}},
        {"lbX3.Caption", {}},
        {"lbY3.Caption", {}},
        {"lbX4.Caption", {}},
        {"lbY4.Caption", {}},
        {"lbElpsX.Caption", {}},
        {"lbElpsY.Caption", {}},
        {"lbElpsA.Caption", {}},
        {"lbElpsB.Caption", {}},
        {"cbMircomolchk.Caption", {}},
        {"ssbREL.Caption", {}},
        {"ssbFIT.Caption", {}},
        {"ssbABS.Caption", {}},
        {"sslBinElps.SliderCaptionOn", {}},
        // Words these languages spell as English does.
        {"GroupBox2.Caption", {"DEU", "FRA"}},
        {"M_INFORMATION", {"DEU", "FRA"}},
        {"QRLInf.Caption", {"DEU"}},
        {"M_CONFIRMATION", {"FRA"}},
        {"sslBinElps.SliderCaptionOff", {"DEU", "FRA"}},
        {"gbBinEdt.Caption", {"DEU", "ITA", "ESP"}},
        {"lbElpsName.Caption", {"DEU"}},
        {"slbMin.Caption", {"DEU", "ITA", "FRA"}},
        {"slbMax.Caption", {"DEU", "ITA", "FRA"}},
        {"sltYMin.Caption", {"DEU", "ITA", "FRA"}},
        {"sltYMax.Caption", {"DEU", "ITA", "FRA"}},
        {"sgbTransmition.Caption", {"DEU", "FRA"}},
        {"slideVoice.SliderCaptionOff", {"ITA"}},
        {"slideVoice.SliderCaptionOn", {"ITA"}},
        {"sSliderShowPeak.SliderCaptionOff", {"ITA"}},
        {"sSliderShowPeak.SliderCaptionOn", {"ITA"}},
        {"lbBinEdtPt1.Caption", {"FRA"}},
        {"lbBinEdtPt2.Caption", {"FRA"}},
        {"lbBinEdtPt3.Caption", {"FRA"}},
        {"lbBinEdtPt4.Caption", {"FRA"}},
        {"lbElpsAngle.Caption", {"FRA"}},
        {"QRLDate.Caption", {"FRA"}},
        {"tbtnInspection.Caption", {"FRA"}},
    };
    // A listed key with an empty code list is allowed in every language; a key that is not listed
    // is never allowed.
    auto allowedIn = [&](const QString& key, const QString& code) {
        for (const auto& [k, codes] : allowed)
            if (key == QLatin1String(k)) return codes.isEmpty() || codes.contains(code);
        return false;
    };
    // The keys of section "ENG", in file order.
    QStringList englishKeys;
    bool inEnglish = false;
    // Keys are collected from the raw text in file order; lines starting with ';' are comments and
    // are skipped.
    for (const QString& line : QString::fromUtf8(TAppFolders::ReadFile(path)).split(u'\n')) {
        const QString t = line.trimmed();
        if (t.startsWith(u'['))
            inEnglish = t == QLatin1String("[ENG]");
        else if (inEnglish && t.contains(u'=') && !t.startsWith(u';'))
            englishKeys << t.left(t.indexOf(u'=')).trimmed();
    }
    // The lower bound catches a parse that found almost nothing, which would let the loop below
    // pass trivially.
    ASSERT_GT(englishKeys.size(), 300);
    // ENG is the reference section, so it is not compared with itself.
    for (const QString& code : LanguageCodes()) {
        if (code == QLatin1String("ENG")) continue;
        for (const QString& key : englishKeys) {
            const QString english = shipped.readString("ENG", key, QString());
            if (english.isEmpty()) continue;  // nothing to translate
            // Only exact equality counts as a copy. A key missing from the section reads as an
            // empty QString, which never equals a non-empty English text, so missing keys are not
            // reported here.
            if (shipped.readString(code, key, QString()) == english) {
                EXPECT_TRUE(allowedIn(key, code))
                    << code.toStdString() << " " << key.toStdString() << " is English: \""
                    << english.toStdString() << "\"";
            }
        }
    }
}

// One component of each rule, with its name, class and the texts expected
// after applying section "T" of the fixture.
TEST(LanguageRules, EachClassTakesItsKeysAndFallsBackToItsClassName) {
    // The widgets built below need an application object, so it is set up before any of them.
    EnsureApplication();
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/l.ini");
    // The keys marked "must not be used" belong to controls the rules skip by name; their controls
    // are expected to keep the text "keep".
    TAppFolders::WriteFile(path,
                           "[T]\n"
                           "gb.Caption=Group\n"
                           "sgb.Caption=Skinned group\n"
                           "cb.Hint=Combo hint\n"
                           "sb.Caption=Speed\\nbutton\n"
                           "sb.Hint=Speed hint\n"
                           "ssb_next.Caption=must not be used\n"
                           "scb.Hint=Skinned check hint\n"
                           "S1.Caption=Shared check caption\n"
                           "CheckBox7.Caption=must not be used\n"
                           "btn.Caption=Button\n"
                           "btn.Hint=Button hint\n"
                           "lbl.Caption=two\\nlines\n"
                           "lblStartTime1.Caption=must not be used\n"
                           "slb.Caption=skinned\\nlabel\n"
                           "slbEmpty.Caption=must not be used\n"
                           "slValue1.Caption=must not be used\n"
                           "srbFIT1.Caption=must not be used\n"
                           "srbFIT1.Hint=fit hint\n"
                           "srbOther.Caption=Radio\n"
                           "spLogV1.Hint=panel hint\n"
                           "sPanelX.Hint=must not be used\n"
                           "slideVoice.SliderCaptionOn=An\n");
    IniFile languageFile(path);
    QWidget host;
    std::vector<TComponent> components;
    // Registers a widget under an object name and a class-name string. The rules go by that
    // string, not by the Qt type, so a QPushButton can be handled as a TsRadioButton.
    auto add = [&](QWidget* w, const char* name, const char* cls) {
        w->setObjectName(QString::fromLatin1(name));
        components.push_back({w, QString::fromLatin1(cls)});
        return w;
    };
    auto* gb = static_cast<QGroupBox*>(add(new QGroupBox("old", &host), "gb", "TGroupBox"));
    auto* sgb = static_cast<QGroupBox*>(add(new QGroupBox("old", &host), "sgb", "TsGroupBox"));
    auto* gbMissing =
        static_cast<QGroupBox*>(add(new QGroupBox("old", &host), "gbMissing", "TGroupBox"));
    // A TsComboBox takes only a hint; with no key its tooltip becomes the class name followed by "
    // Caption" (see cbMissing).
    auto* cb = add(new QWidget(&host), "cb", "TsComboBox");
    auto* cbMissing = add(new QWidget(&host), "cbMissing", "TsComboBox");
    auto* sb = static_cast<QToolButton*>(add(new QToolButton(&host), "sb", "TsSpeedButton"));
    // The "ssb_" prefix is skipped even though a key exists for it, so the preset text stays.
    auto* ssb = static_cast<QToolButton*>(add(new QToolButton(&host), "ssb_next", "TsSpeedButton"));
    ssb->setText("keep");
    auto* scb = add(new QCheckBox(&host), "scb", "TsCheckBox");
    // MultiCheck has no key of its own; it takes the shared "S1.Caption".
    auto* check =
        static_cast<QCheckBox*>(add(new QCheckBox("old", &host), "MultiCheck", "TCheckBox"));
    auto* check7 =
        static_cast<QCheckBox*>(add(new QCheckBox("keep", &host), "CheckBox7", "TCheckBox"));
    auto* btn = static_cast<QPushButton*>(add(new QPushButton("old", &host), "btn", "TButton"));
    auto* sbtnMissing =
        static_cast<QPushButton*>(add(new QPushButton("old", &host), "sbtnMissing", "TsButton"));
    auto* lbl = static_cast<QLabel*>(add(new QLabel("old", &host), "lbl", "TLabel"));
    auto* lblStart =
        static_cast<QLabel*>(add(new QLabel("keep", &host), "lblStartTime1", "TLabel"));
    auto* slb = static_cast<QLabel*>(add(new QLabel("old", &host), "slb", "TsLabel"));
    // An empty TsLabel stays empty even though the file has a caption for it.
    auto* slbEmpty = static_cast<QLabel*>(add(new QLabel("", &host), "slbEmpty", "TsLabel"));
    auto* slValue = static_cast<QLabel*>(add(new QLabel("keep", &host), "slValue1", "TsLabel"));
    auto* slbMissing = static_cast<QLabel*>(add(new QLabel("old", &host), "slbMissing", "TsLabel"));
    // For srbFIT1 only the hint is applied; the caption keeps its text.
    auto* srbFit =
        static_cast<QPushButton*>(add(new QPushButton("keep", &host), "srbFIT1", "TsRadioButton"));
    auto* srb =
        static_cast<QPushButton*>(add(new QPushButton("old", &host), "srbOther", "TsRadioButton"));
    auto* track = add(new QWidget(&host), "tb", "TsTrackBar");
    // A TsPanel takes a hint only for names like spLogV1; sPanelX keeps the tooltip set below.
    auto* panelLog = add(new QWidget(&host), "spLogV1", "TsPanel");
    auto* panelOther = add(new QWidget(&host), "sPanelX", "TsPanel");
    panelOther->setToolTip("keep");
    auto* memo = add(new QWidget(&host), "memo", "TsMemo");
    // A TsSlider takes its two captions as properties. The missing Off caption falls back to the
    // class name plus " Off".
    auto* slider = add(new QWidget(&host), "slideVoice", "TsSlider");
    // TImage has no rule, so its text is left alone.
    auto* other = static_cast<QPushButton*>(add(new QPushButton("keep", &host), "img", "TImage"));

    // Applies the "T" section of the fixture file to every registered component in one pass.
    ApplyLanguageRules(components, &languageFile, "T");

    EXPECT_EQ(gb->title(), "Group");
    EXPECT_EQ(sgb->title(), "Skinned group");
    // A control whose key is missing shows its class name, not its old text.
    EXPECT_EQ(gbMissing->title(), "TGroupBox");
    EXPECT_EQ(cb->toolTip(), "Combo hint");
    EXPECT_EQ(cbMissing->toolTip(), "TsComboBox Caption");
    EXPECT_EQ(sb->text(), "Speed\nbutton");
    EXPECT_EQ(sb->toolTip(), "Speed hint");
    EXPECT_EQ(ssb->text(), "keep");
    EXPECT_EQ(scb->toolTip(), "Skinned check hint");
    EXPECT_EQ(check->text(), "Shared check caption");
    EXPECT_EQ(check7->text(), "keep");
    EXPECT_EQ(btn->text(), "Button");
    EXPECT_EQ(btn->toolTip(), "Button hint");
    EXPECT_EQ(sbtnMissing->text(), "TsButton");
    EXPECT_EQ(sbtnMissing->toolTip(), "TsButton");
    EXPECT_EQ(lbl->text(), "two\nlines");
    EXPECT_EQ(lblStart->text(), "keep");
    EXPECT_EQ(slb->text(), "skinned\\nlabel");  // no line break on this class
    EXPECT_EQ(slbEmpty->text(), "");
    EXPECT_EQ(slValue->text(), "keep");
    EXPECT_EQ(slbMissing->text(), "TsLabel");
    EXPECT_EQ(srbFit->text(), "keep");
    EXPECT_EQ(srbFit->toolTip(), "fit hint");
    EXPECT_EQ(srb->text(), "Radio");
    EXPECT_EQ(srb->toolTip(), "TsRadioButton");
    EXPECT_EQ(track->toolTip(), "TsTrackBar");
    EXPECT_EQ(panelLog->toolTip(), "panel hint");
    EXPECT_EQ(panelOther->toolTip(), "keep");
    EXPECT_EQ(memo->toolTip(), "TsMemo");
    EXPECT_EQ(slider->property(kSliderCaptionOn).toString(), "An");
    EXPECT_EQ(slider->property(kSliderCaptionOff).toString(), "TsSlider Off");
    EXPECT_EQ(slider->toolTip(), "TsSlider");
    EXPECT_EQ(other->text(), "keep");

    // No language file: every control keeps the text it has.
    btn->setText("Connect");
    btn->setToolTip("Connect the instrument");
    // A null file changes nothing, not even to the class-name fallback. This is what separates a
    // missing file from a missing key.
    ApplyLanguageRules(components, nullptr, "T");
    EXPECT_EQ(btn->text(), "Connect");
    EXPECT_EQ(btn->toolTip(), "Connect the instrument");
    EXPECT_EQ(sb->text(), "Speed\nbutton");
    EXPECT_EQ(check->text(), "Shared check caption");
}

class MainWindowLanguage : public ::testing::Test {
protected:
    // Qt's translations belong to the process: the next test starts in English.
    void TearDown() override { InstallQtTranslations(QStringLiteral("ENG")); }
    // Wires the window to the fixture's fake library, pages and dialogs, with SplashMs set to 0.
    TMainWindowSetup setupFor() {
        TMainWindowSetup setup;
        setup.Library = &library;
        setup.Pages = &pages;
        setup.Dialogs = &dialogs;
        setup.Edition = 1;
        setup.SplashMs = 0;
        return setup;
    }
    // FinishPageBuilding is called after construction; the page checks below read the fake pages
    // it creates.
    std::unique_ptr<TForm1> makeWindow() {
        auto form = std::make_unique<TForm1>(setupFor());
        form->FinishPageBuilding();
        return form;
    }
    TAppFolders folders;
    TFakeInstrumentLibrary library;
    TFakePageFactory pages;
    TFakeDialogFactory dialogs;
};

TEST_F(MainWindowLanguage, SwitchingLanguageTranslatesWindowPagesAndMessages) {
    // ENG has no btnConnect key, so under ENG the button shows its class name "TButton". The
    // CheckBox1 entry must not reach any control.
    folders.WriteLanguage(
        "[ENG]\nM_WARNING=Warning\nS1.Caption=select all\n"
        "[DEU]\nbtnConnect.Caption=Verbinden\nM_WARNING=Warnung\nS1.Caption=alle\n"
        "CheckBox1.Caption=must not be used\nsetMatrix.Caption=Matrix\n");
    auto form = makeWindow();
    // The window title does not come from the language file.
    EXPECT_EQ(form->windowTitle(), "Brenvik Lumora");
    EXPECT_EQ(form->btnConnect->text(), "TButton");
    EXPECT_EQ(form->MultiCheck->text(), "select all");

    form->LangCode = "DEU";
    form->ApplyLanguage(form->LangCode);
    EXPECT_EQ(form->btnConnect->text(), "Verbinden");
    EXPECT_EQ(form->MultiCheck->text(), "alle");
    // chkAutoDark and setMatrix keep their English texts under DEU, although the DEU section has a
    // setMatrix entry.
    EXPECT_EQ(form->chkAutoDark->text(), "Auto Dark Calibration");
    EXPECT_EQ(form->setMatrix->text(), "set Matrix");
    EXPECT_FALSE(form->slbURL->text().isEmpty());
    EXPECT_TRUE(form->ssb_pre->text().isEmpty());
    EXPECT_EQ(form->Lang->GetMessage("M_WARNING"), "Warnung");  // the pages' look-up follows
    EXPECT_EQ(form->MessageText("M_WARNING"), "Warnung");
    // GetMessageText takes an explicit code, so it reads ENG while the window is in DEU.
    EXPECT_EQ(form->GetMessageText("M_WARNING", "ENG"), "Warning");
    EXPECT_EQ(form->GetMessageText("M_NO_SUCH_KEY", "DEU"), kMissing);
    EXPECT_EQ(pages.View->LanguageCode, "DEU");
    EXPECT_EQ(pages.Log->LanguageCode, "DEU");
    EXPECT_EQ(pages.Checker->LanguageCode, "DEU");
    // The most recently made report page follows the switch as well.
    EXPECT_EQ(pages.Reports.back()->LanguageCode, "DEU");
    // Pages are translated in this order, before the window's own controls.
    const QStringList& calls = pages.Journal.Calls;
    // The journal also holds calls from construction, so the order is checked from the last log
    // call onward.
    const qsizetype last = calls.lastIndexOf("log.ApplyLanguage");
    ASSERT_GE(last, 0);
    EXPECT_EQ(calls.mid(last, 4), (QStringList{"log.ApplyLanguage", "view.ApplyLanguage",
                                               "checker.ApplyLanguage", "report.ApplyLanguage"}));

    form->LangCode = "ENG";
    form->ApplyLanguage(form->LangCode);
    // Switching back brings back the fallback "TButton", not the German text: texts are re-applied
    // from the file, not restored from earlier values.
    EXPECT_EQ(form->btnConnect->text(), "TButton");
    form->SaveLanguage("DEU");
    // SaveLanguage writes LANG into the settings file; the raw bytes are checked.
    EXPECT_TRUE(TAppFolders::ReadFile(folders.SettingsPath()).contains("LANG=DEU"));
}

// Qt's own texts (box buttons, file dialogs, edit box menus) follow the
// language from Qt's translations; English, and a language whose
// translation file is missing, keep Qt's English without a word.
// The dialogs made without a look-up of their own show the main window's
// messages in its current language, handed in through app/dialogs.h for the
// window's life; without a window there is none (the built-in texts).
TEST_F(MainWindowLanguage, DialogsGetTheWindowsMessagesForItsLife) {
    folders.WriteLanguage("[ENG]\nM_WARNING=Warning\n[DEU]\nM_WARNING=Warnung\n");
    // Before any window exists there is no handed function, and the dialogs use the built-in
    // texts.
    EXPECT_FALSE(DialogMessageText());
    {
        auto form = makeWindow();
        ASSERT_TRUE(DialogMessageText());
        EXPECT_EQ(DialogMessageText()("M_WARNING"), "Warning");
        form->LangCode = "DEU";
        form->ApplyLanguage(form->LangCode);
        // The handed function follows later switches; it does not capture the language in force
        // when the window was made.
        EXPECT_EQ(DialogMessageText()("M_WARNING"), "Warnung");
    }
    // Destroying the window clears the function again.
    EXPECT_FALSE(DialogMessageText());
}

TEST_F(MainWindowLanguage, QtsOwnTextsFollowTheLanguage) {
    // Reads the text under the QPlatformTheme context, which box buttons take their texts from.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    auto form = makeWindow();
    const struct {
        const char* code;
        const char* cancel;
        const char* lookIn;
    } cases[] = {
        {"DEU", "Abbrechen", "Suchen in:"},
        {"JPN", "キャンセル", "アドレス:"},
        {"CHT", "取消", "尋找於："},
        {"ENG", "Cancel", "Look in:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // ApplyLanguage also installs Qt's translations for the code, so the process-wide look-ups
        // change.
        form->ApplyLanguage(QString::fromLatin1(c.code));
        EXPECT_EQ(cancel(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"),
                  QString::fromUtf8(c.lookIn));
    }
    // FRA is checked through the edit box menu: its text differs from Qt's English.
    form->ApplyLanguage("FRA");
    EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Undo"), "&Undo");
    QTemporaryDir empty;
    // A folder without translation files makes the install fail; Qt falls back to English and no
    // box is shown.
    EXPECT_FALSE(InstallQtTranslations("DEU", empty.path()));
    EXPECT_EQ(cancel(), "Cancel");
    EXPECT_TRUE(folders.boxes.Shown.isEmpty());
    // Maps each language code to Qt's locale name; ENG and the unknown code XYZ map to an empty
    // name.
    const std::pair<const char*, const char*> locales[] = {
        {"ENG", ""},   {"CHT", "zh_TW"}, {"JPN", "ja"}, {"DEU", "de"}, {"ITA", "it"},
        {"ESP", "es"}, {"RUS", "ru"},    {"FRA", "fr"}, {"XYZ", ""}};
    for (const auto& [code, locale] : locales)
        EXPECT_EQ(QtLocaleName(QString::fromLatin1(code)), QString::fromLatin1(locale)) << code;
    form->ApplyLanguage("ENG");
}

// Switching the language rebuilds the device tree in the new language as
// the user left it: the same nodes open, the same node selected.
TEST_F(MainWindowLanguage, SwitchingLanguageKeepsTheDeviceTreeOpenAndSelected) {
    folders.WriteLanguage("[ENG]\nM_MODEL=Model\n[DEU]\nM_MODEL=Modell\n");
    auto form = makeWindow();
    // Devices are added after the window exists, and the refresh handler is called directly to
    // build the tree.
    for (const char* serial : {"A1000001", "A1000002", "A1000003"}) library.Add(serial, "RX610T");
    form->TimerDevRefreshTimer();
    QTreeWidget* tree = form->tvDeviceList;
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    tree->topLevelItem(0)->setExpanded(true);
    tree->topLevelItem(2)->setExpanded(true);
    // The second child of the third device is taken to be the model line; the assertion below
    // confirms it.
    QTreeWidgetItem* model = tree->topLevelItem(2)->child(1);
    tree->setCurrentItem(model);
    ASSERT_TRUE(model->text(0).startsWith("Model"));

    form->LangCode = "DEU";
    // The tree is rebuilt in German; its open nodes and selected node are expected to match those
    // before the switch.
    form->ApplyLanguage(form->LangCode);
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());
    EXPECT_TRUE(tree->topLevelItem(2)->isExpanded());
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_TRUE(tree->currentItem()->isSelected());
    EXPECT_EQ(tree->currentItem()->parent(), tree->topLevelItem(2));
    EXPECT_TRUE(tree->currentItem()->text(0).startsWith("Modell"));
    EXPECT_EQ(tree->selectedItems().size(), 1);

    // A selected top node stays selected; nothing selected stays so.
    tree->setCurrentItem(tree->topLevelItem(1));
    form->LangCode = "ENG";
    form->ApplyLanguage(form->LangCode);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1));
    // With a top node selected, the device manager still reports a selected device after the
    // rebuild.
    EXPECT_TRUE(form->DevMgr->SelectedDevice() != nullptr);
    tree->clearSelection();
    tree->setCurrentItem(nullptr);
    // With nothing selected, a rebuild selects nothing.
    form->ApplyLanguage("DEU");
    EXPECT_TRUE(tree->selectedItems().isEmpty());
}

// Without the language file the window keeps its English texts, the
// messages come in English, and one message names the file looked for.
TEST_F(MainWindowLanguage, MissingLanguageFileGivesEnglishTextsAndOneMessageNamingThePath) {
    // No language file is written, so the window starts with its built-in English texts.
    auto form = makeWindow();
    EXPECT_EQ(form->LangCode, "ENG");
    // The texts are captured right after construction, before any switch.
    const struct {
        QString shown;
        const char* english;
    } cases[] = {
        {form->btnConnect->text(), "Connect"},
        {form->btnDisconnect->text(), "Disconnect"},
        {form->btnDark->text(), "Dark Calibration"},
        {form->btnSetting->text(), "Setting"},
        {form->gbDeviceList->title(), "Device List"},
        {form->MultiCheck->text(), "select all device"},
        {form->MessageText("M_WARNING"), "Warning"},
        {form->Lang->GetMessage("M_DEV_CONNECT_FIRST"), "Please connect an instrument first."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, QString::fromLatin1(c.english));
    form->ApplyLanguage("DEU");  // a switch keeps them
    EXPECT_EQ(form->btnConnect->text(), "Connect");
    EXPECT_TRUE(folders.boxes.Shown.isEmpty());  // shown once the window is on the screen
    form->show();
    QApplication::processEvents();
    // The single notice contains the path of the language file that was looked for.
    ASSERT_EQ(folders.boxes.Shown.size(), 1);
    EXPECT_TRUE(folders.boxes.Shown[0].contains(folders.LanguagePath()))
        << folders.boxes.Shown[0].toStdString();
    form->hide();
    // Hiding and showing the window again does not repeat the notice.
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(folders.boxes.Shown.size(), 1);
    EXPECT_TRUE(form->close());
}

// A settings file that cannot be opened (a folder of its name) is reported
// once, in the language file's text or else in English.
TEST_F(MainWindowLanguage, UnopenableSettingsFileIsReportedOnceInWords) {
    const struct {
        QByteArray language;  // empty: no language file
        const char* message;
    } cases[] = {
        {"", "The settings file cannot be opened."},
        {"[ENG]\nM_CAN_OPEN_INI_FILE=cannot open\n", "cannot open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        TAppFolders own;
        // A directory at the settings path makes the file impossible to open.
        ASSERT_TRUE(QDir().mkpath(own.SettingsPath()));
        if (!c.language.isEmpty()) own.WriteLanguage(c.language);
        {
            TForm1 form(setupFor());
            // The report appears during construction, once, in the language file's text when it
            // has one and otherwise in English.
            EXPECT_EQ(own.boxes.Shown, QStringList{QString::fromLatin1(c.message)});
            EXPECT_TRUE(form.close());
        }
        own.boxes.Shown.clear();
        // The pages' holder reports it too through the boxes it is handed.
        TSpLang pagesLanguage([](const QString& text) { MessageBoxes().ShowMessage(text); });
        // The pages' TSpLang gives the same text through the function it is handed.
        EXPECT_EQ(own.boxes.Shown, QStringList{QString::fromLatin1(c.message)});
    }
}

// The shipped language file holds every key that the code looks up, in all
// eight languages, and no control shows a fallback text.
TEST_F(MainWindowLanguage, ShippedLanguageFileCoversEveryKeyInEveryLanguage) {
    // Points the window at the shipped resources so that it reads the real language file.
    qputenv("LUMORA_RESOURCE_DIR", LUMORA_SOURCE_DIR "/resources");
    IniFile shipped(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    EXPECT_TRUE(shipped.malformedLines().isEmpty());
    QStringList keys;
    // Matches quoted message keys such as "M_WARNING" in source text; group 1 is the key without
    // the quotes.
    const QRegularExpression messageKey(QStringLiteral("\"(M_[A-Z0-9_]+)\""));
    // Every folder whose code shows texts: the libraries, the shared
    // drawings and the program itself.
    for (const char* folder : {"/app", "/files", "/bins", "/dialogs", "/reports", "/pages", "/log",
                               "/binning", "/draw", "/program"}) {
        const QString path = QStringLiteral(LUMORA_SOURCE_DIR) + QLatin1String(folder);
        EXPECT_TRUE(QDir(path).exists()) << folder;
        QDirIterator sources(path, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (sources.hasNext()) {
            const QString text = QString::fromUtf8(TAppFolders::ReadFile(sources.next()));
            for (auto it = messageKey.globalMatch(text); it.hasNext();)
                keys << it.next().captured(1);
        }
    }
    keys.removeDuplicates();
    // The lower bound guards against a scan that found almost no sources.
    EXPECT_GE(keys.size(), 8);
    auto form = makeWindow();
    for (const QString& code : LanguageCodes()) {
        EXPECT_TRUE(shipped.sectionExists(code)) << code.toStdString();
        for (const QString& key : keys)
            EXPECT_TRUE(shipped.valueExists(code, key))
                << code.toStdString() << " " << key.toStdString();
        // After each switch, a caption or tooltip that starts with the component's class name is
        // the fallback for a missing key.
        form->ApplyLanguage(code);
        for (const TComponent& c : form->Components()) {
            const std::string where =
                code.toStdString() + " " + c.Object->objectName().toStdString();
            auto* widget = qobject_cast<QWidget*>(c.Object);
            ASSERT_TRUE(widget);
            QString caption;
            if (auto* b = qobject_cast<QAbstractButton*>(c.Object)) caption = b->text();
            if (auto* g = qobject_cast<QGroupBox*>(c.Object)) caption = g->title();
            if (auto* l = qobject_cast<QLabel*>(c.Object)) caption = l->text();
            EXPECT_FALSE(caption.startsWith(c.ClassName)) << where;
            EXPECT_FALSE(widget->toolTip().startsWith(c.ClassName)) << where;
        }
    }
}

// A language file that holds no texts (empty, or random bytes) is taken as
// missing: the English texts, and one notice naming the file.
TEST_F(MainWindowLanguage, EmptyOrRandomLanguageFileGivesEnglishTextsAndOneNotice) {
    // A fixed seed makes the random file the same on every run.
    std::mt19937 random(55);
    QByteArray noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xff);
    noise.replace('[', '(');  // no section header by chance
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {{"empty", QByteArray()}, {"random bytes", noise}, {"blank lines", "\n\n  \n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TAppFolders own;
        own.WriteLanguage(c.content);
        TForm1 form(setupFor());
        EXPECT_EQ(form.btnConnect->text(), "Connect");
        EXPECT_EQ(form.btnDark->text(), "Dark Calibration");
        EXPECT_EQ(form.MessageText("M_WARNING"), "Warning");
        EXPECT_EQ(form.Lang->GetMessage("M_DEV_CONNECT_FIRST"),
                  "Please connect an instrument first.");
        form.show();
        QApplication::processEvents();
        ASSERT_EQ(own.boxes.Shown.size(), 1);
        EXPECT_TRUE(own.boxes.Shown[0].contains(own.LanguagePath()));
        // The notice wording sets this case apart from a missing file, although both name the
        // path.
        EXPECT_TRUE(own.boxes.Shown[0].contains("holds no texts"));
        EXPECT_TRUE(form.close());
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QListWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <memory>

#include "app/settings/ini_file.h"
#include "dialogs/column_settings.h"
#include "dialogs/omlex_bset.h"
#include "support/gui_fixture.h"

namespace {

QStringList rowsOf(const QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
}

// A dialog on temporary folders; messages show as their keys.
class ColumnSetup : public ::testing::Test {
protected:
    ColumnSetup() {
        ResetColumnSetupClicksForTest();
        dialog = std::make_unique<TOmlexBSet>(nullptr, [](const QString& key) { return key; });
    }
    // SetupKind, SetDeviceItems as a page calls them.
    void open(std::uint32_t kind, bool unitFlag = true, const char* model = nullptr) {
        const QByteArray name(model ? model : "");
        dialog->SetupKind(kind);
        dialog->SetDeviceItems(kind, unitFlag, model ? &name : nullptr, false);
    }
    void pickSource(QListWidget* list, const QString& name) {
        const auto found = list->findItems(QStringLiteral("  ") + name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        list->setCurrentItem(found[0]);
        if (list == dialog->slbBS) dialog->slbBSClick();
        if (list == dialog->slbPPFD) dialog->slbPPFDClick();
        if (list == dialog->slbHCL) dialog->slbHCLClick();
    }
    void pickChosen(int row) {
        dialog->slbBasic->setCurrentRow(row);
        dialog->slbBasicClick();
    }
    QString settings() const {
        return QString::fromUtf8(TAppFolders::ReadFile(folders.SettingsPath()));
    }
    // Runs the modal loop; `action` ends it.
    int runModal(std::function<void()> action) {
        QTimer::singleShot(0, dialog.get(), std::move(action));
        return dialog->ShowModal();
    }

    TAppFolders folders;
    std::unique_ptr<TOmlexBSet> dialog;
};

// Every quantity name of the three-column Basic list shows whole in its
// column ("LambdaPV" and "LambdaD" were cut to "Lambd..."), with the item's
// text margins to spare.
TEST_F(ColumnSetup, BasicNamesFitTheirColumns) {
    open(1);
    dialog->show();
    QApplication::processEvents();
    const QFontMetrics metrics(dialog->slbBS->font());
    ASSERT_GT(dialog->slbBS->count(), 40);
    for (int i = 0; i < dialog->slbBS->count(); ++i) {
        const QListWidgetItem* item = dialog->slbBS->item(i);
        EXPECT_LE(metrics.horizontalAdvance(item->text()) + 8,
                  dialog->slbBS->visualItemRect(item).width())
            << item->text().toStdString();
    }
}

TEST_F(ColumnSetup, FreshFileShowsDefaultsAndCommitWritesThemThroughTheModalRun) {
    open(1);
    EXPECT_EQ(dialog->windowTitle(), "BASIC_SETUP");
    EXPECT_EQ(rowsOf(dialog->slbBasic),
              (QStringList{" 1. CCT", " 2. x", " 3. y", " 4. LambdaD", " 5. LambdaP"}));
    EXPECT_EQ(dialog->slbBasic->currentRow(), 0);
    EXPECT_EQ(runModal([this] { dialog->tbCommit->click(); }), 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(
        settings(),
        "[BASIC_INFO]\nCOLUMN1=CCT\nCOLUMN2=x\nCOLUMN3=y\nCOLUMN4=LambdaD\nCOLUMN5=LambdaP\n");
    EXPECT_TRUE(dialog->TakeCommitFlag());
    EXPECT_FALSE(dialog->TakeCommitFlag());
    EXPECT_TRUE(folders.boxes.Shown.isEmpty());
}

// The checker's eight rows replace exactly COLUMN1..8 of "CHK_INFO"; its
// limits and every other section stay.
TEST_F(ColumnSetup, CheckerCommitWritesEightColumnsAndKeepsEverythingElse) {
    folders.WriteSettings(
        "[GLOBAL_INFO]\nLANG=DEU\n[CHK_INFO]\nCOLUMN3=CCT(K)\nMIN1=10\nCOLUMN9=keep\n"
        "[BASIC_INFO]\nCOLUMN1=Duv\n");
    open(4, true, "RX410S");
    EXPECT_EQ(dialog->windowTitle(), "CHECKER_SETUP");
    EXPECT_EQ(dialog->slbBasic->count(), 8);
    EXPECT_EQ(dialog->slbBasic->height(), 260);
    EXPECT_EQ(dialog->ssbUp->y(), 274);
    EXPECT_EQ(dialog->ssbDown->y(), 274);
    EXPECT_EQ(dialog->slbBasic->item(2)->text(), " 3. CCT");  // an older spelling reads as the name
    pickSource(dialog->slbBS, "Duv");
    pickChosen(7);
    dialog->ssbRightClick();  // into the last row: the selection stays there
    EXPECT_EQ(dialog->slbBasic->item(7)->text(), " 8. Duv");
    EXPECT_EQ(dialog->slbBasic->currentRow(), 7);
    dialog->tbCommitClick();
    IniFile file(folders.SettingsPath());
    const QStringList expected{"LUX", "CCT", "CCT", "fc", "x", "y", "u'", "Duv"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(file.readString("CHK_INFO", ColumnKey(i + 1), "?"), expected[i]);
    EXPECT_EQ(file.readString("CHK_INFO", "MIN1", "?"), "10");
    EXPECT_EQ(file.readString("CHK_INFO", "COLUMN9", "?"), "keep");
    EXPECT_EQ(file.readString("BASIC_INFO", "COLUMN1", "?"), "Duv");
    EXPECT_EQ(file.readString("GLOBAL_INFO", "LANG", "?"), "DEU");
    EXPECT_TRUE(dialog->TakeCommitFlag());
}

TEST_F(ColumnSetup, CancelAndCloseBoxWriteNothingAndReportNoCommit) {
    folders.WriteSettings("[BIN_INFO]\nCOLUMN1=Duv\n");
    const QByteArray before = TAppFolders::ReadFile(folders.SettingsPath());
    open(3);
    pickSource(dialog->slbBS, "CRI");
    dialog->ssbRightClick();
    EXPECT_EQ(dialog->slbBasic->item(0)->text(), " 1. CRI");
    EXPECT_EQ(runModal([this] { dialog->tbCancel->click(); }), 1);
    EXPECT_FALSE(dialog->TakeCommitFlag());
    open(3);
    EXPECT_EQ(runModal([this] { dialog->close(); }), 1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->TakeCommitFlag());
    EXPECT_EQ(TAppFolders::ReadFile(folders.SettingsPath()), before);
    // The close box leaves a flag that a commit set and nobody took.
    dialog->tbCommitClick();
    open(3);
    runModal([this] { dialog->close(); });
    EXPECT_TRUE(dialog->TakeCommitFlag());
}

// Add, up and down with their refusals, on the default quick-view rows.
TEST_F(ColumnSetup, AddUpDownAndTheirMessages) {
    open(1);
    // Nothing clicked yet in the program: the shown selection does not count.
    dialog->ssbUpClick();
    dialog->ssbDownClick();
    dialog->ssbRightClick();  // marks the chosen list clicked; no source row yet
    EXPECT_EQ(folders.boxes.Shown,
              (QStringList{"M_SETUP_CHICK_RIGHT_WINDOW", "M_SETUP_CHICK_RIGHT_WINDOW",
                           "M_SETUP_CHICK_LEFT_WINDOW"}));
    folders.boxes.Shown.clear();
    const QStringList defaults = rowsOf(dialog->slbBasic);

    pickSource(dialog->slbBS, " X");
    pickChosen(1);
    dialog->ssbRightClick();
    EXPECT_EQ(dialog->slbBasic->item(1)->text(), " 2. X");  // the blank is dropped
    EXPECT_EQ(dialog->slbBasic->currentRow(), 2);           // the next row is selected
    dialog->ssbRightClick();                                // "X" again, into row 3
    pickChosen(0);
    dialog->ssbRightClick();  // and into row 1
    EXPECT_EQ(folders.boxes.Shown,
              (QStringList{"M_SETUP_ITEM_ALREADY_EXIST", "M_SETUP_ITEM_ALREADY_EXIST"}));
    folders.boxes.Shown.clear();

    const QStringList beforeMoves = rowsOf(dialog->slbBasic);
    pickChosen(0);
    dialog->ssbUpClick();
    pickChosen(4);
    dialog->ssbDownClick();
    EXPECT_EQ(folders.boxes.Shown,
              (QStringList{"M_SETUP_ITEM_ALREADY_FISRT", "M_SETUP_ITEM_ALREADY_LAST"}));
    EXPECT_EQ(rowsOf(dialog->slbBasic), beforeMoves);

    pickChosen(1);
    dialog->ssbUpClick();  // rows keep their numbers, names swap
    EXPECT_EQ(rowsOf(dialog->slbBasic).mid(0, 2), (QStringList{" 1. X", " 2. CCT"}));
    EXPECT_EQ(dialog->slbBasic->currentRow(), 0);
    dialog->ssbDownClick();
    dialog->ssbDownClick();
    EXPECT_EQ(rowsOf(dialog->slbBasic).mid(0, 3), (QStringList{" 1. CCT", " 2. y", " 3. X"}));
    EXPECT_EQ(dialog->slbBasic->currentRow(), 2);
    EXPECT_NE(rowsOf(dialog->slbBasic), defaults);
}

// The source list clicked last stays the active one: a Basic row picked,
// the PPFD tab shown without a click there, add takes the Basic row.
TEST_F(ColumnSetup, AddTakesTheListClickedLastNotTheTabShown) {
    open(1, true, "HT300N");
    pickSource(dialog->slbBS, "CRI");
    dialog->pgBasicset->setCurrentWidget(dialog->tbsPPFD);
    dialog->slbPPFD->setCurrentRow(0);
    pickChosen(0);
    dialog->ssbRightClick();
    EXPECT_EQ(dialog->slbBasic->item(0)->text(), " 1. CRI");
    pickSource(dialog->slbPPFD, "PFD-custom");
    dialog->ssbRightClick();
    EXPECT_EQ(dialog->slbBasic->item(1)->text(), " 2. PFD-custom");
    EXPECT_EQ(dialog->ActiveSourceList(), 1);
}

TEST_F(ColumnSetup, UnreadableSettingsFileKeepsTheListAndRefusesTheCommit) {
    open(1);
    pickSource(dialog->slbBS, "CRI");
    dialog->ssbRightClick();
    const QStringList rows = rowsOf(dialog->slbBasic);
    QDir().mkpath(folders.SettingsPath());  // a folder where the file should be
    open(1);
    EXPECT_EQ(folders.boxes.Shown, QStringList{"M_CAN_OPEN_INI_FILE"});
    EXPECT_EQ(rowsOf(dialog->slbBasic), rows);
    runModal([this] {
        dialog->tbCommitClick();  // refused: the dialog stays open
        EXPECT_TRUE(dialog->isVisible());
        dialog->tbCancelClick();
    });
    EXPECT_EQ(folders.boxes.Shown, (QStringList{"M_CAN_OPEN_INI_FILE", "M_CAN_OPEN_INI_FILE"}));
    EXPECT_FALSE(dialog->TakeCommitFlag());

    // Without a settings folder: the list stays, commit writes nothing and
    // still reports a commit.
    qputenv("LUMORA_CONFIG_DIR", "");
    open(4);
    EXPECT_EQ(rowsOf(dialog->slbBasic), rows);
    dialog->tbCommitClick();
    EXPECT_TRUE(dialog->TakeCommitFlag());
}

// Source lists by kind and instrument model.
TEST(ColumnSources, ListsByKindAndModel) {
    const QByteArray ht500 = "HT500N", rx = "RX410S", ht300 = "HT300N";
    struct Case {
        std::uint32_t kind;
        const QByteArray* model;
        int basic, pfd, hcl;
    } cases[] = {
        {1, nullptr, 49, 10, 8},  {2, nullptr, 49, 10, 8},
        {8, nullptr, 49, 10, 8},                                 // no instrument: all
        {1, &rx, 49, 0, 8},       {4, &ht300, 49, 10, 8},        // PPFD by model
        {2, &rx, 49 + 421, 0, 8}, {2, &ht500, 49 + 451, 10, 8},  // wavelength rows
        {3, &ht500, 49, 10, 8},   {8, &rx, 0, 10, 0},
        {8, &ht500, 0, 10, 0},  // kind 8: PPFD only
    };
    for (const Case& c : cases) {
        const TColumnSourceRows rows = ColumnSourceRows(c.kind, true, c.model, true);
        const std::string where =
            std::to_string(c.kind) + " " + (c.model ? c.model->toStdString() : "none");
        EXPECT_EQ(rows.Basic.size(), c.basic) << where;
        EXPECT_EQ(rows.Pfd.size(), c.pfd) << where;
        EXPECT_EQ(rows.Hcl.size(), c.hcl) << where;
    }
    const TColumnSourceRows wide = ColumnSourceRows(2, true, &ht500, true);
    EXPECT_EQ(wide.Basic[49], "  350nm");
    EXPECT_EQ(wide.Basic.back(), "  800nm");
    const TColumnSourceRows narrow = ColumnSourceRows(2, true, &rx, true);
    EXPECT_EQ(narrow.Basic[48], "  BL Ratio");
    EXPECT_EQ(narrow.Basic[49], "  360nm");
    EXPECT_EQ(narrow.Basic.back(), "  780nm");
    for (const char* model : {"RX410S PREMIUM", "HT300N", "HT500N", "LQM800", "VS-470"})
        EXPECT_TRUE(HasPfdQuantities(model)) << model;
    EXPECT_FALSE(HasPfdQuantities("RX410S premium"));
    EXPECT_FALSE(HasPfdQuantities("RX410D"));
    // The illuminance entry by the unit flag.
    EXPECT_EQ(ColumnSourceRows(1, true, nullptr, true).Basic[1], "  LUX");
    EXPECT_EQ(ColumnSourceRows(1, false, nullptr, true).Basic[1], "  Lv");
    EXPECT_TRUE(ColumnSourceRows(1, true, nullptr, false).Hcl.isEmpty());
}

TEST(ColumnSources, EditionWithoutHclHasNoHclTab) {
    EnsureApplication();
    TOmlexBSet zarel(
        nullptr, [](const QString& k) { return k; }, 3);
    EXPECT_EQ(zarel.slbHCL, nullptr);
    EXPECT_EQ(zarel.pgBasicset->count(), 2);
    TOmlexBSet maker(
        nullptr, [](const QString& k) { return k; }, 0);
    EXPECT_EQ(maker.pgBasicset->count(), 3);
    EXPECT_EQ(maker.pgBasicset->currentWidget(), maker.tbsBS);
    maker.SetDeviceItems(1, true, nullptr, false);
    EXPECT_EQ(maker.slbHCL->count(), 8);
}

TEST_F(ColumnSetup, DeviceWithoutPfdQuantitiesShowsAnEmptyPpfdTab) {
    open(1, false, "RX410S");
    EXPECT_EQ(dialog->slbPPFD->count(), 0);
    EXPECT_NE(dialog->pgBasicset->indexOf(dialog->tbsPPFD), -1);
    EXPECT_EQ(dialog->slbBS->item(1)->text(), "  Lv");
}

// The pages' reader of their COLUMNn keys.
TEST(ColumnSettings, PagesReadTheirSectionsWithDefaultsUnitRewriteAndNormalisation) {
    TAppFolders folders;
    // A fresh file: the caller's defaults (the log page's own COLUMN2 of PFD_INFO).
    QStringList pfd = FindColumnKind(8)->Defaults;
    pfd[1] = QStringLiteral("PFD-FR");
    EXPECT_EQ(ReadPageColumns(8, 1, pfd),
              (QStringList{"PPFD", "PFD-FR", "PFD-B", "PFD-G", "PFD-R"}));
    EXPECT_EQ(ReadPageColumns(1, 1), (QStringList{"CCT", "x", "y", "LambdaD", "LambdaP"}));
    EXPECT_TRUE(ReadPageColumns(5, 1).isEmpty());

    folders.WriteSettings(
        "[CHK_INFO]\nCOLUMN2=CCT(K)\nCOLUMN3=Lv\n"
        "[LOG_INFO]\nCOLUMN1=555nm\nCOLUMN2=LambdaD(nm)\nCOLUMN3=LUX(lx)\nCOLUMN4=Foo\n"
        "[BIN_INFO]\nCOLUMN1=555nm\n");
    // Flag 0: "LUX" (here the missing COLUMN1's default) becomes "Lv" in the file.
    EXPECT_EQ(ReadPageColumns(4, 0), (QStringList{"Lv", "CCT", "Lv", "fc", "x", "y", "u'", "v'"}));
    IniFile after0(folders.SettingsPath());
    EXPECT_EQ(after0.readString("CHK_INFO", "COLUMN1", "?"), "Lv");
    EXPECT_EQ(after0.readString("CHK_INFO", "COLUMN2", "?"),
              "CCT(K)");  // normalised when read, not written
    // Flag 1: the reverse.
    EXPECT_EQ(ReadPageColumns(4, 1).mid(0, 3), (QStringList{"LUX", "CCT", "LUX"}));
    IniFile after1(folders.SettingsPath());
    EXPECT_EQ(after1.readString("CHK_INFO", "COLUMN1", "?"), "LUX");
    EXPECT_EQ(after1.readString("CHK_INFO", "COLUMN3", "?"), "LUX");
    // The log keeps its wavelength columns; every other name is normalised
    // there too ("LambdaD(nm)" holds "nm" but is no wavelength).
    EXPECT_EQ(ReadPageColumns(2, 1), (QStringList{"555nm", "LambdaD", "LUX", "Foo", "CCT"}));
    EXPECT_EQ(ReadPageColumns(3, 1).front(), "555nm");  // unknown names as stored
    // The dialog's reading rewrites nothing.
    const QByteArray before = TAppFolders::ReadFile(folders.SettingsPath());
    ReadColumnSection("CHK_INFO", FindColumnKind(4)->Defaults, nullptr);
    std::uint8_t lv = 0;
    qputenv("LUMORA_CONFIG_DIR", "");
    EXPECT_EQ(ReadColumnSection("CHK_INFO", FindColumnKind(4)->Defaults, &lv).State,
              TColumnRead::NoFolder);
    EXPECT_EQ(TAppFolders::ReadFile(folders.SettingsPath()), before);
}

TEST(ColumnSettings, WavelengthNames) {
    for (const char* yes : {"555nm", "350nm", "1nm"}) EXPECT_TRUE(IsWavelengthColumn(yes)) << yes;
    for (const char* no : {"nm", "LambdaD(nm)", "555 nm", "555NM", "-5nm", "55.5nm"})
        EXPECT_FALSE(IsWavelengthColumn(no)) << no;
}

// Long names are cut to 30 characters when committed.
TEST_F(ColumnSetup, CommitCutsNamesToThirtyCharacters) {
    folders.WriteSettings("[BASIC_INFO]\nCOLUMN1=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\n");
    open(1);
    EXPECT_EQ(dialog->slbBasic->item(0)->text(), " 1. ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    dialog->tbCommitClick();
    EXPECT_EQ(IniFile(folders.SettingsPath()).readString("BASIC_INFO", "COLUMN1", "?"),
              "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
}

}  // namespace

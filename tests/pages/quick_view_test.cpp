/*
 * Exercises the quick view and its basic-values frame against a temporary settings folder,
 * recorded message boxes and a tank item list. Each test points LUMORA_CONFIG_DIR at its own
 * folder, writes the BASIC_INFO section it needs, then builds the view, because the view reads its
 * column names when it is constructed. A view is bound to the list before items are shown. Items
 * come from AddItem with fixed results, so each expected string traces the frame's rounding and
 * units. The panel tests check which panel is visible and which item each chart frame holds after
 * ShowItem, a selection or ForgetItem.
 */
#include "pages/view/quick_view.h"

#include <gtest/gtest.h>

#include <QBarSet>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

#include "app/dialogs.h"
#include "app/settings/ini_file.h"
#include "app/store/data_table.h"
#include "app/store/omlex_cds.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "dialogs/plant_dialogs.h"
#include "pages/cri/cri_bar_frame.h"
#include "pages/cri/cri_radar_frame.h"
#include "pages/cri/gai_frame.h"
#include "pages/shared/chart_views.h"
#include "pages/view/basic_frame.h"
#include "pages/view/basic_rules.h"
#include "support/pages_fixture.h"
#include "support/recording_services.h"

namespace {

TEST(BasicRulesTest, NotAvailableTextsNamingAndCustomNames) {
    for (const char* t : {"-999", "-999.0", "-999.0000", "-999,00000"})
        EXPECT_TRUE(IsNotAvailableText(t)) << t;
    // The expectation flips only for "-999.": a trailing separator with no digits still counts as
    // not available, while a changed digit, a missing sign or any suffix does not.
    for (const char* t : {"", "-99", "-9990", "-999.5", "999", "-999.", "-999x", "N/A"})
        EXPECT_EQ(IsNotAvailableText(t), std::string_view(t) == "-999.") << t;

    // Only the exact names swap: a true flag turns "Lv" into "LUX", a false one turns "LUX" into
    // "Lv", and the lowercase "lux" is left as it is.
    EXPECT_EQ(NameForNaming("LUX", false), "Lv");
    EXPECT_EQ(NameForNaming("Lv", true), "LUX");
    EXPECT_EQ(NameForNaming("LUX", true), "LUX");
    EXPECT_EQ(NameForNaming("Lv", false), "Lv");
    EXPECT_EQ(NameForNaming("lux", false), "lux");

    EXPECT_TRUE(IsCustomPfdName("PFD-custom"));
    EXPECT_TRUE(IsCustomPfdName(PfdCustomCaption(400, 700)));
    // The check is case-sensitive and needs the whole "PFD-custom" prefix.
    for (const char* t : {"", "PFD", "PFD-custo", "PFD-Custom", "custom", "PPFD"})
        EXPECT_FALSE(IsCustomPfdName(t)) << t;

    EXPECT_EQ(PfdCustomCaption(400, 700), "PFD-custom\n(400~700nm)");
    // The sizes do not follow length. A nine-character name still gets 18, and the ten-character
    // "PFD-custom" gets 10, below the thirteen-character ratio name at 12.
    EXPECT_EQ(NameFontSize("CCT"), 18);
    EXPECT_EQ(NameFontSize("123456789"), 18);
    EXPECT_EQ(NameFontSize("PFD-B:G ratio"), 12);
    EXPECT_EQ(NameFontSize("PFD-custom"), 10);
}

// A settings folder of its own, recorded boxes and a quick view.
class QuickViewTest : public ::testing::Test {
protected:
    QuickViewTest() {
        // The variable is set before any view exists, so every view built in the test reads and
        // writes tivon.ini in the temporary folder.
        EnsureApplication();
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(dir.path()));
    }
    // Unset so a later test never reaches a folder that has already been removed.
    ~QuickViewTest() override { qunsetenv("LUMORA_CONFIG_DIR"); }

    QString SettingsPath() const { return dir.path() + QStringLiteral("/tivon.ini"); }
    void WriteSettings(const QByteArray& text) {
        QFile f(SettingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // Reads the key straight from the file, with "?" standing for a key that is absent, so a test
    // can tell what the view wrote back.
    QString Stored(const char* key) const {
        return IniFile(SettingsPath())
            .readString(QStringLiteral("BASIC_INFO"), QString::fromLatin1(key),
                        QStringLiteral("?"));
    }
    QStringList Names(TfrmBasic* basic) const {
        QStringList out;
        for (QLabel* l : basic->slName) out << l->text();
        return out;
    }
    QStringList Values(TfrmBasic* basic) const {
        QStringList out;
        for (QLabel* l : basic->slValue) out << l->text();
        return out;
    }
    // An item of the list with known values.
    TSPTankItem* AddItem() {
        // It is named "0001" so ShowValuesByName and RemoveByName can find it. The values are
        // chosen to show rounding, for example x 0.31234 gives "0.3123", LambdaD 577.4 gives
        // "577nm" and Lux 523.25 gives "523.3".
        TSPTankItem* item = list.Add(NewTankItem());
        CopyToField(item->Name, u"0001");
        TMeasureResult& r = *item->Result;
        r.Cct = 5234;
        r.Yxy[1] = 0.31234f;
        r.Yxy[2] = 0.32871f;
        r.DominantWl = 577.4f;
        r.PeakWl = 451.0f;
        r.Lux = 523.25f;
        r.Duv = 0.0021f;
        r.PfdCustom = 7.25f;
        return item;
    }

    QTemporaryDir dir;
    TRecordedServices services;
    TSPTankQMgr list;
};

TEST_F(QuickViewTest, FreshSettingsGiveTheDefaultNamesAndValuesWithUnits) {
    TfrmQuickView view;
    view.Bind(&list, nullptr);
    EXPECT_EQ(Names(view.frmBasic1), (QStringList{"CCT", "x", "y", "LambdaD", "LambdaP"}));
    EXPECT_EQ(view.frmBasic1->slName[0]->font().pointSize(), 18);
    EXPECT_EQ(Values(view.frmBasic1), (QStringList{"0", "0", "0", "0", "0"}));

    // A name that matches no row still fills the values, in a five-decimal zero format that keeps
    // each column's unit.
    view.ShowValuesByName(QStringLiteral("none"));  // no item
    EXPECT_EQ(Values(view.frmBasic1),
              (QStringList{"0.00000K", "0.00000", "0.00000", "0.00000nm", "0.00000nm"}));

    TSPTankItem* item = AddItem();
    view.ShowItem(item, true);
    // CCT 5234 keeps no decimals and takes K, x and y round to four places, and wavelengths round
    // to whole nanometres.
    EXPECT_EQ(Values(view.frmBasic1), (QStringList{"5234K", "0.3123", "0.3287", "577nm", "451nm"}));
    EXPECT_EQ(view.CurrentItem(), item);
    // ShowItem also binds the radar frame while only the basic panel is visible.
    EXPECT_EQ(view.TfrmCRI21->BoundItem(), item);
    EXPECT_TRUE(services.Boxes.Shown.isEmpty());
}

TEST_F(QuickViewTest, StoredNamesFollowTheNamingAndAreWrittenBack) {
    // COLUMN2 "Lv" is read under the naming the view starts with and is shown as "LUX". That
    // renamed name is the only one saved back.
    WriteSettings("[BASIC_INFO]\nCOLUMN1=CCT(K)\nCOLUMN2=Lv\nCOLUMN3=Duv\n");
    TfrmQuickView view;  // illuminance naming at construction
    EXPECT_EQ(Names(view.frmBasic1), (QStringList{"CCT", "LUX", "Duv", "LambdaD", "LambdaP"}));
    EXPECT_EQ(Stored("COLUMN2"), "LUX");
    EXPECT_EQ(Stored("COLUMN1"), "CCT(K)");  // only the naming is written back
    EXPECT_EQ(Stored("COLUMN4"), "?");

    // A change of device naming renames the column and writes it to the file at once.
    view.SetDevice(false, false, nullptr);
    EXPECT_EQ(Names(view.frmBasic1)[1], "Lv");
    EXPECT_EQ(Stored("COLUMN2"), "Lv");

    view.Bind(&list, nullptr);
    TSPTankItem* item = AddItem();
    view.ShowItem(item, false);
    // The value is Lux 523.25 shown as "523.3", whichever name the column carries.
    EXPECT_EQ(view.frmBasic1->slValue[1]->text(), "523.3");
}

TEST_F(QuickViewTest, UnknownEmptyAndOverlongNamesShowAnEmptyValue) {
    // The first three names are unknown, empty and 300 characters long, and each gets an empty
    // value. COLUMN4 "x" shows the other columns are still filled.
    WriteSettings("[BASIC_INFO]\nCOLUMN1=Bogus\nCOLUMN2=\nCOLUMN3=" + QByteArray(300, 'x') +
                  "\nCOLUMN4=x\n");
    TfrmQuickView view;
    view.Bind(&list, nullptr);
    TSPTankItem* item = AddItem();
    view.ShowItem(item, true);
    const QStringList values = Values(view.frmBasic1);
    EXPECT_EQ(values[0], "");
    EXPECT_EQ(values[1], "");
    EXPECT_EQ(values[2], "");
    EXPECT_EQ(values[3], "0.3123");
}

// The values of a row chosen in the list are those the shown item gets: the
// PFD-custom name, shown as its band, still names its quantity.
TEST_F(QuickViewTest, ValuesByNameUnderThePfdCustomBandCaption) {
    // The band is set through a static call, so the test sets it back to 380..780 before it ends.
    TPPFDSET::SetBand(400, 700);
    WriteSettings("[BASIC_INFO]\nCOLUMN1=PFD-custom\nCOLUMN2=LUX\n");
    TfrmQuickView view;
    view.Bind(&list, nullptr);
    TSPTankItem* item = AddItem();
    view.ShowItem(item, true);
    ASSERT_EQ(view.frmBasic1->slName[0]->text(), "PFD-custom\n(400~700nm)");
    const QStringList shown = Values(view.frmBasic1);
    EXPECT_EQ(shown[0], "7.250");
    // A lookup by the row name must give the same strings as ShowItem, so the band caption on the
    // label does not hide the PFD-custom quantity.
    view.ShowValuesByName(QStringLiteral("0001"));
    EXPECT_EQ(Values(view.frmBasic1), shown);
    // Name(0) keeps the plain name while the label shows the band caption.
    EXPECT_EQ(view.frmBasic1->Name(0), "PFD-custom");
    TPPFDSET::SetBand(380, 780);
}

TEST_F(QuickViewTest, UnreadableSettingsAreReportedAndTheNamesStay) {
    WriteSettings("[BASIC_INFO]\nCOLUMN1=Duv\n");
    TfrmQuickView view;
    ASSERT_EQ(Names(view.frmBasic1)[0], "Duv");
    ASSERT_TRUE(QFile::remove(SettingsPath()));
    // A folder where the file was makes the reload fail. The view reports the failure through the
    // recorded boxes and keeps the names it had.
    ASSERT_TRUE(QDir().mkpath(SettingsPath()));  // a folder in place of the file
    view.LoadColumns(true);
    EXPECT_EQ(services.Boxes.Shown, QStringList{"The settings file cannot be opened."});
    EXPECT_EQ(Names(view.frmBasic1)[0], "Duv");
}

TEST_F(QuickViewTest, PanelsFollowTheRadioButtonsAndTheHiddenTm30OneShowsBasic) {
    TfrmQuickView view;
    view.resize(300, 260);
    view.show();
    const auto shown = [&] {
        QStringList out;
        for (QWidget* p : {view.plBasic, view.plCRI, view.plGAI, view.plCRI2})
            if (p->isVisibleTo(&view)) out << p->objectName();
        return out;
    };
    EXPECT_EQ(shown(), QStringList{"plBasic"});
    // The GAI radio button and fk start hidden but still respond to click(), which is how the test
    // reaches the GAI panel and back.
    EXPECT_FALSE(view.srbGAI->isVisibleTo(&view));
    EXPECT_FALSE(view.fk->isVisibleTo(&view));
    view.srbCRI->click();
    EXPECT_EQ(shown(), QStringList{"plCRI"});
    view.srbCIR2->click();
    EXPECT_EQ(shown(), QStringList{"plCRI2"});
    view.srbGAI->click();
    EXPECT_EQ(shown(), QStringList{"plGAI"});
    // The marked region drawn: its colour fills the middle of CRI 80..100, GAI 80..100.
    {
        TfrmGAI& gai = *view.frmGAI1;
        QImage drawn(gai.size(), QImage::Format_RGB32);
        QPainter p(&drawn);
        // The reference diagram uses the frame's size and font, so plot.ToPixel maps the point
        // (90, 90) to the same pixel in the frame's grab.
        TGaiDiagramStyle style = ScreenGaiDiagramStyle();
        style.Chart.Font = gai.font();
        style.Chart.TitleFont = gai.font();
        const TGaiPlot plot = DrawGaiDiagram(p, QRectF(drawn.rect()), std::nullopt, style);
        EXPECT_EQ(gai.grab().toImage().pixelColor(plot.ToPixel(QPointF(90, 90)).toPoint()),
                  QColor(0xFF, 0x80, 0x80));
    }
    view.fk->click();
    EXPECT_EQ(shown(), QStringList{"plBasic"});
}

// Answers the column setup as a user would: commits by writing the names,
// or cancels.
class TFakeColumnSetup final : public TColumnSetupDialog {
public:
    TFakeColumnSetup(QString path, bool commit) : path_(std::move(path)), commit_(commit) {}
    void Hide() override {}
    // Each call is recorded so a test can check what the frame tells the dialog before it shows
    // it.
    void SetupKind(std::uint32_t kind) override { Calls << QStringLiteral("kind %1").arg(kind); }
    void SetDeviceItems(std::uint32_t kind, bool unitFlag, const QByteArray*,
                        bool pfdModel) override {
        Calls << QStringLiteral("items %1 %2 %3")
                     .arg(kind)
                     .arg(unitFlag ? 1 : 0)
                     .arg(pfdModel ? 1 : 0);
    }
    // Writes Duv and LUX to the file as a committing dialog would. It returns 1 either way, so
    // only TakeCommitFlag tells a commit from a cancel.
    int ShowModal() override {
        if (commit_) {
            IniFile f(path_);
            f.writeString(QStringLiteral("BASIC_INFO"), QStringLiteral("COLUMN1"),
                          QStringLiteral("Duv"));
            f.writeString(QStringLiteral("BASIC_INFO"), QStringLiteral("COLUMN2"),
                          QStringLiteral("LUX"));
            committed_ = true;
        }
        return 1;
    }
    // std::exchange clears the flag, so it reports each commit only once.
    bool TakeCommitFlag() override { return std::exchange(committed_, false); }
    QStringList Calls;

private:
    QString path_;
    bool commit_;
    bool committed_ = false;
};

TEST_F(QuickViewTest, ACommittedColumnSetupReloadsAndShowsTheCurrentRowAgain) {
    TfrmQuickView view;
    TDataTable table;
    TOmlexCDS cds(&table, '.');
    view.Bind(&list, nullptr);
    view.SetDataSet(&table);
    // The flag order here gives luminance naming, under which a stored "LUX" becomes "Lv".
    view.SetDevice(false, true, nullptr);  // luminance naming
    TSPTankItem* item = AddItem();
    item->UnitFlag = 1;
    // The item becomes the data set's current row, which a committed setup must show again.
    cds.AddRow(item);

    auto cancel = std::make_unique<TFakeColumnSetup>(SettingsPath(), false);
    TFakeColumnSetup* cancelled = cancel.get();
    view.frmBasic1->SetColumnSetup(std::move(cancel));
    view.ssbBASIClist->click();
    // The frame passes kind 1, unit flag 0 and PFD model 1 to the dialog. A cancel leaves the
    // default names and the zero values untouched.
    EXPECT_EQ(cancelled->Calls, (QStringList{"kind 1", "items 1 0 1"}));
    EXPECT_EQ(Names(view.frmBasic1)[0], "CCT");
    EXPECT_EQ(Values(view.frmBasic1), (QStringList{"0", "0", "0", "0", "0"}));

    view.frmBasic1->SetColumnSetup(std::make_unique<TFakeColumnSetup>(SettingsPath(), true));
    view.ssbBASIClist->click();
    // The committed "LUX" is renamed "Lv" and saved back. The row is shown again as Duv 0.0021, Lv
    // 523.3, and the third column keeps its default y, 0.3287.
    EXPECT_EQ(Names(view.frmBasic1).mid(0, 2), (QStringList{"Duv", "Lv"}));
    EXPECT_EQ(Stored("COLUMN2"), "Lv");
    EXPECT_EQ(Values(view.frmBasic1).mid(0, 3), (QStringList{"0.0021", "523.3", "0.3287"}));
}

// A chart panel shows the last item it was given when it is selected, and
// follows every item while it is in view.
TEST_F(QuickViewTest, ChartPanelsShowTheLastItemWhenSelected) {
    TfrmQuickView view;
    view.Bind(&list, nullptr);
    view.resize(300, 300);
    view.show();
    QApplication::processEvents();
    TSPTankItem* a = AddItem();
    TSPTankItem* b = AddItem();
    // CRI values run 50..64 for a and 80..94 for b, so bars 0 and 14 tell the items apart.
    for (int i = 0; i < 15; ++i) {
        a->Result->CriR[i] = static_cast<float>(50 + i);
        b->Result->CriR[i] = static_cast<float>(80 + i);
    }
    const auto bar = [&](int i) {
        return view.frmCRI1->Chart3->Chart().Bars.at(static_cast<std::size_t>(i)).Height;
    };
    const auto radar = [&] {
        view.TfrmCRI21->DrawRadar();
        return view.TfrmCRI21->Composition();
    };
    view.ShowItem(a, true);
    view.ShowItem(b, true);
    // Both items were shown while the CRI panel was hidden, so selecting it draws the last one, b.
    view.srbCRI->click();
    EXPECT_EQ(bar(0), 80.0);
    EXPECT_EQ(bar(14), 94.0);
    view.ShowItem(a, true);  // in view: follows at once
    EXPECT_EQ(bar(14), 64.0);
    view.srbCIR2->click();
    EXPECT_EQ(view.TfrmCRI21->BoundItem(), a);
    const QImage ofA = view.TfrmCRI21->Composition();
    // DrawRadar redraws from the bound item. An equal image means selecting the radar had already
    // drawn a.
    EXPECT_EQ(ofA, radar());
    view.ShowItem(b, true);
    const QImage ofB = view.TfrmCRI21->Composition();
    EXPECT_NE(ofB, ofA);
    // The radar was in view when b came, so its composition was redrawn at once.
    EXPECT_EQ(ofB, radar());
    view.srbBASIC->click();
    view.ShowItem(a, true);
    // b came while the bars were hidden and a came after it, so on selection the bars draw the
    // last item, a.
    view.srbCRI->click();
    EXPECT_EQ(bar(14), 64.0);
    // An item forgotten while the radar is hidden: it lets go of it.
    view.ForgetItem(a);
    EXPECT_EQ(view.TfrmCRI21->BoundItem(), nullptr);
    // Forgetting drops only the binding. The bars keep what they drew from a.
    EXPECT_EQ(bar(14), 64.0);
}

TEST_F(QuickViewTest, ThePanelsLetGoOfAnItemBeforeItIsFreed) {
    TfrmQuickView view;
    view.Bind(&list, nullptr);
    // Kind 4 selects the radar panel, so it is in view when the item comes.
    view.SelectPanel(4);
    view.resize(300, 300);
    view.show();
    QApplication::processEvents();

    TSPTankItem* item = AddItem();
    view.ShowItem(item, true);
    ASSERT_EQ(view.TfrmCRI21->BoundItem(), item);
    // ResetPanels clears the radar's binding and the view's current item.
    view.ResetPanels();
    EXPECT_EQ(view.TfrmCRI21->BoundItem(), nullptr);
    EXPECT_EQ(view.CurrentItem(), nullptr);
    view.ShowItem(item, true);
    view.ForgetItem(item);  // as the page does when it removes the item
    EXPECT_EQ(view.TfrmCRI21->BoundItem(), nullptr);
    EXPECT_EQ(view.frmBasic1->CurrentItem(), nullptr);
    // The item is freed here, after every panel has let go of it.
    list.RemoveByName(u"0001");
    view.resize(320, 280);  // redraws the radar: no item left to read
    QApplication::processEvents();
    // There is no expectation here. The test passes when these redraws run with nothing bound.
    view.TfrmCRI21->FrameCanResize(250, 250);
}

class BasicFrameTest : public QuickViewTest {
protected:
    void SetNames(const QStringList& names) { frame.SetNames(names); }
    // A bare frame, with no quick view around it, so SetNames and ShowItem drive it directly.
    TfrmBasic frame;
};

TEST_F(BasicFrameTest, MissingQuantitiesShowNaWithoutUnit) {
    TSPTankItem* item = AddItem();
    item->Result->Yxy[1] = kNotAvailable;
    item->Result->DominantWl = kNotAvailable;  // a whole-number format: "-999"
    SetNames({"CCT", "x", "y", "LambdaD", "LambdaP"});
    frame.ShowItem(item, true);
    // "N/A" takes no unit, while the K and nm columns around it keep theirs.
    EXPECT_EQ(Values(&frame), (QStringList{"5234K", "N/A", "0.3287", "N/A", "451nm"}));
}

// A purple light: its complementary wavelength shows as its negative number;
// no CCT (0 in the record), no Duv and no ratio over an empty band show
// "N/A".
TEST_F(BasicFrameTest, PurpleLightShowsItsComplementaryWavelengthAndNoValues) {
    TSPTankItem* item = AddItem();
    // The negative number keeps its sign in the text, "-559nm".
    item->Result->DominantWl = -559.0f;
    item->Result->Cct = 0;
    item->Result->Duv = kNotAvailable;
    item->Result->PfdRfrRatio = kNotAvailable;
    SetNames({"LambdaD", "CCT", "Duv", "PFD-R:FR ratio", "LambdaP"});
    frame.ShowItem(item, true);
    EXPECT_EQ(Values(&frame), (QStringList{"-559nm", "N/A", "N/A", "N/A", "451nm"}));
}

TEST_F(BasicFrameTest, PfdCustomShowsItsBandInSizeTenAndReopensWithTheLastNaming) {
    TPPFDSET::SetBand(400, 700);
    TSPTankItem* item = AddItem();
    // Unit flag 1 makes the illuminance column read "Lv" whatever the naming flag given to
    // ShowItem.
    item->UnitFlag = 1;
    SetNames({"PFD-custom", "LUX", "CCT", "Duv", "PFD-B:G ratio"});
    // SetNames fits the fonts before any item is shown, using the same sizes as NameFontSize.
    EXPECT_EQ(frame.slName[0]->font().pointSize(), 10);
    EXPECT_EQ(frame.slName[1]->font().pointSize(), 18);
    EXPECT_EQ(frame.slName[4]->font().pointSize(), 12);

    frame.ShowItem(item, false);
    EXPECT_EQ(frame.slName[0]->text(), "PFD-custom\n(400~700nm)");
    EXPECT_EQ(frame.slName[0]->font().pointSize(), 10);
    EXPECT_EQ(frame.slValue[0]->text(), "7.250");
    EXPECT_EQ(frame.slName[1]->text(), "Lv");
    EXPECT_EQ(frame.slValue[1]->text(), "523.3");
    // These members count positions from 1: position 1 is the first label, which holds the
    // PFD-custom name.
    EXPECT_TRUE(frame.IsCustomPfdName(1));
    EXPECT_FALSE(frame.IsCustomPfdName(2));

    QList<TSPTankItem*> edited;
    // EditBand gets the shown item. After it returns, the frame rebuilds the caption and the value
    // from the changed band and result.
    frame.EditBand = [&](TSPTankItem* target) {
        edited << target;
        TPPFDSET::SetBand(450, 650);
        target->Result->PfdCustom = 3.5f;
    };
    frame.slNameClick(2);  // not the PFD-custom name
    EXPECT_TRUE(edited.isEmpty());
    frame.slNameClick(1);
    EXPECT_EQ(edited, QList<TSPTankItem*>{item});
    EXPECT_EQ(frame.slName[0]->text(), "PFD-custom\n(450~650nm)");
    EXPECT_EQ(frame.slValue[0]->text(), "3.500");
    EXPECT_EQ(frame.slName[1]->text(), "Lv");  // the naming of the last ShowItem
    TPPFDSET::SetBand(380, 780);
}

// "LUX" or "Lv" names the kind of the measurement shown, whatever the
// page's naming (that of its first instrument); without a measurement the
// page's naming holds. The quick view's values by name follow it too.
TEST_F(BasicFrameTest, TheIlluminanceNameFollowsTheItemShown) {
    TSPTankItem* lux = AddItem();
    TSPTankItem* lum = list.Add(NewTankItem());
    CopyToField(lum->Name, u"0002");
    lum->UnitFlag = 1;
    lum->Result->Lux = 1269.0f;
    // The name follows the item's UnitFlag. With no item, the page flag decides, true giving "LUX"
    // and false "Lv".
    SetNames({"LUX", "CCT", "x", "y", "Duv"});
    const struct {
        TSPTankItem* item;
        bool pageNaming;
        const char* name;
        const char* value;
    } cases[] = {{lum, true, "Lv", "1269"},         {lux, false, "LUX", "523.3"},
                 {lum, false, "Lv", "1269"},        {lux, true, "LUX", "523.3"},
                 {nullptr, false, "Lv", "0.00000"}, {nullptr, true, "LUX", "0.00000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.pageNaming ? " in LUX naming" : " in Lv naming"));
        frame.ShowItem(c.item, c.pageNaming);
        EXPECT_EQ(frame.slName[0]->text(), c.name);
        // Name(0) reports the name as shown, so "LUX" and "Lv" swap there too.
        EXPECT_EQ(frame.Name(0), c.name);
        EXPECT_EQ(frame.slValue[0]->text(), c.value);
    }

    TfrmQuickView view;
    view.Bind(&list, nullptr);
    // The page naming gives "LUX", yet item "0002" has UnitFlag 1 and is named "Lv".
    view.SetDevice(true, false, nullptr);
    view.frmBasic1->SetNames({"LUX", "CCT", "x", "y", "Duv"});
    view.ShowItemByName(QStringLiteral("0002"));
    EXPECT_EQ(Names(view.frmBasic1)[0], "Lv");
    view.SetDevice(false, false, nullptr);
    view.frmBasic1->SetNames({"Lv", "CCT", "x", "y", "Duv"});
    // Under the "Lv" page naming, row "0001" has UnitFlag 0 and brings back "LUX" with its value.
    view.ShowValuesByName(QStringLiteral("0001"));
    EXPECT_EQ(Names(view.frmBasic1)[0], "LUX");
    EXPECT_EQ(Values(view.frmBasic1)[0], "523.3");
}

TEST_F(BasicFrameTest, ResetFitsTheFontsAndZeroesTheValues) {
    SetNames({"CCT", "x", "y", "LambdaD", "LambdaP"});
    TSPTankItem* item = AddItem();
    frame.ShowItem(item, true);
    SetNames({"PFD-B:G ratio", "x", "y", "LambdaD", "LambdaP"});
    // The font is forced to 18 so that Reset must fit it back to the ratio name's 12 while zeroing
    // the values.
    QFont large = frame.slName[0]->font();
    large.setPointSize(18);
    frame.slName[0]->setFont(large);
    frame.Reset();
    EXPECT_EQ(Values(&frame), (QStringList{"0", "0", "0", "0", "0"}));
    EXPECT_EQ(frame.slName[0]->font().pointSize(), 12);
}

}  // namespace

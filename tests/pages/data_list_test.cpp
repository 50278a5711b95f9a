#include "pages/view/data_list.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

#include "app/settings/ini_file.h"
#include "app/store/omlex_cds.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "support/pages_fixture.h"
#include "support/recording_services.h"

namespace {

class SpDataTest : public ::testing::Test {
protected:
    SpDataTest() { frame.Bind(&list, nullptr, nullptr); }
    TSPTankItem* Add(const char16_t* name, const char16_t* model = u"", const char16_t* sn = u"") {
        TSPTankItem* item = list.Add(NewTankItem());
        CopyToField(item->Name, name);
        CopyToField(item->Model, model);
        CopyToField(item->SN, sn);
        frame.AddRow(item);
        return item;
    }
    int Column(const char16_t* field) const { return frame.cdsSPTank.FieldIndex(field); }
    QStringList Order(const char16_t* field) const {
        QStringList out;
        for (int r = 0; r < frame.Order()->rowCount(); ++r)
            out << frame.Order()->index(r, Column(field)).data().toString();
        return out;
    }
    QStringList MarkedTitles() const {
        QStringList out;
        for (int c = 0; c < frame.Order()->columnCount(); ++c) {
            const QString t = frame.Order()->headerData(c, Qt::Horizontal).toString();
            if (t.endsWith(QStringLiteral("  \u25B2")) || t.endsWith(QStringLiteral("  \u25BC")))
                out << t;
        }
        return out;
    }
    QString CurrentName() const {
        const int row = frame.CurrentDataRow();
        return row < 0 ? QString() : frame.cdsSPTank.Value(row, u"Name").toString();
    }

    TRecordedServices services;
    // The application comes first: the frame is a widget.
    bool application_ = (EnsureApplication(), true);
    TSPTankQMgr list;
    TfrmSpData frame;
};

TEST_F(SpDataTest, TitleClicksSortInTurnIgnoringCaseAndMarkOnlyTheLastTitle) {
    Add(u"alpha", u"x-A", u"s3");
    Add(u"Bravo", u"x-b", u"S1");
    Add(u"charlie", u"X-C", u"s2");
    ASSERT_EQ(Order(u"Name"), (QStringList{"alpha", "Bravo", "charlie"}));
    frame.dbgTank->horizontalHeader()->sectionClicked(Column(u"Model"));  // ascending
    EXPECT_EQ(Order(u"Name"), (QStringList{"alpha", "Bravo", "charlie"}));
    EXPECT_EQ(MarkedTitles(), QStringList{"Model  \u25BC"});
    frame.dbgTankTitleClick(Column(u"Name"));  // descending
    EXPECT_EQ(Order(u"Name"), (QStringList{"charlie", "Bravo", "alpha"}));
    EXPECT_EQ(MarkedTitles(), QStringList{"Name  \u25B2"});
    frame.dbgTankTitleClick(Column(u"SN"));  // ascending again
    EXPECT_EQ(Order(u"SN"), (QStringList{"S1", "s2", "s3"}));
    EXPECT_EQ(MarkedTitles(), QStringList{"SN  \u25BC"});
    EXPECT_EQ(frame.dbgTank->selectionBehavior(), QAbstractItemView::SelectItems);
    // The order follows rows added later.
    Add(u"Bee", u"", u"s0");
    EXPECT_EQ(Order(u"SN"), (QStringList{"s0", "S1", "s2", "s3"}));
}

TEST_F(SpDataTest, FontButtonsStopAtFourteenAndEight) {
    for (int i = 0; i < 10; ++i) frame.ssbFontUp->click();
    EXPECT_EQ(frame.GridFontSize(), 14);
    EXPECT_EQ(frame.dbgTank->horizontalHeader()->font().pointSize(), 14);
    for (int i = 0; i < 10; ++i) frame.ssbFontDown->click();
    EXPECT_EQ(frame.GridFontSize(), 8);
    EXPECT_EQ(frame.dbgTank->horizontalHeader()->font().pointSize(), 8);
    frame.ssbFontUp->click();
    EXPECT_EQ(frame.GridFontSize(), 9);
}

TEST_F(SpDataTest, SpecialCellsAreDrawnOverTheGrid) {
    TSPTankItem* loaded = Add(u"0001");
    loaded->State = 1;
    loaded->Color = 0x00FF0000;  // blue as a TColor
    loaded->Live = 0;
    frame.Cds()->UpdateRow(loaded);
    TSPTankItem* live = Add(u"0002");
    live->State = 0;
    live->Color = 0x000000FF;  // red
    live->Live = 1;
    frame.Cds()->UpdateRow(live);
    frame.resize(900, 240);
    frame.show();
    QApplication::processEvents();
    const QImage grid = frame.dbgTank->viewport()->grab().toImage();
    const auto cell = [&](int row, const char16_t* field) {
        return frame.dbgTank->visualRect(frame.Order()->index(row, Column(field)))
            .adjusted(1, 1, -2, -2);
    };
    const auto count = [&](const QRect& r, auto&& pred) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += pred(grid.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    const auto isBlack = [](const QColor& c) { return c == QColor(Qt::black); };
    const auto isWhite = [](const QColor& c) { return c == QColor(Qt::white); };
    const auto isDark = [](const QColor& c) { return c.lightness() < 80; };

    // State: black around a check box, which differs checked and unchecked.
    const QRect checked = cell(0, u"State");
    const QRect unchecked = cell(1, u"State");
    EXPECT_TRUE(isBlack(grid.pixelColor(checked.topLeft())));
    EXPECT_TRUE(isBlack(grid.pixelColor(unchecked.topLeft())));
    EXPECT_LT(count(checked, isBlack), checked.width() * checked.height());
    EXPECT_NE(grid.copy(checked), grid.copy(unchecked));
    // Color: the TColor of the row.
    EXPECT_EQ(grid.pixelColor(cell(0, u"Color").center()), QColor(0, 0, 255));
    EXPECT_EQ(grid.pixelColor(cell(1, u"Color").center()), QColor(255, 0, 0));
    // Save: white and empty for 0, a button with dark text for 1.
    const QRect empty = cell(0, u"Save");
    EXPECT_EQ(count(empty, isWhite), empty.width() * empty.height());
    EXPECT_GT(count(cell(1, u"Save"), isDark), 0);
    EXPECT_LT(count(cell(1, u"Save"), isWhite),
              cell(1, u"Save").width() * cell(1, u"Save").height() / 2);
    // Remove: a button on every row.
    for (int row : {0, 1}) {
        EXPECT_GT(count(cell(row, u"Remove"), isDark), 0);
        EXPECT_EQ(grid.copy(cell(row, u"Remove")).size(), cell(row, u"Remove").size());
    }
    EXPECT_EQ(grid.copy(cell(0, u"Remove")), grid.copy(cell(1, u"Remove")));
}

// A flat spectrum over 380..780 nm whose peak value scales the photon flux.
void FlatSpectrum(TSPTankItem* item, float peak) {
    TSpectrum& s = *item->Result->Spectrum;
    s.StartNm = 380;
    s.EndNm = 780;
    s.Step = 1;
    s.Span = 400;
    s.Count = 401;
    s.Scale = 1;
    for (int i = 0; i < 401; ++i) s.Values[i] = 1.0f;
    item->Result->PeakValue = peak;
}

TEST_F(SpDataTest, RecomputeRewritesEveryRowAndKeepsTheCurrentRow) {
    TSPTankItem* a = Add(u"0001");
    TSPTankItem* b = Add(u"0002");
    TSPTankItem* c = Add(u"0003");
    FlatSpectrum(a, 100);
    FlatSpectrum(b, 200);
    FlatSpectrum(c, 300);
    frame.dbgTankTitleClick(Column(u"Name"));
    frame.dbgTankTitleClick(Column(u"Name"));  // descending: 0003, 0002, 0001
    frame.SetCurrentDataRow(1);                // "0002", the grid's second row
    ASSERT_EQ(CurrentName(), "0002");
    ASSERT_EQ(frame.dbgTank->currentIndex().row(), 1);
    // A row whose item has left the list is passed over.
    list.RemoveByName(u"0003");
    const QString before = frame.cdsSPTank.Value(2, u"PFD-custom").toString();

    frame.RecomputeCustomPfd(400, 700);
    for (TSPTankItem* item : {a, b}) {
        std::string text;
        QuantityValueText(u"PFD-custom", item, text, '.');
        EXPECT_GT(item->Result->PfdCustom, 0.0f);
        const int row = frame.cdsSPTank.Locate(Column(u"Name"), FieldText(item->Name), false);
        EXPECT_EQ(frame.cdsSPTank.Value(row, u"PFD-custom").toString(),
                  QString::fromStdString(text));
    }
    EXPECT_FLOAT_EQ(b->Result->PfdCustom, 2 * a->Result->PfdCustom);
    EXPECT_EQ(frame.cdsSPTank.Value(2, u"PFD-custom").toString(), before);
    EXPECT_EQ(CurrentName(), "0002");
    EXPECT_EQ(frame.cdsSPTank.Value(frame.cdsSPTank.CurrentRow(), u"Name").toString(), "0002");
    EXPECT_EQ(frame.dbgTank->currentIndex().row(), 1);
}

// Rows added while the list is held (a load's batch) all arrive, and the grid
// moves its current row once, to the last of them, when the outer hold ends;
// the data set's current row follows the grid.
TEST_F(SpDataTest, HeldRowsMoveTheCurrentRowOnceToTheLastRowAdded) {
    Add(u"0001");
    ASSERT_EQ(CurrentName(), "0001");
    int moves = 0;
    QObject::connect(frame.dbgTank->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     [&moves] { ++moves; });
    frame.BeginUpdate();
    frame.BeginUpdate();
    Add(u"0002");
    Add(u"0001");  // a name already listed adds no row
    Add(u"0003");
    frame.EndUpdate();
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(CurrentName(), "0001");
    Add(u"0004");
    frame.EndUpdate();
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(frame.cdsSPTank.RowCount(), 4);
    EXPECT_EQ(Order(u"Name"), (QStringList{"0001", "0002", "0003", "0004"}));
    EXPECT_EQ(CurrentName(), "0004");
    // A row the user moves to is the data set's current row; a row added
    // unheld becomes current at once.
    frame.SetCurrentDataRow(1);
    EXPECT_EQ(frame.cdsSPTank.CurrentRow(), 1);
    frame.EndUpdate();  // an end without a hold changes nothing
    EXPECT_EQ(CurrentName(), "0002");
    Add(u"0005");
    EXPECT_EQ(moves, 3);
    EXPECT_EQ(CurrentName(), "0005");
}

// A measurement read from a file without its spectrum keeps no value of a
// band it cannot compute.
TEST_F(SpDataTest, RecomputeGivesAMeasurementWithoutSpectrumNoValue) {
    TSPTankItem* withSpectrum = Add(u"0001");
    TSPTankItem* without = Add(u"0002");
    FlatSpectrum(withSpectrum, 100);
    without->Result->Spectrum->Count = 0;
    without->Result->PfdCustom = 12.5f;  // the file's value for its own band

    frame.RecomputeCustomPfd(400, 700);
    EXPECT_GT(withSpectrum->Result->PfdCustom, 0.0f);
    EXPECT_EQ(without->Result->PfdCustom, kNotAvailable);
    std::string text;
    QuantityValueText(u"PFD-custom", without, text, '.');
    const int row = frame.cdsSPTank.Locate(Column(u"Name"), u"0002", false);
    EXPECT_EQ(frame.cdsSPTank.Value(row, u"PFD-custom").toString(), QString::fromStdString(text));
}

TEST_F(SpDataTest, LanguageTextsOfTheButtonsAndMenuItems) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/glang.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "[DEU]\nssbEdit.Caption=Zustand\nssbEdit.Hint=Haken\nS2.Caption=Keine\nssbRemove.Caption="
        "Ent\\nfernen\n");
    f.close();
    IniFile lang(path);
    TSPTankQMgr other;
    TfrmSpData texts;
    texts.Bind(&other, nullptr, &lang);
    texts.ApplyLanguage(QStringLiteral("DEU"));
    EXPECT_EQ(texts.ssbEdit->text(), "Zustand");
    EXPECT_EQ(texts.ssbEdit->toolTip(), "Haken");
    EXPECT_EQ(texts.ssbRemove->text(), "Ent\nfernen");
    EXPECT_EQ(texts.S2->text(), "Keine");
    EXPECT_EQ(texts.S1->text(), "TMenuItem");  // missing key: the class name
    EXPECT_EQ(texts.ssbFontUp->text(), "TsSpeedButton");
}

// The State menu's "Select All" reads texts of its own in every language:
// it read the device page's check box ("select all device"), whose key it
// shared.
TEST_F(SpDataTest, SelectAllHasItsOwnTextsInEveryLanguage) {
    IniFile shipped(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    TSPTankQMgr other;
    TfrmSpData texts;
    texts.Bind(&other, nullptr, &shipped);
    for (const char* code : {"ENG", "CHT", "JPN", "DEU", "ITA", "ESP", "RUS", "FRA"}) {
        SCOPED_TRACE(code);
        texts.ApplyLanguage(QString::fromLatin1(code));
        const QString own = shipped.readString(code, "miSelectAllData.Caption", QString());
        ASSERT_FALSE(own.isEmpty());
        EXPECT_EQ(texts.S1->text(), own);
        EXPECT_NE(texts.S1->text(), shipped.readString(code, "S1.Caption", QString()));
        EXPECT_EQ(texts.S1->toolTip(), shipped.readString(code, "miSelectAllData.Hint", QString()));
    }
}

}  // namespace

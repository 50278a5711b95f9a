// The bin editor's hand-over between its grids and edits, and its message
// texts, without the dialog.
#include "binning/bin_editor_rules.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "bins/bin_mgr.h"
#include "support/default_locale_scope.h"

namespace {

TEST(BinEditorRows, ARowClickFillsTheEditsAsTheGridShowsThem) {
    TBinEditorTable table;
    table.DecimalSeparator = ',';
    TBinQuad bin;
    SetBinName(bin.Name, "A1");
    bin.P[0] = {0.4f, 0.39f};
    bin.P[3] = {0.395f, 0.405f};
    table.Bins.push_back(bin);
    TBinEllipse e;
    SetBinName(e.Name, "3000");
    e.Cx = 0.437f;
    e.A = 0.0094f;
    e.Angle = 53.1f;
    table.Ellipses.push_back(e);

    const std::optional<TBinEditTexts> edits = table.BinRowEdits(1);
    ASSERT_TRUE(edits);
    EXPECT_EQ(edits->Name, u"A1");
    EXPECT_EQ(edits->Corners[0], u"0,4000");
    EXPECT_EQ(edits->Corners[2], u"0,0000");
    EXPECT_EQ(edits->Corners[7], u"0,4050");
    const std::optional<BinEllipseTexts> ellipse = table.EllipseRowEdits(1);
    ASSERT_TRUE(ellipse);
    EXPECT_EQ(ellipse->Name, u"3000");
    EXPECT_EQ(ellipse->X, u"0,4370");
    EXPECT_EQ(ellipse->A, u"0,00940");
    EXPECT_EQ(ellipse->Angle, u"53,10");
    // The header row and rows beyond the list fill nothing.
    for (int row : {0, 2, -1}) {
        EXPECT_FALSE(table.BinRowEdits(row)) << row;
        EXPECT_FALSE(table.EllipseRowEdits(row)) << row;
    }
}

TEST(BinEditorRows, MarkCells) {
    const struct {
        int row, column;
        std::size_t rows;
        bool mark;
    } cases[] = {
        {1, 1, 1, true},  {1, 0, 1, false},  {0, 1, 1, false},
        {2, 1, 1, false}, {30, 1, 40, true}, {31, 1, 40, false},  // rows after 30 cannot be ticked
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsMarkCell(c.row, c.column, c.rows), c.mark) << c.row << " " << c.column;
}

TEST(BinEditorRows, NoticeTexts) {
    const auto messages = [](const QString& key) { return QStringLiteral("<%1>").arg(key); };
    EXPECT_EQ(BinEditNoticeText({}, messages), "");
    EXPECT_EQ(BinEditNoticeText({TBinEditNotice::Key, "M_BIN_ADD_POINT_SUCCESS"}, messages),
              "<M_BIN_ADD_POINT_SUCCESS>");
    EXPECT_EQ(BinEditNoticeText({TBinEditNotice::Literal, kEnglishOnly}, messages), "English only");
    EXPECT_EQ(BinEditNoticeText({TBinEditNotice::EllipseName, ""}, messages),
              "<M_CHK_INPUT_NUMBERS>(<lbElpsName.Caption> 2700~8000)");
    EXPECT_EQ(BinEditNoticeText(CheckBinTitle(u"  \t"), messages),
              "<M_CHK_INPUT_TITLE>(<lbBinEdtTitle.Caption>)");
}

// The table's file: the golden bytes back through Load and Save, a long
// title cut to what its edit holds, and a file that cannot be opened.
TEST(BinEditorRows, LoadAndSaveTheTable) {
    const QString demo = QStringLiteral(LUMORA_SOURCE_DIR "/tests/bins/data/demo_table.txt");
    QFile in(demo);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray golden = in.readAll();
    TBinEditorTable table;
    ASSERT_TRUE(table.Load(demo.toStdU16String()));
    EXPECT_EQ(table.Title, u"Demo");
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("saved.xls"));
    ASSERT_TRUE(table.Save(saved.toStdU16String(), table.Bins, table.Ellipses));
    QFile out(saved);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), golden);

    const QString longTitle = dir.filePath(QStringLiteral("long.xls"));
    QFile f(longTitle);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(40, 'T') + golden.mid(golden.indexOf('\r')));
    f.close();
    table.Load(longTitle.toStdU16String());
    EXPECT_EQ(table.Title, std::u16string(kBinEditTitleLength, u'T'));

    EXPECT_FALSE(table.Load(dir.filePath(QStringLiteral("missing.xls")).toStdU16String()));
    EXPECT_TRUE(table.Bins.empty());
    EXPECT_TRUE(table.Ellipses.empty());
    EXPECT_EQ(table.Title, std::u16string(kBinEditTitleLength, u'T'));
}

// A centre typed with more decimals than the bin file keeps (0.000) is
// stored as the file holds it, so a capture's step is the same before a
// save and after a load; the notice names the stored centre. A centre that
// rounds onto another ellipse's is that ellipse's centre.
TEST(BinEditorRows, ATypedCentreIsStoredAsTheBinFileKeepsIt) {
    const auto messages = [](const QString& key) {
        return key == u"M_ELPS_CENTRE_KEPT" ? QStringLiteral("kept x %1, y %2")
                                            : QStringLiteral("<%1>").arg(key);
    };
    TBinEditorTable table;
    BinEllipseTexts typed{u"3000", u"0.4476", u"0.4075", u"0.0094", u"0.004", u"53.1"};
    const TBinEditNotice added = table.AddEllipse(typed);
    EXPECT_EQ(BinEditNoticeText(added, messages).toStdString(),
              "<M_ELPS_ADD_POINT_SUCCESS>\nkept x 0.448, y 0.407");
    ASSERT_EQ(table.Ellipses.size(), 1u);
    EXPECT_EQ(table.Ellipses[0].Cx, 0.448f);
    EXPECT_EQ(table.Ellipses[0].Cy, 0.407f);
    EXPECT_EQ(table.EllipseRowEdits(1)->X, u"0.4480");

    // What the diagrams classify with, before a save and after a load.
    const float captureX = 0.4476f;
    const float captureY = 0.4075f;
    TBinMgr edited(200);
    edited.SetEllipse(table.Ellipses[0], 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BIN_centre.xls"));
    table.Title = u"Centre";
    ASSERT_TRUE(table.Save(path.toStdU16String(), table.Bins, table.Ellipses));
    TBinMgr loaded(200);
    ASSERT_TRUE(loaded.LoadFile(path.toStdU16String()));
    ASSERT_EQ(loaded.EllipseCount(), 1u);
    EXPECT_EQ(loaded.Ellipses()[0].Cx, table.Ellipses[0].Cx);
    EXPECT_EQ(loaded.Ellipses()[0].Cy, table.Ellipses[0].Cy);
    EXPECT_EQ(edited.GetEllipseStep(captureX, captureY), loaded.GetEllipseStep(captureX, captureY));
    EXPECT_EQ(edited.GetEllipseStep(0.448f, 0.407f), u"0.0");

    // Three decimals or fewer, with either separator: stored as typed, no note.
    BinEllipseTexts plain{u"3500", u"0,409", u"0.394", u"0.0094", u"0.004", u"53.1"};
    const TBinEditNotice exact = table.AddEllipse(plain);
    EXPECT_EQ(BinEditNoticeText(exact, messages).toStdString(), "<M_ELPS_ADD_POINT_SUCCESS>");
    EXPECT_EQ(table.Ellipses[1].Cx, 0.409f);

    // Rounded onto 3000's centre: refused, on add and on modify.
    BinEllipseTexts onto{u"4000", u"0.4481", u"0.4074", u"0.0094", u"0.004", u"53.1"};
    EXPECT_EQ(table.AddEllipse(onto),
              (TBinEditNotice{TBinEditNotice::Key, "M_ELPS_POINT_MOD_OVERLAP"}));
    onto.Name = u"3500";
    EXPECT_EQ(table.ModifyEllipse(onto),
              (TBinEditNotice{TBinEditNotice::Key, "M_ELPS_POINT_MOD_OVERLAP"}));
    EXPECT_EQ(table.Ellipses[1].Cx, 0.409f);

    // Modify rounds as add does.
    table.DecimalSeparator = ',';
    BinEllipseTexts moved{u"3500", u"0.40949", u"0.39351", u"0.0094", u"0.004", u"53.1"};
    const TBinEditNotice modified = table.ModifyEllipse(moved);
    EXPECT_EQ(BinEditNoticeText(modified, messages).toStdString(),
              "<M_ELPS_MOD_POINT_SUCCESS>\nkept x 0,409, y 0,394");
    EXPECT_EQ(table.Ellipses[1].Cx, 0.409f);
    EXPECT_EQ(table.Ellipses[1].Cy, 0.394f);
}

}  // namespace

namespace {

// An ellipse name is read as every box reads a whole number: the system's
// digit groups first ("4.000" on a German system), then plain digits.
TEST(BinEditorRows, AnEllipseNameIsATypedWholeNumberFrom2700To8000) {
    const struct {
        const char* System;
        const char16_t* Typed;
        const char16_t* Name;  // null: refused with the name's message
    } cases[] = {
        {"de_DE", u"4.000", u"4000"},  {"en_US", u"4,000", u"4000"},
        {"de_CH", u"4'000", u"4000"},  {"de_CH", u"4\u2019000", u"4000"},
        {"fr_FR", u"4 000", u"4000"},  {"en_US", u"03000", u"3000"},
        {"de_DE", u"2700", u"2700"},   {"de_DE", u"8000", u"8000"},
        {"de_DE", u"2699", nullptr},   {"de_DE", u"8001", nullptr},
        {"de_DE", u"4000,5", nullptr}, {"en_US", u"3000K", nullptr},
        {"en_US", u"-3000", nullptr},  {"en_US", u"99999999999999999999", nullptr},
        {"en_US", u"abc", nullptr},
    };
    for (const auto& c : cases) {
        const TDefaultLocaleScope system{QLocale(QLatin1String(c.System))};
        const std::u16string typed = c.Typed;
        SCOPED_TRACE(std::string(c.System) + " " + QString::fromStdU16String(typed).toStdString());
        TBinEditorTable table;
        BinEllipseTexts edits{typed, u"0.4476", u"0.4075", u"0.0094", u"0.004", u"53.1"};
        const TBinEditNotice added = table.AddEllipse(edits);
        if (!c.Name) {
            // A whole number outside 2700..8000 is told its range.
            const bool whole = typed == u"2699" || typed == u"8001" || typed == u"-3000" ||
                               typed == u"99999999999999999999";
            EXPECT_EQ(added, (TBinEditNotice{TBinEditNotice::EllipseName,
                                             whole ? kEllipseNameOutOfRange : ""}));
            EXPECT_TRUE(table.Ellipses.empty());
            continue;
        }
        ASSERT_EQ(table.Ellipses.size(), 1u);
        EXPECT_EQ(QString::fromStdU16String(table.EllipseRowEdits(1)->Name).toStdString(),
                  QString::fromStdU16String(c.Name).toStdString());
        // The same name typed again is no new ellipse; modifying finds it.
        BinEllipseTexts again{typed, u"0.3", u"0.3", u"0.0094", u"0.004", u"53.1"};
        EXPECT_EQ(table.AddEllipse(again),
                  (TBinEditNotice{TBinEditNotice::Key, "M_ELPS_USE_REPEAT_NAME"}));
        EXPECT_EQ(table.ModifyEllipse(again).kind, TBinEditNotice::Key);
        EXPECT_EQ(table.Ellipses.size(), 1u);
        EXPECT_EQ(table.Ellipses[0].Cx, 0.3f);
    }
}

}  // namespace

// The bin editor: every message path of its buttons, the delete marks, the
// closing checks, the change kinds, the grids' texts and the bin file
// through the dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <string>
#include <vector>

#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/shown_whole.h"
#include "app/window/language_texts.h"
#include "binning/bin_editor_rules.h"
#include "binning/editor_fixture.h"
#include "bins/bin_file.h"

namespace {

using Corners = std::vector<const char*>;

// Each list holds four corners as x,y pairs in the order x0,y0,x1,y1,x2,y2,x3,y3. Square A covers
// 0.25 to 0.5 on both axes. Square B covers 0.5 to 0.75 in x, so it shares A's edge at x = 0.5.
// The free square, 0.1 to 0.2, touches neither.
const Corners kSquareA = {"0.25", "0.25", "0.5", "0.25", "0.5", "0.5", "0.25", "0.5"};
const Corners kSquareB = {"0.5", "0.25", "0.75", "0.25", "0.75", "0.5", "0.5", "0.5"};
const Corners kFree = {"0.1", "0.1", "0.2", "0.1", "0.2", "0.2", "0.1", "0.2"};

// An unreadable file gives an empty array. The golden-bytes test asserts non-empty first, so a
// missing file cannot pass as equal bytes.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// LUMORA_SOURCE_DIR is a string-literal macro joined to the relative path at compile time, so the
// test finds its data wherever it runs.
QString demoPath() { return QStringLiteral(LUMORA_SOURCE_DIR "/tests/bins/data/demo_table.txt"); }

// Joins gtest's Test with TEditorFixture, which supplies the editor and TakeShown. The tests treat
// TakeShown as the messages shown since the previous call. Each test gets its own temporary
// directory.
class BinEditor : public ::testing::Test, public TEditorFixture {
protected:
    // Copies all eight texts into Edits[0..7] in the same x,y order. The list must hold at least
    // eight entries, since nothing checks its size.
    void setCorners(const Corners& corners) {
        for (int i = 0; i < 8; ++i)
            editor->Edits[i]->setText(QString::fromUtf8(corners[static_cast<std::size_t>(i)]));
    }
    void setBin(const QString& name, const Corners& corners) {
        editor->edtName->setText(name);
        setCorners(corners);
    }
    // A fatal ASSERT inside this void helper only leaves the helper. The calling test goes on, but
    // gtest still marks it failed and prints the bin's name.
    void addBin(const QString& name, const Corners& corners) {
        setBin(name, corners);
        editor->tbBinEdtAddClick();
        ASSERT_EQ(TakeShown(), QStringList{"M_BIN_ADD_POINT_SUCCESS"}) << name.toStdString();
    }
    void setEllipse(const char* name, const char* x, const char* y, const char* a, const char* b,
                    const char* angle) {
        editor->edtElpsName->setText(QString::fromUtf8(name));
        editor->edtElpsX->setText(QString::fromUtf8(x));
        editor->edtElpsY->setText(QString::fromUtf8(y));
        editor->edtElpsA->setText(QString::fromUtf8(a));
        editor->edtElpsB->setText(QString::fromUtf8(b));
        editor->edtElpsAngle->setText(QString::fromUtf8(angle));
    }
    // Names are read back through BinName, so the comparisons below are on std::string rather than
    // on the stored name buffers.
    std::vector<std::string> binNames() const {
        std::vector<std::string> names;
        for (const TBinQuad& b : editor->Bins()) names.emplace_back(BinName(b.Name));
        return names;
    }
    std::vector<std::string> ellipseNames() const {
        std::vector<std::string> names;
        for (const TBinEllipse& e : editor->Ellipses()) names.emplace_back(BinName(e.Name));
        return names;
    }
    QStringList cornerTexts() const {
        QStringList texts;
        for (int i = 0; i < 8; ++i) texts << editor->Edits[i]->text();
        return texts;
    }
    // Rows are counted from 1 here, matching the editor's click handlers, where row 0 is the
    // header. Row 1 is therefore grid item row 0.
    QString gridText(QTableWidget* grid, int row, int column) const {
        return grid->item(row - 1, column)->text();
    }
    // Column 1 is the delete-mark column headed "Del". A row counts as marked only when its check
    // state is exactly Qt::Checked.
    bool marked(QTableWidget* grid, int row) const {
        return grid->item(row - 1, 1)->data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    // QTemporaryDir removes its folder when the fixture is destroyed, so files written by one test
    // never reach another.
    QTemporaryDir dir;
};

// Every refusal of adding or modifying a bin: its message, and no change to
// the list, the edits or the change flags.
TEST_F(BinEditor, BinRefusalsShowTheirMessageAndChangeNothing) {
    addBin(QStringLiteral("A"), kSquareA);
    addBin(QStringLiteral("B"), kSquareB);
    // The two adds leave a single pending kind 1 to take here. Taking it first makes the refusals
    // below expect 0, which shows they set no change.
    ASSERT_EQ(editor->TakeChangeKind(), 1);
    struct Case {
        bool modify;
        const char* name;
        Corners corners;
        const char* message;
    };
    // This square lies wholly inside square A.
    const Corners overlapA = {"0.3", "0.3", "0.4", "0.3", "0.4", "0.4", "0.3", "0.4"};
    // The third corner, (0.12, 0.12), is pulled in towards the first, so the outline has a reflex
    // corner and is not convex.
    const Corners dart = {"0.1", "0.1", "0.2", "0.1", "0.12", "0.12", "0.1", "0.2"};
    // All four corners are the same point, a shape with no area, which is refused the same way as
    // the dart.
    const Corners point = {"0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1"};
    // The 0.4999 case overlaps A by 0.0001 in x; the same square starting at 0.5 would only share
    // A's edge. "1.0001" and an empty corner are refused with the same number message as "0.3x".
    // For Modify, "Q" names no bin. Modifying A onto x 0.45 to 0.6 overlaps B, which is a
    // different bin from the one being modified.
    const std::vector<Case> cases = {
        {false, "", kFree, "M_BIN_USE_EMPTY_NAME"},
        {false, "A", kFree, "M_BIN_USE_REPEAT_NAME"},
        {false, "Bé", kFree, "English only"},
        {false, "C", overlapA, "M_BIN_POINT_OVERLAP"},
        // A shared edge is no overlap, but a step over it is.
        {false,
         "C",
         {"0.4999", "0.25", "0.6", "0.25", "0.6", "0.5", "0.4999", "0.5"},
         "M_BIN_POINT_OVERLAP"},
        {false,
         "C",
         {"0.3x", "0.1", "0.2", "0.1", "0.2", "0.2", "0.1", "0.2"},
         "M_BIN_DATA_NO_FLOAT"},
        {false,
         "C",
         {"1.0001", "0.1", "0.2", "0.1", "0.2", "0.2", "0.1", "0.2"},
         "M_BIN_DATA_NO_FLOAT"},
        {false, "C", {"", "0.1", "0.2", "0.1", "0.2", "0.2", "0.1", "0.2"}, "M_BIN_DATA_NO_FLOAT"},
        {false, "C", dart, "M_BIN_POINT_NOT_CONVEX"},
        {false, "C", point, "M_BIN_POINT_NOT_CONVEX"},
        {true, "Aé", kFree, "English only"},
        {true, "Q", kFree, "M_BIN_DEL_NO_NAME"},
        {true,
         "A",
         {"0.45", "0.25", "0.6", "0.25", "0.6", "0.5", "0.45", "0.5"},
         "M_BIN_POINT_MOD_OVERLAP"},
        {true,
         "A",
         {"0.1", "-", "0.2", "0.1", "0.2", "0.2", "0.1", "0.2"},
         "M_BIN_DATA_MOD_NO_FLOAT"},
        {true, "A", dart, "M_BIN_POINT_NOT_CONVEX"},
    };
    // Snapshot of the corners before any refusal, so each case checks that the stored floats stay
    // exactly equal.
    const std::vector<TBinQuad> before = editor->Bins();
    for (const Case& c : cases) {
        // Label added to every failing expectation, so a broken case names its button, bin name
        // and expected message.
        const std::string where =
            std::string(c.modify ? "modify " : "add ") + c.name + " " + c.message;
        setBin(QString::fromUtf8(c.name), c.corners);
        // The edits are read after setBin, so the check below proves a refusal leaves the typed
        // texts in place rather than clearing them.
        const QStringList corners = cornerTexts();
        // The ternary picks the Modify or Add button handler for the case.
        c.modify ? editor->tbBinEdtModifyClick() : editor->tbBinEdtAddClick();
        EXPECT_EQ(TakeShown(), QStringList{QString::fromUtf8(c.message)}) << where;
        ASSERT_EQ(editor->Bins().size(), before.size()) << where;
        for (std::size_t i = 0; i < before.size(); ++i)
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(editor->Bins()[i].P[k].X, before[i].P[k].X) << where;
                EXPECT_EQ(editor->Bins()[i].P[k].Y, before[i].P[k].Y) << where;
            }
        EXPECT_EQ(editor->edtName->text(), QString::fromUtf8(c.name)) << where;
        EXPECT_EQ(cornerTexts(), corners) << where;
        EXPECT_EQ(editor->TakeChangeKind(), 0) << where;
        EXPECT_EQ(editor->sgBinTlb->rowCount(), 2) << where;
    }
}

// A successful Add clears the name and all eight corner edits. Two adds still leave only one
// pending kind 1.
TEST_F(BinEditor, BinsAreAddedAndModified) {
    addBin(QStringLiteral("A"), kSquareA);
    // A name of spaces is not empty.
    addBin(QStringLiteral("   "), kFree);
    EXPECT_EQ(binNames(), (std::vector<std::string>{"A", "   "}));
    EXPECT_EQ(editor->edtName->text(), "");
    EXPECT_EQ(cornerTexts(), QStringList(8, QString()));
    EXPECT_EQ(editor->sgBinTlb->rowCount(), 2);
    EXPECT_EQ(editor->TakeChangeKind(), 1);

    // Modifying A with corners that overlap only its own old ones.
    setBin(QStringLiteral("A"), {"0.26", "0.26", "0.49", "0.26", "0.49", "0.49", "0.26", "0.49"});
    editor->tbBinEdtModifyClick();
    EXPECT_EQ(TakeShown(), QStringList{"M_BIN_MOD_POINT_SUCCESS"});
    EXPECT_EQ(binNames(), (std::vector<std::string>{"A", "   "}));
    // The new third corner is stored as 0.49. The grid's column 6 holds P[2].X, because columns 2
    // to 9 are x0,y0 through x3,y3, and it shows four decimals as "0.4900".
    EXPECT_FLOAT_EQ(editor->Bins()[0].P[2].X, 0.49f);
    EXPECT_EQ(gridText(editor->sgBinTlb, 1, 6), "0.4900");
    EXPECT_EQ(editor->edtName->text(), "");
    EXPECT_EQ(editor->TakeChangeKind(), 1);

    // With overlapping allowed, the same quadrangle twice.
    editor->sChkBinEdtOverlap->click();
    EXPECT_TRUE(editor->OverlapAllowed());
    addBin(QStringLiteral("A2"), {"0.26", "0.26", "0.49", "0.26", "0.49", "0.49", "0.26", "0.49"});
    editor->sChkBinEdtOverlap->click();
    setBin(QStringLiteral("A3"), {"0.26", "0.26", "0.49", "0.26", "0.49", "0.49", "0.26", "0.49"});
    editor->tbBinEdtAddClick();
    EXPECT_EQ(TakeShown(), QStringList{"M_BIN_POINT_OVERLAP"});
    EXPECT_EQ(binNames(), (std::vector<std::string>{"A", "   ", "A2"}));
}

// A crossed corner order is stored uncrossed.
TEST_F(BinEditor, CrossedCornersAreStoredInAnUncrossedOrder) {
    // Going (0,0),(1,1),(1,0),(0,1) jumps across the square's diagonal, so two edges cross. The
    // editor stores the corners as (1,0),(0,0),(0,1),(1,1), and the first grid row shows x0 =
    // 1.0000 and y0 = 0.0000.
    addBin(QStringLiteral("Z"), {"0", "0", "1", "1", "1", "0", "0", "1"});
    ASSERT_EQ(editor->Bins().size(), 1u);
    const TBinQuad& z = editor->Bins()[0];
    const float want[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(z.P[k].X, want[k][0]) << k;
        EXPECT_EQ(z.P[k].Y, want[k][1]) << k;
    }
    EXPECT_EQ(gridText(editor->sgBinTlb, 1, 2), "1.0000");
    EXPECT_EQ(gridText(editor->sgBinTlb, 1, 3), "0.0000");
}

// Every message path of the ellipse panel, the name written back as a
// plain number, and what the list holds afterwards.
TEST_F(BinEditor, EllipseMessagePaths) {
    // Switches to the ellipse panel, then adds ellipse 3000. Ellipse changes are reported as
    // change kind 2, while bins are kind 1.
    editor->ShowPanel(true);
    setEllipse("3000", "0.437", "0.404", "0.0094", "0.004", "53.1");
    editor->tbElpsEdtAddClick();
    ASSERT_EQ(TakeShown(), QStringList{"M_ELPS_ADD_POINT_SUCCESS"});
    ASSERT_EQ(editor->TakeChangeKind(), 2);
    // Message for a name that is not all digits. The range text 2700~8000 is added to the message
    // key.
    const QString nameMessage = QStringLiteral("Numbers only(Name : 2700~8000)");
    // A whole number outside the range is told its range.
    const QString rangeMessage = QStringLiteral("M_OUT_OF_RANGE(Name : 2700~8000)");
    struct Case {
        bool modify;
        const char* name;
        const char* x;
        const char* a;
        const char* angle;
        QString message;
        const char* nameAfter;  // the name edit afterwards
    };
    // Every refusal below uses y 0.404 and b 0.004 (set at 246). "03500" comes back in the name
    // edit as "3500" even though the angle check then refuses it. "99999999999" does not fit in 32
    // bits, but it is told the range rather than failing. With x 0.437 the centre equals 3000's,
    // and even on Add this is refused with the MOD_OVERLAP message.
    const std::vector<Case> cases = {
        {false, "", "0.3", "0.01", "10", "M_ELPS_USE_EMPTY_NAME", ""},
        {false, "3000", "0.3", "0.01", "10", "M_ELPS_USE_REPEAT_NAME", "3000"},
        {false, "3500", "abc", "0.01", "10", "M_ELPS_DATA_NO_FLOAT", "3500"},
        {false, "3500", "1.5", "0.01", "10", "M_ELPS_XY_DATA_ERROR", "3500"},
        {false, "3500", "0.3", "0", "10", "M_ELPS_AB_DATA_ERROR", "3500"},
        {false, "3500", "0.3", "0.01", "360.5", "M_ELPS_ANGLE_DATA_ERROR", "3500"},
        {false, "3500", "0.437", "0.01", "10", "M_ELPS_POINT_MOD_OVERLAP",
         "3500"},  // 3000's centre
        {false, "03500", "0.3", "0.01", "360.5", "M_ELPS_ANGLE_DATA_ERROR", "3500"},
        {false, "2699", "0.3", "0.01", "10", rangeMessage, "2699"},
        {false, "8001", "0.3", "0.01", "10", rangeMessage, "8001"},
        {false, "3000K", "abc", "0.01", "10", nameMessage, "3000K"},  // the name check comes first
        {false, "99999999999", "0.3", "0.01", "10", rangeMessage, "99999999999"},
        {true, "4000", "0.3", "0.01", "10", "M_ELPS_NAME_NONEXIST_NAME", "4000"},
        {true, "3000", "0.3", "0.01", "400", "M_ELPS_ANGLE_DATA_ERROR", "3000"},
        {true, "3000", "-0.1", "0.01", "10", "M_ELPS_XY_DATA_ERROR", "3000"},
    };
    // After every refusal the list still holds only 3000, with its centre unchanged, the x edit
    // keeps what was typed, and no change kind is pending.
    for (const Case& c : cases) {
        const std::string where =
            std::string(c.modify ? "modify " : "add ") + c.name + " " + c.message.toStdString();
        setEllipse(c.name, c.x, "0.404", c.a, "0.004", c.angle);
        c.modify ? editor->tbElpsEdtModifyClick() : editor->tbElpsEdtAddClick();
        EXPECT_EQ(TakeShown(), QStringList{c.message}) << where;
        EXPECT_EQ(ellipseNames(), std::vector<std::string>{"3000"}) << where;
        EXPECT_FLOAT_EQ(editor->Ellipses()[0].Cx, 0.437f) << where;
        EXPECT_EQ(editor->edtElpsName->text(), QString::fromUtf8(c.nameAfter)) << where;
        EXPECT_EQ(editor->edtElpsX->text(), QString::fromUtf8(c.x)) << where;
        EXPECT_EQ(editor->TakeChangeKind(), 0) << where;
    }

    // "03000" is stored as 3000; 360 degrees and x = 1 pass.
    setEllipse("03500", "1", "0.404", "1", "0.004", "360");
    editor->tbElpsEdtAddClick();
    EXPECT_EQ(TakeShown(), QStringList{"M_ELPS_ADD_POINT_SUCCESS"});
    EXPECT_EQ(ellipseNames(), (std::vector<std::string>{"3000", "3500"}));
    EXPECT_EQ(editor->edtElpsName->text(), "");
    EXPECT_EQ(editor->sgElpsTlb->rowCount(), 2);
    // Modify keeps the place and compares the centre only with the others.
    setEllipse("3000", "0.437", "0.404", "0.02", "0.01", "10");
    editor->tbElpsEdtModifyClick();
    EXPECT_EQ(TakeShown(), QStringList{"M_ELPS_MOD_POINT_SUCCESS"});
    // Modifying 3000 at its own centre passes, and its a becomes 0.02.
    EXPECT_FLOAT_EQ(editor->Ellipses()[0].A, 0.02f);
    EXPECT_EQ(editor->TakeChangeKind(), 2);
}

// An empty name or one of digits beyond 32 bits reaches the name check on
// modify (such names can come from a file): refused, nothing thrown.
TEST(BinEditorRules, EllipseNamesBeyondTheCheckAreRefusedOnModify) {
    // Uses the rules table without the dialog. Names set directly with SetBinName skip the name
    // edit's checks, the way names read from a file can.
    TBinEditorTable table;
    TBinEllipse e;
    SetBinName(e.Name, "");
    table.Ellipses.push_back(e);
    SetBinName(e.Name, "99999999999");
    table.Ellipses.push_back(e);
    // Both names reach the name check of ModifyEllipse and come back as an EllipseName notice with
    // Changed false, instead of throwing or changing a value.
    for (const char16_t* name : {u"", u"99999999999"}) {
        BinEllipseTexts texts{name, u"0.3", u"0.3", u"0.01", u"0.01", u"0"};
        const TBinEditNotice n = table.ModifyEllipse(texts);
        EXPECT_EQ(n.kind, TBinEditNotice::EllipseName);
        EXPECT_FALSE(n.Changed);
    }
    // The first ellipse keeps its default centre of 0, and no change kind is recorded.
    EXPECT_EQ(table.Ellipses[0].Cx, 0.0f);
    EXPECT_EQ(table.TakeChangeKind(), 0);
}

TEST_F(BinEditor, TickedRowsAreRemoved) {
    addBin(QStringLiteral("A"), kSquareA);
    addBin(QStringLiteral("B"), kSquareB);
    addBin(QStringLiteral("C"), kFree);
    ASSERT_EQ(editor->TakeChangeKind(), 1);
    // The arguments are row, counted from 1, and column; only column 1 toggles the mark. Rows 1
    // and 3 stay ticked, row 2 is ticked and then unticked, and the column-0 release changes
    // nothing.
    editor->sgBinTlbMouseUp(1, 1);
    editor->sgBinTlbMouseUp(3, 1);
    editor->sgBinTlbMouseUp(2, 1);
    editor->sgBinTlbMouseUp(2, 1);  // ticked and unticked again
    editor->sgBinTlbMouseUp(2, 0);  // not the mark column
    EXPECT_TRUE(marked(editor->sgBinTlb, 1));
    EXPECT_FALSE(marked(editor->sgBinTlb, 2));
    EXPECT_TRUE(marked(editor->sgBinTlb, 3));
    EXPECT_TRUE(TakeShown().isEmpty());

    // A name that no bin has: nothing goes.
    editor->edtName->setText(QStringLiteral("Q"));
    editor->tbBinEdtDeleteClick();
    EXPECT_EQ(TakeShown(), QStringList{"M_BIN_DEL_NO_NAME"});
    EXPECT_EQ(binNames().size(), 3u);
    EXPECT_EQ(editor->TakeChangeKind(), 0);

    // Any existing name removes every ticked row, the named one only if ticked.
    editor->edtName->setText(QStringLiteral("B"));
    editor->tbBinEdtDeleteClick();
    EXPECT_EQ(TakeShown(), QStringList{"M_BIN_DEL_POINT_SUCCESS"});
    EXPECT_EQ(binNames(), std::vector<std::string>{"B"});
    EXPECT_EQ(editor->sgBinTlb->rowCount(), 1);
    EXPECT_EQ(editor->edtName->text(), "");
    EXPECT_EQ(editor->TakeChangeKind(), 1);

    // An existing name and no ticks: nothing removed, no message, a change.
    editor->edtName->setText(QStringLiteral("B"));
    editor->tbBinEdtDeleteClick();
    EXPECT_TRUE(TakeShown().isEmpty());
    EXPECT_EQ(binNames(), std::vector<std::string>{"B"});
    EXPECT_EQ(editor->TakeChangeKind(), 1);
}

// Adds 3000 and 4000 and throws away their messages and change kind, then ticks row 2, which is
// 4000.
TEST_F(BinEditor, TickedEllipsesAreRemoved) {
    setEllipse("3000", "0.437", "0.404", "0.0094", "0.004", "53.1");
    editor->tbElpsEdtAddClick();
    setEllipse("4000", "0.38", "0.38", "0.0094", "0.004", "53.1");
    editor->tbElpsEdtAddClick();
    TakeShown();
    editor->TakeChangeKind();
    editor->sgElpsTlbMouseUp(2, 1);
    editor->edtElpsName->setText(QStringLiteral("5000"));
    editor->tbElpsEdtDeleteClick();
    EXPECT_EQ(TakeShown(), QStringList{"M_ELPS_DEL_NO_NAME"});
    // With the existing name 3000, only the ticked 4000 is removed. Deleting again with nothing
    // ticked shows no message but leaves kind 2 pending.
    editor->edtElpsName->setText(QStringLiteral("3000"));
    editor->tbElpsEdtDeleteClick();
    EXPECT_EQ(TakeShown(), QStringList{"M_ELPS_DEL_POINT_SUCCESS"});
    EXPECT_EQ(ellipseNames(), std::vector<std::string>{"3000"});
    editor->edtElpsName->setText(QStringLiteral("3000"));
    editor->tbElpsEdtDeleteClick();
    EXPECT_TRUE(TakeShown().isEmpty());
    EXPECT_EQ(editor->TakeChangeKind(), 2);
}

// Rows after 30 can be shown and selected but not ticked.
TEST_F(BinEditor, RowsAfterThirtyCannotBeTicked) {
    // Thirty-one strips, each 0.01 wide, start at x = 0.01·i. Neighbours only share edges, so none
    // overlap, and B31 starts at 0.30. They are written to a file and loaded, so no add messages
    // are queued.
    std::vector<TBinQuad> bins(31);
    for (int i = 0; i < 31; ++i) {
        SetBinName(bins[static_cast<std::size_t>(i)].Name, "B" + std::to_string(i + 1));
        const float x = 0.01f * static_cast<float>(i);
        bins[static_cast<std::size_t>(i)].P[0] = {x, 0.1f};
        bins[static_cast<std::size_t>(i)].P[1] = {x + 0.01f, 0.1f};
        bins[static_cast<std::size_t>(i)].P[2] = {x + 0.01f, 0.2f};
        bins[static_cast<std::size_t>(i)].P[3] = {x, 0.2f};
    }
    const QString path = dir.filePath(QStringLiteral("many.txt"));
    ASSERT_TRUE(WriteBinFile(path.toStdString(), "Many", bins, {}, '.'));
    ASSERT_TRUE(editor->LoadBinFile(path));
    ASSERT_EQ(editor->sgBinTlb->rowCount(), 31);

    // Row 31 refuses the tick with "Too much Points!" and its DeleteMark stays 0. A release on its
    // name column shows the same message, while row 30 ticks quietly.
    editor->sgBinTlbMouseUp(31, 1);
    EXPECT_EQ(TakeShown(), QStringList{"Too much Points!"});
    EXPECT_FALSE(marked(editor->sgBinTlb, 31));
    EXPECT_EQ(editor->Bins()[30].DeleteMark, 0);
    editor->sgBinTlbMouseUp(31, 0);
    EXPECT_EQ(TakeShown(), QStringList{"Too much Points!"});
    editor->sgBinTlbMouseUp(30, 1);
    EXPECT_TRUE(TakeShown().isEmpty());
    EXPECT_TRUE(marked(editor->sgBinTlb, 30));
    // Row 31 is still selected by a click.
    editor->sgBinTlbClick(31);
    EXPECT_EQ(editor->edtName->text(), "B31");
    EXPECT_EQ(editor->Edits[0]->text(), "0.3000");
}

// A real button release over the mark cell goes through the grid's viewport.
TEST_F(BinEditor, MouseReleaseOverTheMarkCellTicksTheRow) {
    // Shows the dialog at 657×488 so the grid has real cell geometry. The point is the centre of
    // the mark cell of the first row, in viewport coordinates as visualItemRect gives them.
    addBin(QStringLiteral("A"), kSquareA);
    editor->resize(657, 488);
    editor->show();
    QTableWidget* grid = editor->sgBinTlb;
    const QPoint at = grid->visualItemRect(grid->item(0, 1)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // On a release the button that changed is LeftButton, but no buttons are still held, hence
    // NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid->viewport()->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Both events go straight to the viewport, with no event loop in between, just as a real press
    // and release over the cell would arrive.
    QApplication::sendEvent(grid->viewport(), &press);
    QApplication::sendEvent(grid->viewport(), &release);
    EXPECT_EQ(editor->Bins()[0].DeleteMark, 1);
    EXPECT_TRUE(marked(grid, 1));
    // The click copied the row into the edits as well.
    EXPECT_EQ(editor->edtName->text(), "A");
    EXPECT_EQ(editor->Edits[2]->text(), "0.5000");
}

// A left-button drag from one row to another, or a key, puts the row it
// ends on into the edits, as a click on that row does; in both grids.
TEST_F(BinEditor, ADragOrAKeyShowsTheRowItEndsOn) {
    // Three rows in each grid, so a drag can pass from the first row through the second to the
    // third.
    addBin(QStringLiteral("A"), kSquareA);
    addBin(QStringLiteral("B"), kSquareB);
    addBin(QStringLiteral("C"), kFree);
    setEllipse("3000", "0.437", "0.404", "0.0094", "0.004", "53.1");
    editor->tbElpsEdtAddClick();
    setEllipse("4000", "0.38", "0.38", "0.0094", "0.004", "53.1");
    editor->tbElpsEdtAddClick();
    setEllipse("5000", "0.34", "0.35", "0.0094", "0.004", "53.1");
    editor->tbElpsEdtAddClick();
    TakeShown();
    editor->resize(657, 488);
    const struct {
        bool Ellipses;
        QTableWidget* Grid;
        QLineEdit* Name;
        QStringList Names;
    } cases[] = {
        {false, editor->sgBinTlb, editor->edtName, {"A", "B", "C"}},
        {true, editor->sgElpsTlb, editor->edtElpsName, {"3000", "4000", "5000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Ellipses);
        // processEvents lets the newly shown panel lay out its grid before visualItemRect is read.
        editor->ShowPanel(c.Ellipses);
        editor->show();
        QApplication::processEvents();
        QTableWidget* grid = c.Grid;
        // Centre of the name cell of a row; here rows are counted from 0, as QTableWidget counts
        // them.
        const auto at = [grid](int row) {
            return grid->visualItemRect(grid->item(row, 0)).center();
        };
        const auto send = [grid](QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
            QMouseEvent event(type, point, grid->viewport()->mapToGlobal(point), Qt::LeftButton,
                              buttons, Qt::NoModifier);
            QApplication::sendEvent(grid->viewport(), &event);
        };
        // A press on row 0, then moves with the left button held over rows 1 and 2. The current
        // row follows the drag, and the name edit shows row 2 before the button is released.
        send(QEvent::MouseButtonPress, at(0), Qt::LeftButton);
        send(QEvent::MouseMove, at(1), Qt::LeftButton);
        send(QEvent::MouseMove, at(2), Qt::LeftButton);
        EXPECT_EQ(grid->currentRow(), 2);
        EXPECT_EQ(c.Name->text(), c.Names[2]);
        send(QEvent::MouseButtonRelease, at(2), Qt::NoButton);
        EXPECT_EQ(c.Name->text(), c.Names[2]);
        // A key that moves the current row.
        grid->setFocus();
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(grid, &up);
        EXPECT_EQ(grid->currentRow(), 1);
        EXPECT_EQ(c.Name->text(), c.Names[1]);
        // Hidden before the other panel is shown, so each case starts from a fresh show.
        editor->hide();
    }
}

TEST_F(BinEditor, ClosingChecksTheTitleOnTheBinPanelOnly) {
    editor->show();
    // A title of only spaces and a tab counts as no title. "Tïtle" is refused as not English. In
    // both cases the dialog stays open.
    editor->edtTitle->setText(QStringLiteral(" \t "));
    editor->tbBinEdtCloseClick();
    EXPECT_EQ(TakeShown(), QStringList{"Title needed(BIN Title)"});
    EXPECT_TRUE(editor->isVisible());
    editor->edtTitle->setText(QStringLiteral("Tïtle"));
    editor->tbBinEdtCloseClick();
    EXPECT_EQ(TakeShown(), QStringList{"English only"});
    EXPECT_TRUE(editor->isVisible());
    // A valid title closes the dialog as Accepted and hands the title over through TitleResult.
    editor->edtTitle->setText(QStringLiteral("Demo"));
    editor->tbBinEdtCloseClick();
    EXPECT_TRUE(TakeShown().isEmpty());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->TitleResult(), "Demo");
    EXPECT_EQ(editor->result(), QDialog::Accepted);

    // The ellipse panel closes with any title.
    editor->ShowPanel(true);
    editor->show();
    editor->edtTitle->setText(QStringLiteral("   "));
    editor->tbElpsEdtCloseClick();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->TitleResult(), "   ");
    EXPECT_TRUE(TakeShown().isEmpty());

    // The window's own close (Escape) takes the title without checks.
    editor->ShowPanel(false);
    editor->show();
    editor->edtTitle->setText(QStringLiteral("X"));
    // reject() is the dialog's own close; the test expects the title "X" and a result of Accepted.
    editor->reject();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->TitleResult(), "X");
    EXPECT_EQ(editor->result(), QDialog::Accepted);
}

TEST_F(BinEditor, ModalRunEndsAccepted) {
    // With a delay of 0 the lambda runs once ShowModal's event loop is running. Without it
    // ShowModal would block with nothing to close it.
    QTimer::singleShot(0, editor.get(), [this] {
        editor->edtTitle->setText(QStringLiteral("T"));
        editor->tbBinEdtCloseClick();
    });
    EXPECT_EQ(editor->ShowModal(), QDialog::Accepted);
    EXPECT_EQ(editor->TitleResult(), "T");
}

// Kinds come out in the order they first happened, bin (1) before ellipse (2), and 0 once none is
// left.
TEST_F(BinEditor, ChangeKindsAreTakenOneAtATime) {
    addBin(QStringLiteral("A"), kSquareA);
    setEllipse("3000", "0.437", "0.404", "0.0094", "0.004", "53.1");
    editor->tbElpsEdtAddClick();
    EXPECT_EQ(editor->TakeChangeKind(), 1);
    EXPECT_EQ(editor->TakeChangeKind(), 2);
    EXPECT_EQ(editor->TakeChangeKind(), 0);
}

TEST_F(BinEditor, NameAndTitleEditsHoldWhatAFileKeeps) {
    // The name edits hold 32 characters and the title 34. QLineEdit cuts longer text set by
    // setText, so 40 N's become 32.
    EXPECT_EQ(editor->edtName->maxLength(), 32);
    EXPECT_EQ(editor->edtElpsName->maxLength(), 32);
    EXPECT_EQ(editor->edtTitle->maxLength(), 34);
    editor->edtName->setText(QString(40, u'N'));
    EXPECT_EQ(editor->edtName->text().size(), 32);
}

// Save, load, save gives the golden bytes of the Demo table; so does the
// same table typed into the editor.
TEST_F(BinEditor, BinFileThroughTheEditorGivesTheGoldenBytes) {
    const QByteArray golden = readFile(demoPath());
    ASSERT_FALSE(golden.isEmpty());
    ASSERT_TRUE(editor->LoadBinFile(demoPath()));
    EXPECT_EQ(editor->edtTitle->text(), "Demo");
    EXPECT_EQ(binNames(), std::vector<std::string>{"A1"});
    EXPECT_EQ(ellipseNames(), std::vector<std::string>{"3000"});
    // Loading a file records no change kind.
    EXPECT_EQ(editor->TakeChangeKind(), 0);
    const QString first = dir.filePath(QStringLiteral("first.txt"));
    // Saving, loading what was saved and saving again must each give the golden bytes, so the load
    // and save together lose nothing.
    ASSERT_TRUE(editor->SaveBinFile(first));
    EXPECT_EQ(readFile(first), golden);
    ASSERT_TRUE(editor->LoadBinFile(first));
    const QString second = dir.filePath(QStringLiteral("second.txt"));
    ASSERT_TRUE(editor->SaveBinFile(second));
    EXPECT_EQ(readFile(second), golden);

    // A second, independent editor set to ',' receives the same table by typing. Its texts mix '.'
    // and ',' (for example "0,415" and "0.395"), and both are read.
    TEditorFixture fresh;
    fresh.editor->SetDecimalSeparator(',');
    fresh.editor->edtTitle->setText(QStringLiteral("Demo"));
    fresh.editor->edtName->setText(QStringLiteral("A1"));
    const char* corners[] = {"0.4", "0.39", "0.42", "0.395", "0,415", "0,41", "0.395", "0.405"};
    for (int i = 0; i < 8; ++i) fresh.editor->Edits[i]->setText(QString::fromLatin1(corners[i]));
    fresh.editor->tbBinEdtAddClick();
    fresh.editor->edtElpsName->setText(QStringLiteral("3000"));
    // The centre typed as 0.43724 and 0,40449 is kept as 0.437 and 0.404. The success message adds
    // this, written with the editor's ',' separator.
    fresh.editor->edtElpsX->setText(QStringLiteral("0.43724"));
    fresh.editor->edtElpsY->setText(QStringLiteral("0,40449"));
    fresh.editor->edtElpsA->setText(QStringLiteral("0.0094"));
    fresh.editor->edtElpsB->setText(QStringLiteral("0.004"));
    fresh.editor->edtElpsAngle->setText(QStringLiteral("53.1"));
    fresh.editor->tbElpsEdtAddClick();
    // The centre is kept with the file's three decimals, and the box says so.
    EXPECT_EQ(fresh.TakeShown(),
              (QStringList{"M_BIN_ADD_POINT_SUCCESS",
                           "M_ELPS_ADD_POINT_SUCCESS\ncentre kept 0,437, 0,404"}));
    // Column 2 of the ellipse grid is the centre x, shown with four decimals as "0,4370".
    EXPECT_EQ(fresh.editor->sgElpsTlb->item(0, 2)->text(), "0,4370");
    const QString typed = dir.filePath(QStringLiteral("typed.txt"));
    ASSERT_TRUE(fresh.editor->SaveBinFile(typed));
    // The typed table saves to the same golden bytes, so the display separator does not change the
    // file.
    EXPECT_EQ(readFile(typed), golden);
}

// Grid texts with the separator handed in; a row click copies them into the
// edits and Modify keeps the values.
TEST_F(BinEditor, GridTextsAndRowClicksKeepTheValues) {
    ASSERT_TRUE(editor->LoadBinFile(demoPath()));
    // Changing the separator after loading rewrites the grid texts. Corners show four decimals, a
    // and b five ("0,00940"), and the angle two.
    editor->SetDecimalSeparator(',');
    EXPECT_EQ(gridText(editor->sgBinTlb, 1, 0), "A1");
    EXPECT_FALSE(marked(editor->sgBinTlb, 1));
    const QStringList binRow = {"0,4000", "0,3900", "0,4200", "0,3950",
                                "0,4150", "0,4100", "0,3950", "0,4050"};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(gridText(editor->sgBinTlb, 1, c + 2), binRow[c]) << c;
    const QStringList ellipseRow = {"3000", "", "0,4370", "0,4040", "0,00940", "0,00400", "53,10"};
    // Column 1 of the ellipse row is left out of the loop; the expected list holds an empty text
    // in its place.
    for (int c : {0, 2, 3, 4, 5, 6})
        EXPECT_EQ(gridText(editor->sgElpsTlb, 1, c), ellipseRow[c]) << c;
    EXPECT_EQ(editor->sgBinTlb->horizontalHeaderItem(1)->text(), "Del");
    EXPECT_EQ(editor->sgElpsTlb->horizontalHeaderItem(0)->text(), "Ellipse Name");

    const std::vector<TBinQuad> bins = editor->Bins();
    const std::vector<TBinEllipse> ellipses = editor->Ellipses();
    // The row click copies the ','-texts into the edits, and Modify reads them back to exactly the
    // stored floats, so four decimals lose nothing here.
    editor->sgBinTlbClick(1);
    EXPECT_EQ(editor->edtName->text(), "A1");
    EXPECT_EQ(cornerTexts(), binRow);
    editor->tbBinEdtModifyClick();
    EXPECT_EQ(TakeShown(), QStringList{"M_BIN_MOD_POINT_SUCCESS"});
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(editor->Bins()[0].P[k].X, bins[0].P[k].X);
        EXPECT_EQ(editor->Bins()[0].P[k].Y, bins[0].P[k].Y);
    }
    editor->sgElpsTlbClick(1);
    EXPECT_EQ(editor->edtElpsName->text(), "3000");
    EXPECT_EQ(editor->edtElpsAngle->text(), "53,10");
    editor->tbElpsEdtModifyClick();
    EXPECT_EQ(TakeShown(), QStringList{"M_ELPS_MOD_POINT_SUCCESS"});
    const TBinEllipse& e = editor->Ellipses()[0];
    EXPECT_EQ(e.Cx, ellipses[0].Cx);
    EXPECT_EQ(e.A, ellipses[0].A);
    EXPECT_EQ(e.Angle, ellipses[0].Angle);
    // The name edit was cleared by the successful Modify at 580. Clicking header row 0 leaves it
    // empty.
    editor->sgBinTlbClick(0);  // the header row copies nothing
    EXPECT_EQ(editor->edtName->text(), "");
}

// A file that cannot be opened empties both lists and keeps the title.
TEST_F(BinEditor, UnopenableFileEmptiesTheListsAndKeepsTheTitle) {
    ASSERT_TRUE(editor->LoadBinFile(demoPath()));
    // The failed load clears both lists and both grids but keeps the title "Demo" from the earlier
    // load.
    EXPECT_FALSE(editor->LoadBinFile(dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_EQ(editor->edtTitle->text(), "Demo");
    EXPECT_TRUE(editor->Bins().empty());
    EXPECT_TRUE(editor->Ellipses().empty());
    EXPECT_EQ(editor->sgBinTlb->rowCount(), 0);
    EXPECT_EQ(editor->sgElpsTlb->rowCount(), 0);
    // Saving into a folder that does not exist returns false.
    EXPECT_FALSE(editor->SaveBinFile(dir.filePath(QStringLiteral("no/such/folder/x.txt"))));
}

// The shipped language file gives every text of the dialog in every
// language, and the composed messages read as sentences.
TEST_F(BinEditor, ShippedLanguageFileCoversTheEditor) {
    const IniFile shipped(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    // FormShow sets the dialog's texts for each language code. No component's caption or hint may
    // begin with its own class name.
    TBinEdt translated(nullptr, {}, &shipped);
    for (const QString& code : LanguageCodes()) {
        translated.SetLanguage(code);
        translated.FormShow();
        for (const TComponent& c : translated.Components()) {
            const std::string where =
                code.toStdString() + " " + c.Object->objectName().toStdString();
            EXPECT_FALSE(ComponentCaption(c.Object).startsWith(c.ClassName)) << where;
            EXPECT_FALSE(ComponentHint(c.Object).startsWith(c.ClassName)) << where;
        }
    }
    // After switching to DEU, the Add button's text must be the German one from the shipped file.
    translated.SetLanguage(QStringLiteral("DEU"));
    translated.show();
    EXPECT_EQ(translated.tbBinEdtAdd->text(), "Hinzufügen");
    translated.hide();

    // The message function turns each key into its ENG text from the shipped file. The three
    // composed messages come out in call order: the "26x0" name, the empty title, and Modify on a
    // bin list that is empty.
    TBinEdt english(nullptr, [&](const QString& key) {
        return LanguageMessage(&shipped, key, QStringLiteral("ENG"));
    });
    english.ShowPanel(true);
    english.edtElpsName->setText(QStringLiteral("26x0"));
    english.tbElpsEdtAddClick();
    english.edtTitle->setText(QString());
    english.tbBinEdtCloseClick();
    english.edtName->setText(QStringLiteral("A"));
    english.tbBinEdtModifyClick();
    EXPECT_EQ(TakeShown(),
              (QStringList{"Please enter a whole number(Name : 2700~8000)",
                           "Please enter a title(BIN Title)", "No bin has this name."}));
}

}  // namespace

namespace {

// Both panels with the Demo table and a ticked row, as a person sees them:
// each picture has the dialog's size and is not blank. With LUMORA_SHOTS_DIR
// set the pictures are written there (on an X server, e.g. under xvfb-run
// with QT_QPA_PLATFORM=xcb, a grab of the screen itself).
TEST_F(BinEditor, BothPanelsAsAPersonSeesThem) {
    // Loads the Demo table, ticks its first bin and types A2 into the name edit, so each picture
    // shows a mark and an edit in use.
    const IniFile shipped(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    TBinEdt shown(nullptr, KeyAsText, &shipped);
    ASSERT_TRUE(shown.LoadBinFile(demoPath()));
    shown.sgBinTlbMouseUp(1, 1);
    shown.edtName->setText(QStringLiteral("A2"));
    shown.SetLanguage(QStringLiteral("ENG"));
    const QByteArray folder = qgetenv("LUMORA_SHOTS_DIR");
    for (bool ellipses : {false, true}) {
        shown.ShowPanel(ellipses);
        shown.show();
        // Repeated processEvents passes give layout and painting time before the widget is
        // grabbed.
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
        QPixmap picture = shown.grab();
        // On xcb the picture is taken from the screen after a short wait. The 700×540 region is
        // larger than the 657×488 dialog, so the whole window is inside it.
        if (QGuiApplication::platformName() == u"xcb") {
            QThread::msleep(300);  // let the X server draw the window
            QApplication::processEvents();
            picture =
                QGuiApplication::primaryScreen()->grabWindow(0, shown.x(), shown.y(), 700, 540);
        }
        EXPECT_GE(picture.width(), 657);
        const QImage image = picture.toImage();
        // A pixel near the corner and one inside the dialog must differ; a blank picture would
        // give the same colour at both.
        EXPECT_NE(image.pixel(20, 20), image.pixel(400, 300)) << "blank picture";
        // Pictures are saved only when LUMORA_SHOTS_DIR names a folder, one file per panel.
        if (!folder.isEmpty())
            picture.save(QString::fromLocal8Bit(folder) +
                         (ellipses ? QStringLiteral("/bin_editor_ellipses.png")
                                   : QStringLiteral("/bin_editor_bins.png")));
        shown.hide();
    }
}

}  // namespace

// Both panels of the editor show their texts whole in every language of
// the shipped language file.
TEST(BinEditorTexts, ShownWholeInEveryLanguage) {
    // This test has no fixture, so it calls EnsureEditorApplication itself before building a
    // dialog.
    EnsureEditorApplication();
    const IniFile lang(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    for (const QString& code : LanguageCodes()) {
        SCOPED_TRACE(code.toStdString());
        // A new dialog for each language, so one language's texts cannot carry over into the next.
        TBinEdt editor(
            nullptr, [&](const QString& key) { return LanguageMessage(&lang, key, code); }, &lang);
        editor.SetLanguage(code);
        for (const bool ellipses : {false, true}) {
            editor.ShowPanel(ellipses);
            editor.show();
            QApplication::processEvents();
            // TextsNotShownWhole returns one text per problem it finds; the joined list is printed
            // when it is not empty.
            const QStringList faults = TextsNotShownWhole(editor);
            EXPECT_TRUE(faults.isEmpty())
                << "ellipses " << ellipses << ": " << faults.join("; ").toStdString();
            editor.hide();
        }
    }
}

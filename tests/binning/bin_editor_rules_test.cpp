// The bin editor's hand-over between its grids and edits, and its message
// texts, without the dialog.
#include "binning/bin_editor_rules.h"

#include <gtest/gtest.h>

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

}  // namespace

/*
 * Tests the polygon helpers and TBinMgr. It checks signed area and point-in-convex-polygon tests,
 * and FindBins, which returns the names of every bin holding a point, comma-joined in slot order.
 * It also covers GetEllipseStep, which gives a point's step from the nearest ellipse as text, the
 * slot and capacity rules of SetBin, SetEllipse and SetBinCount, and LoadFile on good, missing,
 * empty, broken and oversized files. Records come from the local square builder and the support
 * helpers, and tables come from the checked-in data folder.
 */
#include "bins/bin_mgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/text_util.h"
#include "bin_test_support.h"
#include "bins/polygon.h"

namespace {

// Corners go (x0,y0), (x1,y0), (x1,y1), (x0,y1), which is counter-clockwise with y upward.
// clockwise takes them in reverse through index 3 - i, giving (x0,y1), (x1,y1), (x1,y0), (x0,y0).
TBinQuad square(const char* name, float x0, float y0, float x1, float y1, bool clockwise = false) {
    TBinQuad q;
    SetBinName(q.Name, name);
    const TBinPoint ccw[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) q.P[i] = ccw[clockwise ? 3 - i : i];
    return q;
}

TEST(Polygon, SignedAreaByOrientation) {
    const TBinPoint unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const TBinPoint reversed[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    const TBinPoint triangle[3] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}};
    // Shoelace values: the unit square gives +1 counter-clockwise and -1 reversed; the right
    // triangle with legs 0.5 gives 0.5·0.5/2 = 0.125; a count of 0 gives 0.
    EXPECT_DOUBLE_EQ(SignedArea(4, unit), 1.0);
    EXPECT_DOUBLE_EQ(SignedArea(4, reversed), -1.0);
    EXPECT_DOUBLE_EQ(SignedArea(3, triangle), 0.125);
    EXPECT_DOUBLE_EQ(SignedArea(0, unit), 0.0);
}

TEST(Polygon, PointInConvexPolygonEdgesAndDegenerateShapes) {
    const TBinPoint unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        TBinPoint p;
        bool inside;
    } cases[] = {
        {{0.5f, 0.5f}, true},     {{0, 0}, true},          {{1, 0.5f}, true},
        {{1.0001f, 0.5f}, false}, {{-0.5f, -0.5f}, false}, {{nan, 0.5f}, false},
    };
    // Points on the boundary (the corner (0,0) and the edge x = 1) count as inside, while a NaN
    // coordinate counts as outside.
    for (const auto& c : cases) EXPECT_EQ(PointInConvexPolygon(c.p, 4, unit), c.inside) << c.p.X;
    // Without area a polygon holds only the points on it.
    const TBinPoint point[4] = {{0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.3f}};
    EXPECT_TRUE(PointInConvexPolygon({0.3f, 0.3f}, 4, point));
    EXPECT_FALSE(PointInConvexPolygon({0.5f, 0.5f}, 4, point));
    // Four corners on the diagonal have no area. Points on that segment are inside, and (1.5,1.5),
    // on the line but beyond (1,1), is not.
    const TBinPoint line[4] = {{0, 0}, {0.5f, 0.5f}, {1, 1}, {0.5f, 0.5f}};
    EXPECT_TRUE(PointInConvexPolygon({0.25f, 0.25f}, 4, line));
    EXPECT_FALSE(PointInConvexPolygon({1.5f, 1.5f}, 4, line));
    // A count of 2 takes only (0,0) and (1,0) from unit, and the centre (0.5,0.5) must not be
    // found in that.
    EXPECT_FALSE(PointInConvexPolygon({0.5f, 0.5f}, 2, unit));
}

TEST(BinMgr, FindBinsInTableOrderAndEitherOrientation) {
    for (bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
        TBinMgr mgr(200);
        // B is always given the opposite winding to A, so each pass holds one bin of each
        // orientation in the same manager.
        mgr.SetBin(square("A", 0.25f, 0.25f, 0.5f, 0.5f, clockwise), 0);
        mgr.SetBin(square("B", 0.5f, 0.25f, 0.75f, 0.5f, !clockwise), 1);
        const struct {
            float x, y;
            const char16_t* names;
        } cases[] = {
            {0.5f, 0.375f, u"A,B"}, {0.375f, 0.375f, u"A"}, {0.625f, 0.375f, u"B"},
            {0.875f, 0.875f, u""},  {0.5f, 0.5f, u"A,B"},   {0.25f, 0.25f, u"A"},
        };
        // A and B share the edge x = 0.5. Points on it, including the shared corner (0.5,0.5),
        // list both names in slot order, and a point outside both gives an empty string.
        for (const auto& c : cases)
            EXPECT_EQ(mgr.FindBins(c.x, c.y), c.names) << c.x << ", " << c.y;
        // Setting the count to 0 hides the bins still stored in the slots, so lookups find
        // nothing.
        mgr.SetBinCount(0);
        EXPECT_EQ(mgr.FindBins(0.375f, 0.375f), u"");
    }
}

TEST(BinMgr, EllipseSteps) {
    // The centre is (0.375,0.375), with a = 0.0625 and b = 0.03125. The expected steps are
    // distance over semi-axis: 0.125 along a is 2a, giving "2.0"; 0.0625 along b is 2b, giving
    // "2.0"; the outline gives "1.0". Turned 90°, a lies along y, so 0.125 across x is 4b, giving
    // "4.0". The no-result cases (no ellipse, a zero axis, no centre within 1, NaN) give "0"
    // without a decimal, and ties between equal centres go to the earlier slot.
    const TBinEllipse flat = makeEllipse("3000", 0.375f, 0.375f, 0.0625f, 0.03125f, 0);
    const TBinEllipse upright = makeEllipse("3000", 0.375f, 0.375f, 0.0625f, 0.03125f, 90);
    const TBinEllipse noB = makeEllipse("3000", 0.375f, 0.375f, 0.0625f, 0, 0);
    const TBinEllipse noA = makeEllipse("3000", 0.375f, 0.375f, 0, 0.03125f, 0);
    const TBinEllipse far = makeEllipse("3000", 5.0f, 5.0f, 0.0625f, 0.03125f, 0);
    const struct {
        const char* what;
        std::vector<TBinEllipse> ellipses;
        float x, y;
        const char16_t* step;
    } cases[] = {
        {"along a", {flat}, 0.5f, 0.375f, u"2.0"},
        {"along b", {flat}, 0.375f, 0.4375f, u"2.0"},
        {"on the outline", {flat}, 0.4375f, 0.375f, u"1.0"},
        {"centre", {flat}, 0.375f, 0.375f, u"0.0"},
        {"turned by 90 degrees", {upright}, 0.375f, 0.5f, u"2.0"},
        {"turned, across", {upright}, 0.5f, 0.375f, u"4.0"},
        {"no ellipse", {}, 0.4f, 0.4f, u"0"},
        {"b is 0", {noB}, 0.4f, 0.4f, u"0"},
        {"a is 0", {noA}, 0.4f, 0.4f, u"0"},
        {"no centre within 1", {far}, 0.4f, 0.4f, u"0"},
        {"nearer centre chosen", {far, flat}, 0.5f, 0.375f, u"2.0"},
        {"the earlier of two at one distance", {flat, upright}, 0.5f, 0.375f, u"2.0"},
        {"the earlier of two, other order", {upright, flat}, 0.5f, 0.375f, u"4.0"},
        {"not a number", {flat}, std::numeric_limits<float>::quiet_NaN(), 0.4f, u"0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh manager for each case, so ellipses from one case never leak into the next.
        TBinMgr mgr(200);
        for (std::size_t i = 0; i < c.ellipses.size(); ++i)
            mgr.SetEllipse(c.ellipses[i], static_cast<int>(i));
        EXPECT_EQ(mgr.GetEllipseStep(c.x, c.y), c.step);
    }
    TBinMgr mgr(1);
    mgr.SetEllipse(flat, 0);
    // The third argument sets the decimal separator: the outline step becomes "1,0".
    EXPECT_EQ(mgr.GetEllipseStep(0.4375f, 0.375f, ','), u"1,0");
}

TEST(BinMgr, SlotsAndCounts) {
    TBinMgr mgr(5);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(mgr.SetBin(square("Q", 0, 0, 1, 1), i));
    EXPECT_EQ(mgr.BinCount(), 5u);
    TBinQuad marked = square("New", 0, 0, 0.5f, 0.5f);
    marked.DeleteMark = 1;
    // Writing a record whose DeleteMark is set drops the count from 5 to that slot plus one (1).
    // The stored copy then has its mark cleared to 0.
    EXPECT_TRUE(mgr.SetBin(marked, 0));
    EXPECT_EQ(mgr.BinCount(), 1u);
    EXPECT_EQ(BinName(mgr.Bins()[0].Name), "New");
    EXPECT_EQ(mgr.Bins()[0].DeleteMark, 0);
    // Slots beyond the capacity are refused and change nothing.
    EXPECT_FALSE(mgr.SetBin(marked, 5));
    EXPECT_FALSE(mgr.SetBin(marked, -1));
    EXPECT_FALSE(mgr.SetEllipse(makeEllipse("3000", 0.4f, 0.4f, 0.01f, 0.01f, 0), 5));
    EXPECT_EQ(mgr.BinCount(), 1u);
    EXPECT_EQ(mgr.EllipseCount(), 0u);
    // The count is clamped to the capacity: asking for 9 with 5 slots gives 5.
    mgr.SetBinCount(9);
    EXPECT_EQ(mgr.BinCount(), 5u);
    // A negative capacity becomes 0 slots.
    EXPECT_EQ(TBinMgr(-3).Capacity(), 0);
}

TEST(BinMgr, LoadFileReplacesTheTableOrKeepsItWhenUnreadable) {
    TBinMgr mgr(200);
    // A successful load records the path, replaces title, bins and ellipses, and makes the bins
    // searchable at once.
    EXPECT_TRUE(mgr.LoadFile(binDataPath("demo_table.txt")));
    EXPECT_EQ(mgr.FilePath(), binDataPath("demo_table.txt"));
    EXPECT_EQ(mgr.Title(), "Demo");
    EXPECT_EQ(mgr.BinCount(), 1u);
    EXPECT_EQ(mgr.EllipseCount(), 1u);
    EXPECT_EQ(mgr.FindBins(0.41f, 0.40f), u"A1");

    ScratchDir dir;
    // A missing file fails, yet the path is still recorded while the table from the earlier load
    // stays as it was.
    EXPECT_FALSE(mgr.LoadFile(dir / "missing.xls"));
    EXPECT_EQ(mgr.FilePath(), dir / "missing.xls");
    EXPECT_EQ(mgr.Title(), "Demo");
    EXPECT_EQ(mgr.BinCount(), 1u);
    EXPECT_EQ(mgr.EllipseCount(), 1u);

    // A table with no rows loads successfully and empties both counts.
    EXPECT_TRUE(mgr.LoadFile(binDataPath("empty_table.txt")));
    EXPECT_EQ(mgr.Title(), "Empty");
    EXPECT_EQ(mgr.BinCount(), 0u);
    EXPECT_EQ(mgr.EllipseCount(), 0u);

    // Part of a file: what was read before the bad line stays.
    writeBytes(dir / "broken.xls",
               "B\r\nA\t\r\n0\t0\r\n1\t0\r\n1\t1\r\n0\t1\r\n\t\t\t\t\t\r\n"
               "CCT\tPoint(cx)\tPoint(cy)\ta\tb\tEllipse Rotation Angle\r\n"
               "3000\t0.4\t0.4\t0.01\t0.01\t0\r\n3500\tx\r\n");
    // The file holds a title row "B", bin "A" with four corners, the separator, the header, one
    // good ellipse and then the row "3500\tx". The load reports failure but the table is replaced
    // by what came before that row: title B, 1 bin, 1 ellipse.
    EXPECT_FALSE(mgr.LoadFile(dir / "broken.xls"));
    EXPECT_EQ(mgr.Title(), "B");
    EXPECT_EQ(mgr.BinCount(), 1u);
    EXPECT_EQ(mgr.EllipseCount(), 1u);

    TBinMgr small(2);
    // The file holds 3 quadrangles but the manager has 2 slots, so the load fails and keeps the
    // first 2.
    EXPECT_FALSE(small.LoadFile(binDataPath("ansi_quadrangles.txt")));
    EXPECT_EQ(small.BinCount(), 2u);
}

// Nominal CCT quadrangles of ANSI C78.377-2008, written by hand as a bin file.
TEST(BinMgr, AnsiQuadranglesClassifyTheirCentresAndSharedCorners) {
    TBinMgr mgr(200);
    ASSERT_TRUE(mgr.LoadFile(binDataPath("ansi_quadrangles.txt")));
    ASSERT_EQ(mgr.BinCount(), 3u);
    EXPECT_EQ(mgr.EllipseCount(), 0u);
    // Corners as the file holds them.
    const auto v = [](const char* text) { return SpcTextToFloatA(text); };
    const struct {
        float x, y;
        const char16_t* names;
    } cases[] = {
        {0.4578f, 0.4101f, u"2700K"},
        {0.4338f, 0.4030f, u"3000K"},
        {0.4073f, 0.3917f, u"3500K"},
        {v("0.4562"), v("0.4260"), u"2700K,3000K"},
        {v("0.4147"), v("0.3814"), u"3000K,3500K"},
        {0.30f, 0.50f, u""},
    };
    for (const auto& c : cases) EXPECT_EQ(mgr.FindBins(c.x, c.y), c.names) << c.x << ", " << c.y;
}

TEST(BinMgr, NamesReadAsUtf8OrWindows1252) {
    TBinMgr mgr(2);
    // Both é forms decode to U+00E9: the two-byte UTF-8 sequence and the single byte 0xE9 read as
    // Windows-1252.
    TBinQuad q = square("\xC3\xA9t\xE9", 0, 0, 1, 1);  // UTF-8 e-acute, then a lone 1252 byte
    mgr.SetBin(q, 0);
    EXPECT_EQ(mgr.FindBins(0.5f, 0.5f), u"\u00E9t\u00E9");
    SetBinName(q.Name, "\x80");
    mgr.SetBin(q, 1);
    // The byte 0x80 reads as U+20AC under Windows-1252. Both bins cover the whole unit square, so
    // both names come back in slot order.
    EXPECT_EQ(mgr.FindBins(0.5f, 0.5f), u"\u00E9t\u00E9,\u20AC");
}

}  // namespace

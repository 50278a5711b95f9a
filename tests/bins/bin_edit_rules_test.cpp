/*
 * Tests the bin editor's checks without any widgets: corner and ellipse texts parsed into numbers,
 * the overlap of two quadrangles, the scaling of coordinates for the overlap test, the uncrossing
 * of corner orders, convexity, and the name tests. Two texts helpers build the eight corner texts,
 * x then y for each corner, either from literals or from a quad's floats. CheckBinEdits takes
 * those texts, whether the bin is added or modified, the modified bin's name, the current list and
 * whether overlap is allowed, and returns one kBinEdits code. reversed and the corner permutations
 * check that no result depends on the direction or starting corner.
 */
#include "bins/bin_edit_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_util.h"
#include "bin_test_support.h"

namespace {

// Widens each byte to one char16_t, so only ASCII text comes through as written; the literals and
// std::to_string output here are ASCII.
std::u16string u16(const char* text) {
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

BinCornerTexts texts(std::array<const char*, 8> t) {
    BinCornerTexts out;
    for (std::size_t i = 0; i < 8; ++i) out[i] = u16(t[i]);
    return out;
}

BinCornerTexts texts(const TBinQuad& q) {
    BinCornerTexts out;
    for (int i = 0; i < 4; ++i) {
        out[2 * i] = u16(std::to_string(q.P[i].X).c_str());
        out[2 * i + 1] = u16(std::to_string(q.P[i].Y).c_str());
    }
    return out;
}

// Walks the same corners in the opposite direction (0,1,2,3 becomes 3,2,1,0), turning
// counter-clockwise into clockwise without moving the shape.
TBinQuad reversed(TBinQuad q) {
    std::swap(q.P[0], q.P[3]);
    std::swap(q.P[1], q.P[2]);
    return q;
}

TEST(BinEditRules, CornerTextsAreNumbersNotAbove1) {
    const TBinQuad square = makeQuad("S", {0.2f, 0.2f, 0.3f, 0.2f, 0.3f, 0.3f, 0.2f, 0.3f});
    // Accepted: plain decimals, a comma as separator, a minus sign and 1 itself. Rejected:
    // anything above 1, empty text, a lone '-', trailing letters, a non-ASCII digit, an exponent
    // and a leading '.'.
    const struct {
        const char16_t* text;
        int result;
    } cases[] = {
        {u"1", kBinEditsGood},
        {u"1.0001", kBinEditsBadNumber},
        {u"-0.1", kBinEditsGood},
        {u"", kBinEditsBadNumber},
        {u"0,3127", kBinEditsGood},
        {u"0", kBinEditsGood},
        {u"-", kBinEditsBadNumber},
        {u"0.3x", kBinEditsBadNumber},
        {u"\u0660.5", kBinEditsBadNumber},
        {u"1e-3", kBinEditsBadNumber},
        {u".5", kBinEditsBadNumber},
        // Beyond what the bin file can write back.
        {u"-20000000000000", kBinEditsBadNumber},
    };
    for (const auto& c : cases) {
        // The text stands for P3's x; every value that passes gives a convex quadrangle once
        // uncrossed.
        BinCornerTexts corners = texts(square);
        // Slot 4 is the x of the third corner, P[2], which starts at 0.3.
        corners[4] = c.text;
        // With an empty list and no name, no overlap can arise: only the numbers and the shape are
        // tested.
        EXPECT_EQ(CheckBinEdits(corners, kCheckAdd, u"", {}, false), c.result)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
}

// Squares along x from 0.25 to 0.5 and from 0.5 to 0.75, y from 0.25 to 0.5.
const TBinQuad kLeft = makeQuad("L", {0.25f, 0.25f, 0.5f, 0.25f, 0.5f, 0.5f, 0.25f, 0.5f});
const TBinQuad kRight = makeQuad("R", {0.5f, 0.25f, 0.75f, 0.25f, 0.75f, 0.5f, 0.5f, 0.5f});
// Pushes R's left edge 0.0001 into L: a strip that thin must still count as overlap, while the
// shared edge of kLeft and kRight must not.
const TBinQuad kRightMoved =
    makeQuad("R", {0.4999f, 0.25f, 0.75f, 0.25f, 0.75f, 0.5f, 0.4999f, 0.5f});
const TBinQuad kInner = makeQuad("I", {0.3f, 0.3f, 0.4f, 0.3f, 0.4f, 0.4f, 0.3f, 0.4f});
const TBinQuad kFar = makeQuad("F", {0.8f, 0.8f, 0.9f, 0.8f, 0.9f, 0.9f, 0.8f, 0.9f});

TEST(BinEditRules, QuadsOverlapThroughTheClippingLibrary) {
    const struct {
        const char* what;
        const TBinQuad& a;
        const TBinQuad& b;
        bool overlap;
    } cases[] = {
        {"common edge", kLeft, kRight, false},
        {"moved to 0.4999", kLeft, kRightMoved, true},
        {"one inside the other", kLeft, kInner, true},
        {"the other inside", kInner, kLeft, true},
        {"apart", kLeft, kFar, false},
        {"the same", kLeft, kLeft, true},
    };
    // Each pair is tried in all four combinations of winding, so an overlap never depends on the
    // direction of the corners.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool reverseA : {false, true})
            for (bool reverseB : {false, true}) {
                const TBinQuad a = reverseA ? reversed(c.a) : c.a;
                const TBinQuad b = reverseB ? reversed(c.b) : c.b;
                EXPECT_EQ(QuadsOverlap(a.P, b.P), c.overlap) << reverseA << reverseB;
            }
    }
}

// Scales by 10000 in double and truncates toward zero. 0.7f is 0.69999998... as a double, times
// 10000 gives 6999.9998..., which truncates to 6999; -0.7f gives -6999 the same way. The huge
// negative value ends at -1e15 and NaN at 0.
TEST(BinEditRules, ClipperCoordinatesTruncateTheDoubleProduct) {
    EXPECT_EQ(ClipperCoordinate(0.7f), 6999);
    EXPECT_EQ(ClipperCoordinate(0.5f), 5000);
    EXPECT_EQ(ClipperCoordinate(-0.7f), -6999);
    EXPECT_EQ(ClipperCoordinate(1.0f), 10000);
    EXPECT_EQ(ClipperCoordinate(-3.0e38f), -1000000000000000LL);
    EXPECT_EQ(ClipperCoordinate(std::numeric_limits<float>::quiet_NaN()), 0);
}

// An added copy of R overlaps R itself; kFar touches neither bin.
TEST(BinEditRules, OverlapWithTheList) {
    const std::vector<TBinQuad> bins = {kLeft, kRight};
    const BinCornerTexts moved = texts(kRightMoved);
    EXPECT_EQ(CheckBinEdits(texts(kRight), kCheckAdd, u"", bins, false), kBinEditsOverlap);
    EXPECT_EQ(CheckBinEdits(moved, kCheckAdd, u"", bins, false), kBinEditsOverlap);
    EXPECT_EQ(CheckBinEdits(texts(kFar), kCheckAdd, u"", bins, false), kBinEditsGood);
    // Allowed overlap: a copy of a bin passes.
    EXPECT_EQ(CheckBinEdits(texts(kLeft), kCheckAdd, u"", bins, true), kBinEditsGood);
    // Modifying R: its own old corners do not count, L's still do.
    EXPECT_EQ(CheckBinEdits(texts(kRight), kCheckModify, u"R", bins, false), kBinEditsGood);
    // Modifying with the name "R" drops R's own corners from the test, but the moved corners still
    // cut into L.
    EXPECT_EQ(CheckBinEdits(moved, kCheckModify, u"R", bins, false), kBinEditsOverlap);
    // A crossed order is tested in its uncrossed order.
    const BinCornerTexts crossedFar =
        texts({"0.8", "0.8", "0.9", "0.9", "0.9", "0.8", "0.8", "0.9"});
    // Read in order, the corners (0.8,0.8), (0.9,0.9), (0.9,0.8), (0.8,0.9) cross; once uncrossed
    // they are kFar's square and lie apart from both bins.
    EXPECT_EQ(CheckBinEdits(crossedFar, kCheckAdd, u"", bins, false), kBinEditsGood);
    const BinCornerTexts crossedInner =
        texts({"0.3", "0.3", "0.4", "0.4", "0.4", "0.3", "0.3", "0.4"});
    EXPECT_EQ(CheckBinEdits(crossedInner, kCheckAdd, u"", bins, false), kBinEditsOverlap);
}

// ReorderCrossedCorners reports true only when it changed the order. Three corners on a line still
// count as convex, while four on the line y = x enclose no area and do not.
TEST(BinEditRules, CornerOrder) {
    using Q = std::array<TBinPoint, 4>;
    const struct {
        const char* what;
        Q corners;
        bool reordered;
        Q result;
        bool convex;
    } cases[] = {
        {"crossed",
         {{{0, 0}, {1, 1}, {1, 0}, {0, 1}}},
         true,
         {{{1, 0}, {0, 0}, {0, 1}, {1, 1}}},
         true},
        {"crossed the other way",
         {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
         true,
         {{{1, 0}, {0, 0}, {0, 1}, {1, 1}}},
         true},
        {"counter-clockwise",
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
         false,
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
         true},
        {"clockwise",
         {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}},
         false,
         {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}},
         true},
        // A dart: not crossed, so left as it is, and not convex.
        {"concave",
         {{{0, 0}, {1, 0.5f}, {0, 1}, {0.5f, 0.5f}}},
         false,
         {{{0, 0}, {1, 0.5f}, {0, 1}, {0.5f, 0.5f}}},
         false},
        {"three on a line",
         {{{0, 0}, {0.5f, 0}, {1, 0}, {0, 1}}},
         false,
         {{{0, 0}, {0.5f, 0}, {1, 0}, {0, 1}}},
         true},
        {"no area",
         {{{0, 0}, {0.5f, 0.5f}, {1, 1}, {0.25f, 0.25f}}},
         false,
         {{{0, 0}, {0.5f, 0.5f}, {1, 1}, {0.25f, 0.25f}}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Q q = c.corners;
        EXPECT_EQ(ReorderCrossedCorners(q), c.reordered);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(q[i].X, c.result[i].X) << i;
            EXPECT_EQ(q[i].Y, c.result[i].Y) << i;
        }
        EXPECT_EQ(IsConvexQuad(q), c.convex);
    }
}

// Of the 24 orders of one convex quadrangle, 8 go round it (4 starting corners, 2 directions) and
// stay untouched. The other 16 cross: each is reordered into a convex order that a second call
// leaves alone.
TEST(BinEditRules, EveryCrossedOrderOfASquareComesOutConvex) {
    const TBinPoint square[4] = {{0.2f, 0.2f}, {0.6f, 0.25f}, {0.55f, 0.7f}, {0.15f, 0.6f}};
    int perm[4] = {0, 1, 2, 3};
    int crossed = 0;
    do {
        std::array<TBinPoint, 4> q = {square[perm[0]], square[perm[1]], square[perm[2]],
                                      square[perm[3]]};
        const bool wasConvex = IsConvexQuad(q);
        const bool reordered = ReorderCrossedCorners(q);
        crossed += reordered;
        EXPECT_NE(reordered, wasConvex) << perm[0] << perm[1] << perm[2] << perm[3];
        EXPECT_TRUE(IsConvexQuad(q)) << perm[0] << perm[1] << perm[2] << perm[3];
        EXPECT_FALSE(ReorderCrossedCorners(q));
    } while (std::next_permutation(perm, perm + 4));
    EXPECT_EQ(crossed, 16);  // 8 of the 24 orders go round the square
}

// The reordered corners are written back as texts with the given separator: "0.4" read with '.'
// comes back as "0,4" when ',' is passed. An order that needs no change returns false and keeps
// every text.
TEST(BinEditRules, NormalizeCornerOrderRewritesTheTexts) {
    BinCornerTexts crossed = texts({"0", "0", "1", "1", "1", "0", "0", "1"});
    EXPECT_TRUE(NormalizeCornerOrder(crossed, '.'));
    EXPECT_EQ(crossed, texts({"1", "0", "0", "0", "0", "1", "1", "1"}));
    BinCornerTexts decimals = texts({"0.4", "0.3", "0.5", "0.4", "0.5", "0.3", "0.4", "0.4"});
    EXPECT_TRUE(NormalizeCornerOrder(decimals, ','));
    EXPECT_EQ(decimals, texts({"0,5", "0,3", "0,4", "0,3", "0,4", "0,4", "0,5", "0,4"}));
    BinCornerTexts fine = texts({"0", "0", "1", "0", "1", "1", "0", "1"});
    const BinCornerTexts before = fine;
    EXPECT_FALSE(NormalizeCornerOrder(fine, '.'));
    EXPECT_EQ(fine, before);
}

// The dart is refused even when overlap is allowed. The four points on the line y = x give the
// same code.
TEST(BinEditRules, ConcaveOrFlatCornersGetTheirOwnCode) {
    const BinCornerTexts dart = texts({"0", "0", "1", "0.5", "0", "1", "0.5", "0.5"});
    EXPECT_EQ(CheckBinEdits(dart, kCheckAdd, u"", {}, true), kBinEditsNotConvex);
    const BinCornerTexts flat = texts({"0.1", "0.1", "0.2", "0.2", "0.3", "0.3", "0.4", "0.4"});
    EXPECT_EQ(CheckBinEdits(flat, kCheckAdd, u"", {}, false), kBinEditsNotConvex);
}

TEST(BinEditRules, EllipseEdits) {
    const std::vector<TBinEllipse> list = [] {
        TBinEllipse e;
        SetBinName(e.Name, "3000");
        e.Cx = SpcTextToFloatW(u"0.437");
        e.Cy = SpcTextToFloatW(u"0.404");
        e.A = 0.01f;
        e.B = 0.005f;
        return std::vector<TBinEllipse>{e};
    }();
    const struct {
        BinEllipseTexts t;
        int result;
    } cases[] = {
        {{u"4000", u"0.38", u"0.38", u"0.01", u"0.005", u"10"}, kEllipseEditsGood},
        {{u"4000", u"1", u"0", u"1", u"1", u"360"}, kEllipseEditsGood},
        {{u"4000", u"0.38", u"0.38", u"0", u"0.005", u"10"}, kEllipseEditsAxisRange},
        {{u"4000", u"0.38", u"0.38", u"0.01", u"1.5", u"10"}, kEllipseEditsAxisRange},
        {{u"4000", u"0.38", u"0.38", u"0.01", u"0.005", u"360.5"}, kEllipseEditsAngleRange},
        {{u"4000", u"0.38", u"0.38", u"0.01", u"0.005", u"-1"}, kEllipseEditsAngleRange},
        {{u"4000", u"1.01", u"0.38", u"0.01", u"0.005", u"10"}, kEllipseEditsCentreRange},
        {{u"4000", u"0.38", u"-0.1", u"0.01", u"0.005", u"10"}, kEllipseEditsCentreRange},
        {{u"4000", u"0.38", u"0.38", u"0.01", u"0.005", u"x"}, kEllipseEditsBadNumber},
        {{u"4000", u"", u"2", u"0", u"0.005", u"999"}, kEllipseEditsBadNumber},
        {{u"4000", u"0.437", u"0.404", u"0.01", u"0.005", u"10"}, kEllipseEditsSameCentre},
        {{u"4000", u"0,437", u"0,404", u"0.01", u"0.005", u"10"}, kEllipseEditsSameCentre},
        {{u"3000", u"0.437", u"0.404", u"0.01", u"0.005", u"10"}, kEllipseEditsGood},
    };
    // An unreadable number wins over range faults in other boxes, as the empty centre case shows.
    // A new name on an existing centre fails, even with a comma, but "3000" may keep its own
    // centre.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(CheckEllipseEdits(cases[i].t, list), cases[i].result) << "case " << i;
}

// Names compare exactly: "l", "L " and "03000" all count as new, and a single blank is not an
// empty name.
TEST(BinEditRules, NameTests) {
    const std::vector<TBinQuad> bins = {kLeft, kRight};
    std::vector<TBinEllipse> ellipses(1);
    SetBinName(ellipses[0].Name, "3000");
    EXPECT_TRUE(IsEmptyName(u""));
    EXPECT_FALSE(IsEmptyName(u" "));
    EXPECT_TRUE(IsEmptyEllipseName(u""));
    EXPECT_FALSE(IsNewBinName(u"L", bins));
    EXPECT_TRUE(IsNewBinName(u"l", bins));
    EXPECT_TRUE(IsNewBinName(u"L ", bins));
    EXPECT_FALSE(IsNewEllipseName(u"3000", ellipses));
    EXPECT_TRUE(IsNewEllipseName(u"03000", ellipses));
    EXPECT_TRUE(IsAsciiText(u""));
    EXPECT_TRUE(IsAsciiText(u"Bin 7~"));
    EXPECT_FALSE(IsAsciiText(u"B\u00E9"));
    // A tab or blank alone is not visible text; one visible character among them is enough.
    EXPECT_TRUE(HasVisibleText(" x\t"));
    EXPECT_FALSE(HasVisibleText(" \t "));
    EXPECT_FALSE(HasVisibleText(""));
}

}  // namespace

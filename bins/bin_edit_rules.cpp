/*
 * Checks the bin editor's texts before anything is stored. EditNumber turns each text into a
 * float. CheckBinEdits runs a corner set through the range tests, ReorderCrossedCorners,
 * IsConvexQuad and then QuadsOverlap against each listed bin. CheckEllipseEdits tests ranges and a
 * clashing stored centre. Crossing and convexity use exact sign tests in double, while overlap
 * uses the clipping library on integer corners.
 */
#include "bins/bin_edit_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <polyclipping/clipper.hpp>

#include "base/text8.h"
#include "base/text_util.h"
#include "bins/bin_file.h"
#include "bins/polygon.h"
#include "colour/number_text.h"

namespace {

std::array<TBinPoint, 4> cornersOf(const std::array<float, 8>& v) {
    // Values alternate x then y, so v[0], v[1] is P1 and v[6], v[7] is P4.
    return {TBinPoint{v[0], v[1]}, TBinPoint{v[2], v[3]}, TBinPoint{v[4], v[5]},
            TBinPoint{v[6], v[7]}};
}

// Orientation of c against the line a -> b, in double (exact for floats).
int side(TBinPoint a, TBinPoint b, TBinPoint c) {
    const double v = (static_cast<double>(b.X) - a.X) * (static_cast<double>(c.Y) - a.Y) -
                     (static_cast<double>(b.Y) - a.Y) * (static_cast<double>(c.X) - a.X);
    return (v > 0) - (v < 0);
}

// The segments p1-p2 and q1-q2 cross at a point inside both.
bool segmentsCross(TBinPoint p1, TBinPoint p2, TBinPoint q1, TBinPoint q2) {
    // Strict: segments that only touch at a point, or lie on one line, do not count as crossing.
    return side(p1, p2, q1) * side(p1, p2, q2) < 0 && side(q1, q2, p1) * side(q1, q2, p2) < 0;
}

ClipperLib::Path clipperPath(const TBinPoint (&q)[4]) {
    ClipperLib::Path path;
    for (const TBinPoint& p : q)
        path.push_back(ClipperLib::IntPoint(ClipperCoordinate(p.X), ClipperCoordinate(p.Y)));
    return path;
}

bool sameName(const char (&field)[kBinNameLength + 1], std::u16string_view name) {
    // Exact comparison of the stored name, decoded to UTF-16, with the text, with no case folding
    // or trimming.
    return Text8ToUtf16(BinName(field)) == name;
}

std::u16string numberText(float value, char sep) {
    char text[64];
    // Fixed format without a precision gives the shortest text that reads back as the same float;
    // 0.25f with ',' becomes "0,25".
    const auto res = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    std::u16string out;
    if (res.ec != std::errc()) return u"0";
    for (const char* p = text; p < res.ptr; ++p)
        out.push_back(static_cast<char16_t>(*p == '.' ? sep : *p));
    return out;
}

bool readCorners(const BinCornerTexts& texts, std::array<float, 8>& values) {
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!EditNumber(texts[i], values[i])) return false;
    return true;
}

}  // namespace

bool EditNumber(std::u16string_view text, float& value) {
    std::string narrow;
    narrow.reserve(text.size());
    bool digit = false;
    for (char16_t c : text) {
        // NUL also becomes '?', so it cannot end the narrow c_str early and hide the rest of the
        // text.
        narrow.push_back(c > 0 && c < 128 ? static_cast<char>(c) : '?');
        digit = digit || (c >= u'0' && c <= u'9');
    }
    // A text with no digit, such as "." or "-", is refused before IsFloatTextA is asked.
    if (!digit || !IsFloatTextA(narrow.c_str())) return false;
    const std::u16string wide(text);
    value = SpcTextToFloatW(wide.c_str());
    return true;
}

int CheckBinEdits(const BinCornerTexts& corners, int mode, std::u16string_view name,
                  std::span<const TBinQuad> bins, bool overlapAllowed) {
    std::array<float, 8> values{};
    if (!readCorners(corners, values)) return kBinEditsBadNumber;
    // Not above 1, and within what the bin file can write back.
    if (std::any_of(values.begin(), values.end(),
                    [](float v) { return v > 1.0f || !BinCornerFits(v); }))
        return kBinEditsBadNumber;
    std::array<TBinPoint, 4> quad = cornersOf(values);
    // Reordered before the convexity test, so a crossed entry is judged in its uncrossed order.
    ReorderCrossedCorners(quad);
    if (!IsConvexQuad(quad)) return kBinEditsNotConvex;
    if (overlapAllowed) return kBinEditsGood;
    const TBinPoint candidate[4] = {quad[0], quad[1], quad[2], quad[3]};
    for (const TBinQuad& bin : bins) {
        // Modify mode skips every listed bin with the edited name, so the bin's own old corners
        // never count as an overlap.
        if (mode == kCheckModify && sameName(bin.Name, name)) continue;
        if (QuadsOverlap(candidate, bin.P)) return kBinEditsOverlap;
    }
    return kBinEditsGood;
}

long long ClipperCoordinate(float value) {
    constexpr double kLimit = 1e15;
    const double scaled = static_cast<double>(value) * 10000.0;
    // NaN maps to 0 and the clamp keeps the cast in range; 0.25f becomes exactly 2500.
    if (std::isnan(scaled)) return 0;
    return static_cast<long long>(std::clamp(scaled, -kLimit, kLimit));
}

bool QuadsOverlap(const TBinPoint (&a)[4], const TBinPoint (&b)[4]) {
    try {
        ClipperLib::Clipper clipper;
        clipper.AddPath(clipperPath(a), ClipperLib::ptSubject, true);
        clipper.AddPath(clipperPath(b), ClipperLib::ptClip, true);
        ClipperLib::Paths solution;
        if (!clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftNonZero,
                             ClipperLib::pftNonZero))
            return true;  // undecided: refuse rather than let an overlap through
        // Outer rings count positive and holes negative.
        double area = 0.0;
        for (const ClipperLib::Path& ring : solution) area += ClipperLib::Area(ring);
        // Quadrangles that share only an edge or a corner give an intersection of zero area, so
        // they do not overlap.
        return area > 0.0;
    } catch (...) {
        // Any exception from the library counts as an overlap, as a failed Execute does.
        return true;
    }
}

float CornerCross(TBinPoint next, TBinPoint previous, TBinPoint corner) {
    return (previous.X - corner.X) * (next.Y - corner.Y) -
           (previous.Y - corner.Y) * (next.X - corner.X);
}

bool ReorderCrossedCorners(std::array<TBinPoint, 4>& p) {
    // Only the two pairs of opposite edges are tested.
    if (!segmentsCross(p[0], p[1], p[2], p[3]) && !segmentsCross(p[1], p[2], p[3], p[0]))
        return false;
    // i & 3 wraps the index, so at(i + 3) is the corner before P[i].
    const auto at = [&](int i) { return p[static_cast<std::size_t>(i & 3)]; };
    for (int i = 0; i < 4; ++i) {
        // Sides of the edge from P[i] to P[i-1] on which P[i+1] and P[i+2] lie.
        const float m = CornerCross(at(i + 1), at(i + 3), at(i));
        const float l = CornerCross(at(i + 2), at(i + 3), at(i));
        if (m * l >= 0.0f) continue;
        // The first corner whose next two corners lie on opposite sides of its edge to the
        // previous corner decides the new order, and the sign of m picks the swap. For (0,0),
        // (1,1), (1,0), (0,1) this is P[1], with m = 1, giving (1,0), (0,0), (0,1), (1,1).
        if (m < 0.0f)
            p = {at(i + 1), at(i), at(i + 2), at(i + 3)};
        else
            p = {at(i + 1), at(i + 3), at(i + 2), at(i)};
        return true;
    }
    // Edges cross but no corner qualifies: the order is left as it was.
    return false;
}

bool IsConvexQuad(const std::array<TBinPoint, 4>& p) {
    int turns = 0;  // +1 for a left turn, -1 for a right turn, in bits
    for (std::size_t k = 0; k < 4; ++k) {
        const int s = side(p[k], p[(k + 1) & 3], p[(k + 2) & 3]);
        if (s > 0) turns |= 1;
        if (s < 0) turns |= 2;
    }
    // Both bits set means left and right turns are mixed. Collinear triples set neither bit, so
    // four points on one line pass the turns test and are refused only for their zero area.
    return turns != 3 && SignedArea(4, p.data()) != 0.0;
}

bool NormalizeCornerOrder(BinCornerTexts& corners, char sep) {
    std::array<float, 8> values{};
    if (!readCorners(corners, values)) return false;
    std::array<TBinPoint, 4> quad = cornersOf(values);
    // A text that is no number, or an order that is not crossed, leaves the texts untouched.
    if (!ReorderCrossedCorners(quad)) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        corners[2 * i] = numberText(quad[i].X, sep);
        corners[2 * i + 1] = numberText(quad[i].Y, sep);
    }
    return true;
}

int CheckEllipseEdits(const BinEllipseTexts& t, std::span<const TBinEllipse> ellipses) {
    float x = 0, y = 0, a = 0, b = 0, angle = 0;
    if (!EditNumber(t.X, x) || !EditNumber(t.Y, y) || !EditNumber(t.A, a) || !EditNumber(t.B, b) ||
        !EditNumber(t.Angle, angle))
        return kEllipseEditsBadNumber;
    if (!(x >= 0.0f && x <= 1.0f) || !(y >= 0.0f && y <= 1.0f)) return kEllipseEditsCentreRange;
    if (!(a > 0.0f && a <= 1.0f) || !(b > 0.0f && b <= 1.0f)) return kEllipseEditsAxisRange;
    if (!(angle >= 0.0f && angle <= 360.0f)) return kEllipseEditsAngleRange;
    // The centre as it is stored: with the three decimals of the bin file.
    x = BinCentreAsWritten(x);
    y = BinCentreAsWritten(y);
    for (const TBinEllipse& e : ellipses)
        if (!sameName(e.Name, t.Name) && e.Cx == x && e.Cy == y) return kEllipseEditsSameCentre;
    return kEllipseEditsGood;
}

bool IsEmptyName(std::u16string_view text) { return text.empty(); }
bool IsEmptyEllipseName(std::u16string_view text) { return text.empty(); }

bool IsNewBinName(std::u16string_view text, std::span<const TBinQuad> bins) {
    return std::none_of(bins.begin(), bins.end(),
                        [&](const TBinQuad& b) { return sameName(b.Name, text); });
}

bool IsNewEllipseName(std::u16string_view text, std::span<const TBinEllipse> ellipses) {
    return std::none_of(ellipses.begin(), ellipses.end(),
                        [&](const TBinEllipse& e) { return sameName(e.Name, text); });
}

bool IsAsciiText(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 128; });
}

bool HasVisibleText(std::string_view text) {
    // Only space and TAB count as blank; a CR, an LF or any other character makes the text
    // visible.
    return text.find_first_not_of(" \t") != std::string_view::npos;
}

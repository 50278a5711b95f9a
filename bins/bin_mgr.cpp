/*
 * Holds a bin table in two vectors of capacity slots each, with a count per kind marking the used
 * prefix. LoadFile parses a file with limits equal to the capacity and refills slots from 0
 * through SetBin and SetEllipse; each sets its count to index + 1, so filling in order appends.
 * FindBins and GetEllipseStep read only slots below the counts.
 */
#include "bins/bin_mgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/text8.h"
#include "bins/bin_file.h"
#include "bins/polygon.h"
#include "colour/number_text.h"

TBinMgr::TBinMgr(int capacity)
    : capacity_(std::max(capacity, 0)),
      bins_(static_cast<std::size_t>(capacity_)),
      ellipses_(static_cast<std::size_t>(capacity_)) {}

bool TBinMgr::LoadFile(const std::filesystem::path& path) {
    // The path is kept even when the read below fails.
    filePath_ = path;
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return false;
    BinTable table;
    BinReadLimits limits;
    limits.MaxTitle = kManagerTitleLength;
    // With these limits the parser never yields more records than slots, so no SetBin or
    // SetEllipse call below is refused.
    limits.MaxBins = limits.MaxEllipses = static_cast<std::size_t>(capacity_);
    const bool whole = ParseBinTable(bytes.data(), bytes.size(), table, limits);
    title_ = std::move(table.Title);
    // Slots past the new counts keep their old contents but are no longer part of the table.
    binCount_ = ellipseCount_ = 0;
    for (const TBinQuad& quad : table.Bins) SetBin(quad, static_cast<int>(binCount_));
    for (const TBinEllipse& e : table.Ellipses) SetEllipse(e, static_cast<int>(ellipseCount_));
    return whole;
}

bool TBinMgr::SetBin(const TBinQuad& quad, int i) {
    if (i < 0 || i >= capacity_) return false;
    TBinQuad& slot = bins_[static_cast<std::size_t>(i)];
    // The whole field is copied, then the last byte is forced to NUL, so the slot's name always
    // ends within the field.
    std::memcpy(slot.Name, quad.Name, sizeof slot.Name);
    slot.Name[kBinNameLength] = '\0';
    std::copy(std::begin(quad.P), std::end(quad.P), std::begin(slot.P));
    // The count follows the last slot set, so setting a lower slot shrinks the table.
    binCount_ = static_cast<std::uint32_t>(i) + 1;
    return true;
}

bool TBinMgr::SetEllipse(const TBinEllipse& ellipse, int i) {
    if (i < 0 || i >= capacity_) return false;
    TBinEllipse& slot = ellipses_[static_cast<std::size_t>(i)];
    std::memcpy(slot.Name, ellipse.Name, sizeof slot.Name);
    slot.Name[kBinNameLength] = '\0';
    slot.Cx = ellipse.Cx;
    slot.Cy = ellipse.Cy;
    slot.A = ellipse.A;
    slot.B = ellipse.B;
    slot.Angle = ellipse.Angle;
    ellipseCount_ = static_cast<std::uint32_t>(i) + 1;
    return true;
}

void TBinMgr::SetBinCount(std::uint32_t n) {
    // capacity_ is never negative, so the cast is exact.
    binCount_ = std::min(n, static_cast<std::uint32_t>(capacity_));
}

void TBinMgr::SetEllipseCount(std::uint32_t n) {
    ellipseCount_ = std::min(n, static_cast<std::uint32_t>(capacity_));
}

std::u16string TBinMgr::FindBins(float x, float y) const {
    std::u16string names;
    const TBinPoint point{x, y};
    for (std::uint32_t i = 0; i < binCount_; ++i) {
        const TBinQuad& bin = bins_[i];
        if (!PointInConvexPolygon(point, 4, bin.P)) continue;
        if (!names.empty()) names.push_back(u',');
        // BinName stops at the field's first NUL.
        names += Text8ToUtf16(BinName(bin.Name));
    }
    return names;
}

std::u16string TBinMgr::GetEllipseStep(float x, float y, char sep) const {
    // Nearest centre within squared distance 1; the earlier of equals.
    float best = 1.0f;
    const TBinEllipse* chosen = nullptr;
    for (std::uint32_t i = 0; i < ellipseCount_; ++i) {
        const TBinEllipse& e = ellipses_[i];
        const double dx = static_cast<double>(x) - e.Cx;
        const double dy = static_cast<double>(y) - e.Cy;
        const float d = static_cast<float>(dx * dx + dy * dy);
        // The strict comparison keeps the earlier ellipse on a tie and excludes a centre at
        // squared distance exactly 1.
        if (d < best) {
            best = d;
            chosen = &e;
        }
    }
    if (!chosen || chosen->A == 0.0f || chosen->B == 0.0f) return u"0";

    const double theta = static_cast<double>(chosen->Angle) * 3.1415926 / 180.0;
    const float c = static_cast<float>(std::cos(theta));
    const float s = static_cast<float>(std::sin(theta));
    const double a2 = static_cast<double>(chosen->A) * chosen->A;
    const double b2 = static_cast<double>(chosen->B) * chosen->B;
    // Coefficients of the rotated ellipse's quadratic form, so that the root of the form below is
    // 1 on the outline. Example: A = 0.01, B = 0.005, angle 0 give coefA = 10000 and coefB = 0; a
    // point 0.02 right of the centre gives t1 = 4 and the text "2.0".
    const float coefA = static_cast<float>(c * c / a2 + s * s / b2);
    const float coefB = static_cast<float>((1.0 / a2 - 1.0 / b2) * s * c);
    const float coefC = static_cast<float>(s * s / a2 + c * c / b2);
    const double dx = static_cast<double>(x) - chosen->Cx;
    const double dy = static_cast<double>(y) - chosen->Cy;
    const float t1 = static_cast<float>(dx * dx * coefA);
    const float t2 = static_cast<float>(2.0 * coefB * dx * dy);
    const float t3 = static_cast<float>(dy * dy * coefC);
    // The form is positive; rounding must not take the root of a negative sum.
    const double sum = std::max(0.0, static_cast<double>(t1) + t2 + t3);
    std::string text;
    FormatFixed1(text, static_cast<float>(std::sqrt(sum)), sep);
    return Text8ToUtf16(text);
}

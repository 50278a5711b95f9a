// The bin table of a chromaticity diagram: a fixed number of quadrangle and
// ellipse slots, filled from a bin file or slot by slot, and the two
// classifications of a chromaticity point (the bins that contain it, and its
// distance from the nearest ellipse centre in steps of that ellipse).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bins/bin_records.h"

class TBinMgr {
public:
    // capacity slots of each kind (negative counts as 0), all zero.
    explicit TBinMgr(int capacity);
    TBinMgr(const TBinMgr&) = delete;
    TBinMgr& operator=(const TBinMgr&) = delete;

    // Keeps the path and reads the bin file into title, bins and ellipses
    // (from slot 0). A file that cannot be opened leaves the table as it was
    // and gives false. Otherwise the file's table replaces it; the result is
    // false when part of the file could not be read or it held more records
    // than the slots (the first capacity records are kept).
    bool LoadFile(const std::filesystem::path& path);

    // Copies name and corners (name and values of an ellipse) into slot i;
    // the count becomes i + 1. False, changing nothing, for a slot outside
    // 0 .. capacity - 1.
    bool SetBin(const TBinQuad& quad, int i);
    bool SetEllipse(const TBinEllipse& ellipse, int i);

    // The names of the bins that contain (x, y) or have it on their outline,
    // in table order, joined with ","; empty when there is none.
    std::u16string FindBins(float x, float y) const;
    // The point's distance from the nearest ellipse centre in units of that
    // ellipse, with one decimal. "0" when there is no ellipse, no centre lies
    // within distance 1 of the point, or the chosen ellipse has a semi-axis of
    // 0.
    std::u16string GetEllipseStep(float x, float y, char decimalSeparator = '.') const;

    int Capacity() const { return capacity_; }
    const std::filesystem::path& FilePath() const { return filePath_; }
    const std::string& Title() const { return title_; }
    std::uint32_t BinCount() const { return binCount_; }
    std::uint32_t EllipseCount() const { return ellipseCount_; }
    // Counts beyond the capacity are held at the capacity.
    void SetBinCount(std::uint32_t n);
    void SetEllipseCount(std::uint32_t n);
    // All capacity slots; those from the count on are not part of the table.
    const TBinQuad* Bins() const { return bins_.data(); }
    const TBinEllipse* Ellipses() const { return ellipses_.data(); }

private:
    int capacity_;
    std::filesystem::path filePath_;
    std::vector<TBinQuad> bins_;
    std::vector<TBinEllipse> ellipses_;
    std::string title_;
    std::uint32_t binCount_ = 0;
    std::uint32_t ellipseCount_ = 0;
};

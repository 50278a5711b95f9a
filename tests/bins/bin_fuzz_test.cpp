// Fixed-seed fuzzing of the bin file reader: mutated tables, random bytes and
// over-long texts. Each input sits in a heap block of exactly its size, so the
// address sanitizer reports any read past the data.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bin_test_support.h"
#include "bins/bin_file.h"
#include "bins/bin_mgr.h"

namespace {

// One limit for the title-independent counts: it caps the bins and ellipses the reader may return,
// and it is also the manager's capacity, so every index the loops below pass to SetBin and
// SetEllipse is a valid slot.
constexpr std::size_t kSlots = 200;

// Parses one input under fixed limits and asserts that the title, both counts and every name
// length stay within them. It then pushes the result through the manager (slots, a bin lookup and
// an ellipse step at random points) and formats it back to text; those later calls are only
// required to return.
void checkRead(const std::string& input, std::mt19937& rng) {
    // An empty input gives a zero-length array, which is valid, so the empty string is fed through
    // the same path.
    const std::unique_ptr<char[]> data(new char[input.size()]);
    std::memcpy(data.get(), input.data(), input.size());
    BinTable t;
    BinReadLimits limits;
    limits.MaxTitle = kEditorTitleLength;
    limits.MaxBins = limits.MaxEllipses = kSlots;
    ParseBinTable(data.get(), input.size(), t, limits);
    ASSERT_LE(t.Title.size(), kEditorTitleLength);
    ASSERT_LE(t.Bins.size(), kSlots);
    ASSERT_LE(t.Ellipses.size(), kSlots);
    for (const TBinQuad& b : t.Bins) ASSERT_LE(BinName(b.Name).size(), std::size_t{kBinNameLength});
    for (const TBinEllipse& e : t.Ellipses)
        ASSERT_LE(BinName(e.Name).size(), std::size_t{kBinNameLength});

    // What was read classifies and writes again.
    TBinMgr mgr(static_cast<int>(kSlots));
    // i is always below kSlots here, because a failed ASSERT above returns from this void function
    // before the loops run.
    for (std::size_t i = 0; i < t.Bins.size(); ++i) mgr.SetBin(t.Bins[i], static_cast<int>(i));
    for (std::size_t i = 0; i < t.Ellipses.size(); ++i)
        mgr.SetEllipse(t.Ellipses[i], static_cast<int>(i));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    mgr.FindBins(unit(rng), unit(rng));
    mgr.GetEllipseStep(unit(rng), unit(rng));
    std::string text;
    FormatBinTable(text, t.Title, t.Bins, t.Ellipses, '.');
}

// Applies 1 to 8 random edits in sequence, each at a position drawn from 0 to s.size() inclusive,
// so that insertions can also append at the end.
std::string mutate(std::string s, std::mt19937& rng) {
    static const char* const pieces[] = {"\r\n",           "\t", "\r",  "\n", "CCT", "-", ",", ".",
                                         "\t\t\t\t\t\r\n", "\0", "\xFF"};
    const int edits = std::uniform_int_distribution<int>(1, 8)(rng);
    for (int k = 0; k < edits; ++k) {
        // Because at may equal s.size(), the flip, drop and repeat cases test at < s.size() first,
        // while insert and resize accept the end position.
        const std::size_t at =
            s.empty() ? 0 : std::uniform_int_distribution<std::size_t>(0, s.size())(rng);
        switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
            case 0:  // flip a byte
                if (at < s.size()) s[at] = static_cast<char>(rng());
                break;
            case 1:  // drop a run
                if (at < s.size())
                    s.erase(at, std::uniform_int_distribution<std::size_t>(1, 12)(rng));
                break;
            case 2: {  // insert a structural piece
                const char* p = pieces[rng() % std::size(pieces)];
                // The "\0" piece has strlen 0; the max with 1 makes it insert the single NUL byte,
                // which a C string could not carry otherwise.
                s.insert(at, p, std::max<std::size_t>(1, std::strlen(p)));
                break;
            }
            case 3:  // a long run of one byte: over-long titles, names, cells
                s.insert(at, std::uniform_int_distribution<std::size_t>(20, 400)(rng),
                         "0a\t-9,"[rng() % 6]);
                break;
            case 4:  // repeat a stretch
                if (at < s.size())
                    s.insert(at,
                             s.substr(at, std::uniform_int_distribution<std::size_t>(1, 60)(rng)));
                break;
            default:  // cut the end
                // at is at most s.size(), so this only shortens or keeps the string; at 0 it
                // empties it.
                s.resize(at);
                break;
        }
    }
    return s;
}

TEST(BinFileFuzz, MutatedTablesAndRandomBytes) {
    // A fixed seed makes every run feed the same inputs, so a failing case reproduces exactly.
    std::mt19937 rng(20261214);
    const std::string bases[] = {fileBytes(binDataPath("demo_table.txt")),
                                 fileBytes(binDataPath("ansi_quadrangles.txt")),
                                 fileBytes(binDataPath("empty_table.txt"))};
    for (const std::string& base : bases)
        for (int i = 0; i < 3000; ++i) checkRead(mutate(base, rng), rng);
    for (int i = 0; i < 1000; ++i) {
        // Lengths from 0 to 300, so the empty input is among the cases.
        std::string bytes(std::uniform_int_distribution<std::size_t>(0, 300)(rng), '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        checkRead(bytes, rng);
    }
}

// 300 bins and 300 ellipses exceed kSlots (200), so the reader must stop at the limits and
// checkRead's count assertions are exercised at their bound.
TEST(BinFileFuzz, ThreeHundredBinsAndEllipses) {
    std::mt19937 rng(7);
    std::string text = "Three hundred\r\n";
    for (int i = 0; i < 300; ++i)
        text += "B" + std::to_string(i) + "\t\r\n0.1\t0.1\r\n0.2\t0.1\r\n0.2\t0.2\r\n0.1\t0.2\r\n";
    // In this layout, a row of five tabs and then the header row separate the quadrangle section
    // from the ellipse rows.
    text += "\t\t\t\t\t\r\nCCT\tPoint(cx)\tPoint(cy)\ta\tb\tEllipse Rotation Angle\r\n";
    for (int i = 0; i < 300; ++i)
        text += std::to_string(2700 + i) + "\t0.4\t0.4\t0.01\t0.005\t45\r\n";
    checkRead(text, rng);
    for (int i = 0; i < 200; ++i) checkRead(mutate(text, rng), rng);
}

}  // namespace

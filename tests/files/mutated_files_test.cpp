// Mutated copies of valid files (fixed seed): every read ends in false or in
// a consistent item, never reads past its input (the sanitizers watch), and
// a refused table adds nothing.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "files/measurement_file.h"
#include "files/measurement_table.h"
#include "files/reader_steps.h"
#include "files/spectrum_text.h"

namespace {

using namespace files_test;

// Applies one to four random edits (overwrite, insert, erase a run, truncate) to a copy of s,
// stopping early once s is empty.
std::string mutate(std::string s, std::mt19937& rng) {
    const char pool[] = "0123456789\t\r\n ,.-nmPSxyuvIDeE\xA2\xC3\x80";
    std::uniform_int_distribution<int> ops(1, 4);
    const int n = ops(rng);
    for (int k = 0; k < n && !s.empty(); ++k) {
        // The loop condition keeps s non-empty here, so size() - 1 cannot wrap around.
        std::uniform_int_distribution<std::size_t> at(0, s.size() - 1);
        // sizeof pool counts the terminating NUL, so the last index allowed is sizeof pool - 2 and
        // the NUL is never picked.
        std::uniform_int_distribution<std::size_t> pick(0, sizeof pool - 2);
        const std::size_t p = at(rng);
        switch (ops(rng)) {
            case 1:
                s[p] = pool[pick(rng)];
                break;
            case 2:
                s.insert(p, 1, pool[pick(rng)]);
                break;
            case 3:
                // Erases 1 to 40 characters, clamped to what follows p: with size 10, p 7 and a
                // draw of 55, 1 + 55 % 40 = 16 is clamped to 3.
                s.erase(p, std::min<std::size_t>(s.size() - p, 1 + at(rng) % 40));
                break;
            case 4:
                // Truncating at p = 0 empties s and ends the loop.
                s.resize(p);
                break;
        }
    }
    return s;
}

// A failing ASSERT here returns only from this helper, not from the calling test.
void expectConsistent(const TMeasureResult& r) {
    ASSERT_GE(r.RawCount, 1);
    ASSERT_LE(r.RawCount, kRawPointCapacity);
    ASSERT_GE(r.Spectrum->Count, 1);
    ASSERT_LE(r.Spectrum->Count, kSpectrumCapacity);
}

TEST(MutatedFiles, ReadersEndInFalseOrAConsistentItem) {
    ItemPtr src = computedItem(u"HT500N", 380, whiteLed(380, 780, 5.0));
    CopyToField(src->Memo, u"memo");
    const std::string measurement = MeasurementFileText(src.get(), '.');
    ItemPtr second = computedItem(u"RX610T", 380, planck(2856.0, 380, 780, 5.0));
    std::vector<TSPTankItem*> list{src.get(), second.get()};
    const std::string table = MeasurementTableText(list, ',');
    std::string spectrum;
    for (int nm = 380; nm <= 480; ++nm)
        spectrum += std::to_string(nm) + "\t0." + std::to_string(nm) + "\r\n";

    // The fixed seed replays the same mutations on every run, so a failure can be reproduced from
    // the round printed by SCOPED_TRACE.
    std::mt19937 rng(20241214);
    int accepted = 0;
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        {
            // A fresh item each round keeps one round's partial read from leaking into the next.
            ItemPtr item(NewTankItem());
            if (ReadMeasurementText(NormalizeLineEnds(mutate(measurement, rng)), item.get(), 0)) {
                ++accepted;
                expectConsistent(*item->Result);
                EXPECT_LT(FieldText(item->Model).size(), 16);
            }
        }
        {
            TSPTankItems items;
            const bool ok =
                ReadMeasurementTable(NormalizeLineEnds(mutate(table, rng)), false, items);
            if (!ok) {
                EXPECT_TRUE(items.empty());
            }
        }
        {
            TMeasureResult* r = SpcNewResult();
            // round % 2 and round % 3 vary the last two arguments, so rounds cover their
            // combinations.
            if (ReadSpectrumText(NormalizeLineEnds(mutate(spectrum, rng)), r, round % 2,
                                 round % 3)) {
                expectConsistent(*r);
            }
            // Freed whether or not the read succeeded.
            SpcFreeResult(r);
        }
    }
    // The mutations leave some files valid: the accepting path is exercised.
    EXPECT_GT(accepted, 0);
}

}  // namespace

// The 1-nm sample sets, and the rule that nothing writes into the shared
// tables once they are built.
#include "colour/sample_sets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "colour/illuminants.h"
#include "colour/interpolation.h"
#include "colour/observers.h"

namespace {

// One sample set's expected shape: how many entries it has, how many 1-nm points each entry holds,
// and its first and last wavelength. At 1 nm the count is end − start + 1, so 360..830 gives 471
// and 380..760 gives 381.
struct SetCase {
    TSampleSetId id;
    int entries;
    int count;
    float start, end;
};
// The six sets are listed once and used both by the build test and by the snapshot below, so a set
// added here is covered by both checks.
const SetCase kSetCases[] = {
    {TSampleSetId::Tcs, 15, 471, 360, 830},       {TSampleSetId::Cqs, 15, 471, 360, 830},
    {TSampleSetId::TlciCamera, 3, 381, 380, 760}, {TSampleSetId::TlciPatch, 24, 381, 380, 760},
    {TSampleSetId::Tm30, 99, 401, 380, 780},      {TSampleSetId::Melanopic, 1, 401, 380, 780},
};

// Every shared table and set, as bytes, to prove that nothing wrote them.
std::vector<unsigned char> snapshotOfSharedTables() {
    // Bytes are appended in a fixed order, so two snapshots taken at different times can be
    // compared with ==. Each spectrum is copied as a whole TSpectrum record, including any Values
    // slots past its Count.
    std::vector<unsigned char> bytes;
    auto add = [&](const void* p, std::size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    // Three observers with three functions each (j = 0, 1, 2).
    for (TObserverType code : {kObserverCie1931, kObserverCie1964, kObserverJuddVos1978})
        for (int j = 0; j < 3; ++j) add(SpcObserverTable(code, j), sizeof(TSpectrum));
    for (TIlluminantType code = 3; code <= kIlluminantRx160n1; ++code)
        add(SpcIlluminantTable(code), sizeof(TSpectrum));
    // Both the source table and the built 1-nm entry of each set go in, so a write into either one
    // shows up.
    for (const SetCase& c : kSetCases) {
        for (int k = 0; k < c.entries; ++k) {
            add(SpcSampleTable(c.id, k), sizeof(TSpectrum));
            add(SpcSampleSet(c.id).Entries[k], sizeof(TSpectrum));
        }
    }
    for (int k = 0; k < kAlphaOpicCount; ++k)
        add(SpcAlphaOpicTable(static_cast<TAlphaOpic>(k)), sizeof(TSpectrum));
    add(SpcScotopicTable(), sizeof(TSpectrum));
    add(&SpcDaylightComponents(), sizeof(TDaylightComponents));
    add(&SpcSpectralLocus(), sizeof(TSpectralLocus));
    add(SpcRobertsonLines(), sizeof(TRobertsonLine) * kRobertsonLineCount);
    add(&SpcCie1931Cmf5nm(), sizeof(TCmf5nmTable));
    return bytes;
}

}  // namespace

TEST(SampleSets, BuiltOnceWithTheCountsOfEachSet) {
    // The sets are built explicitly before anything is read, and the built flag must then report
    // true.
    SpcBuildSampleSets();
    ASSERT_TRUE(SpcSampleSetsBuilt());
    for (const SetCase& c : kSetCases) {
        SCOPED_TRACE(static_cast<int>(c.id));
        const TSampleSet& set = SpcSampleSet(c.id);
        ASSERT_EQ(set.Count, c.entries);
        for (int k = 0; k < set.Count; ++k) {
            const TSpectrum* e = set.Entries[k];
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->Count, c.count);
            EXPECT_EQ(e->StartNm, c.start);
            EXPECT_EQ(e->EndNm, c.end);
            EXPECT_EQ(e->Scale, 1.0f);
            EXPECT_EQ(e->Step, 1.0f);
            // Span is the whole range, not the step: 830 − 360 = 470 for the Tcs set.
            EXPECT_EQ(e->Span, c.end - c.start);
            // Equal to the 5-nm table at every fifth point, linear between;
            // a 1-nm table (the melanopic function) as it stands.
            const TSpectrum* table = SpcSampleTable(c.id, k);
            // A source table that already has the set's point count, such as the 401-point
            // melanopic function, is copied as it stands.
            if (table->Count == c.count) {
                for (int i = 0; i < table->Count; ++i)
                    ASSERT_EQ(e->Values[i], table->Values[i]) << k << " " << i;
                continue;
            }
            // For a 5-nm table, entry index 5i is table index i. This relies on the table and the
            // set starting at the same wavelength: Tcs has 95 points from 360 nm and 471 points
            // from 360 nm.
            for (int i = 0; i < table->Count; ++i)
                ASSERT_NEAR(e->Values[5 * i], table->Values[i], 1e-6f) << k << " " << i;
            // Index 5i+2 lies 2/5 of the way from table point i to i+1, so a linear value weighs
            // them 0.6 and 0.4. For example, 362 nm is built from the 360 and 365 nm points.
            for (int i = 0; i + 1 < table->Count; ++i)
                ASSERT_NEAR(e->Values[5 * i + 2],
                            0.6f * table->Values[i] + 0.4f * table->Values[i + 1], 1e-6f)
                    << k << " " << i;
        }
    }
    // A second build changes nothing: the same records come back.
    const TSpectrum* first = TcsSampleSet().Entries[0];
    // A repeated build must not reallocate: the entry pointer taken before it must still be valid
    // and the same afterwards.
    SpcBuildSampleSets();
    EXPECT_EQ(TcsSampleSet().Entries[0], first);
    EXPECT_EQ(SpcMelanopicSpectrum(), SpcSampleSet(TSampleSetId::Melanopic).Entries[0]);
    // Index 490 − 380 = 110; the melanopic function peaks at exactly 1 there.
    EXPECT_EQ(SpcMelanopicSpectrum()->Values[490 - 380], 1.0f);
    EXPECT_EQ(&TlciCameraSet(), &SpcSampleSet(TSampleSetId::TlciCamera));
    EXPECT_EQ(Tm30SampleSet().Count, 99);
    EXPECT_EQ(TlciPatchSet().Count, 24);
    EXPECT_EQ(CqsSampleSet().Count, 15);
    // An id outside the six sets yields an empty set with Count 0 rather than failing.
    EXPECT_EQ(SpcSampleSet(static_cast<TSampleSetId>(9)).Count, 0);
}

// Sixteen threads at once read every shared table the way the computations
// do (copies, resampling, lookups, generators): afterwards every table is
// byte for byte what it was. (Run under the thread sanitizer too.)
TEST(SampleSets, SixteenThreadsReadTheSharedTablesWithoutWritingThem) {
    // Building first means the threads below only read, so any change in the snapshot comes from a
    // read path writing.
    SpcBuildSampleSets();
    const std::vector<unsigned char> before = snapshotOfSharedTables();
    std::vector<double> sums(16, 0.0);
    std::vector<std::thread> threads;
    for (int n = 0; n < 16; ++n) {
        // Each thread writes only its own sums slot, so the vector needs no lock; the main thread
        // reads it only after join.
        threads.emplace_back([n, &sums] {
            double sum = 0;
            // All writable spectra belong to this thread; every call that produces a spectrum
            // writes here, never into a shared table.
            auto work = std::make_unique<TSpectrum>();
            auto x = std::make_unique<TSpectrum>(), y = std::make_unique<TSpectrum>(),
                 z = std::make_unique<TSpectrum>();
            for (int round = 0; round < 3; ++round) {
                // Odd threads load the 1931 observer and even threads the 1964 one, so the two
                // parities are made to exercise different tables.
                SpcGetObserver(x.get(), y.get(), z.get(),
                               n % 2 ? kObserverCie1931 : kObserverCie1964);
                for (TIlluminantType code = 3; code <= kIlluminantF12; ++code) {
                    SpcBuildSpectrum(work.get(), SpcIlluminantTable(code), 1.0f);
                    sum += work->Values[200];
                }
                for (const SetCase& c : kSetCases) {
                    const TSampleSet& set = SpcSampleSet(c.id);
                    for (int k = 0; k < set.Count; ++k) {
                        float v = 0;
                        SpcValueAt(set.Entries[k], &v, 555.0f);
                        SpcValueAt(SpcSampleTable(c.id, k), &v, 557.0f);
                        sum += v;
                    }
                }
                SpcDaylightSpectrum(work.get(), 4000.0f + 100.0f * n);
                SpcTm30ReferenceBlend(work.get(), 4500.0f);
                sum += work->Values[52] + SpcAlphaOpicFactor(TAlphaOpic::Rhodopic);
            }
            sums[n] = sum;
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_TRUE(snapshotOfSharedTables() == before);
    // Each thread's sum is compared with thread 0 or 1 of the same parity. The tolerance is
    // relative 1e-6 plus an absolute 1e-3.
    for (int n = 2; n < 16; ++n)
        EXPECT_NEAR(sums[n], sums[n % 2], 1e-6 * std::abs(sums[n % 2]) + 1e-3) << n;
}

// The first use may come from several threads at once (ctest runs each test
// in a fresh process, so here it does): one build, the same records for all.
TEST(SampleSets, FirstUseFromSixteenThreadsBuildsOnce) {
    // All threads spin on this flag, so their first calls into the library overlap as closely as
    // possible.
    std::atomic<bool> go{false};
    // Three pointers per thread, stored at 3n+k, so each one can be compared across threads by its
    // k.
    std::vector<const void*> seen(16 * 3, nullptr);
    std::vector<std::thread> threads;
    for (int n = 0; n < 16; ++n) {
        threads.emplace_back([n, &go, &seen] {
            while (!go.load()) std::this_thread::yield();
            // Only odd threads build explicitly; even threads reach the sets through the accessors
            // alone, so the build must also follow from a first read.
            if (n % 2) SpcBuildSampleSets();
            seen[3 * n] = Tm30SampleSet().Entries[98];
            seen[3 * n + 1] = SpcObserverTable(kObserverCie1931, 1);
            seen[3 * n + 2] = SpcMelanopicSpectrum();
        });
    }
    go.store(true);
    for (std::thread& t : threads) t.join();
    EXPECT_TRUE(SpcSampleSetsBuilt());
    // Every thread must have seen the same three addresses as thread 0, meaning a single build
    // whose records all threads share.
    for (int n = 0; n < 16; ++n)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(seen[3 * n + k], seen[k]) << n << " " << k;
    EXPECT_EQ(seen[0], Tm30SampleSet().Entries[98]);
    // The melanopic record seen during the race is the fully built one, with all 401 points.
    EXPECT_EQ(static_cast<const TSpectrum*>(seen[2])->Count, 401);
}

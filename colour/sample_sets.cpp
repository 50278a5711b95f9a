/*
 * Builds the sample-set spectra once per process and hands out read-only views of them. An atomic
 * flag is checked before and after taking a mutex, so only one caller builds. The build allocates
 * every entry, fills them all through SpcBuildSampleSetEntries, then cuts gEntries into one
 * consecutive slice per set id. The release store of the flag publishes these writes to readers
 * that acquire it.
 */
#include "colour/sample_sets.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "base/shims.h"
#include "colour/interpolation.h"

namespace {

// Written only under gBuildMutex before gBuilt is set; read only after
// gBuilt has been seen set.
TSpectrum* gEntries[kSampleSetEntryTotal];
TSampleSet gSets[kSampleSetIdCount];
std::atomic<bool> gBuilt{false};
std::mutex gBuildMutex;  // guards the build of gEntries and gSets

const TSampleSet kEmptySet = {0, nullptr};

void buildLocked() {
    // Every allocation is made before any global is written, so a failure frees what was made,
    // leaves gBuilt false and a later call tries again.
    TSpectrum* fresh[kSampleSetEntryTotal] = {};
    for (int i = 0; i < kSampleSetEntryTotal; ++i) {
        fresh[i] = static_cast<TSpectrum*>(SpcAlloc(sizeof(TSpectrum)));
        if (fresh[i] == nullptr) {
            for (int k = 0; k < i; ++k) SpcFree(fresh[k]);
            return;
        }
        std::memset(fresh[i], 0, sizeof(TSpectrum));
    }
    SpcBuildSampleSetEntries(fresh);
    // The slices follow the fill order: a set of 15 then one of 3 take slots 0..14 and 15..17.
    int first = 0;
    for (int id = 0; id < kSampleSetIdCount; ++id) {
        int n = SpcSampleTableCount(static_cast<TSampleSetId>(id));
        for (int k = 0; k < n; ++k) gEntries[first + k] = fresh[first + k];
        gSets[id].Count = n;
        gSets[id].Entries = &gEntries[first];
        first += n;
    }
    gBuilt.store(true, std::memory_order_release);
}

bool ensureBuilt() {
    if (gBuilt.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> lock(gBuildMutex);
    // A second check under the lock stops a caller that waited from building again.
    if (!gBuilt.load(std::memory_order_relaxed)) buildLocked();
    return gBuilt.load(std::memory_order_relaxed);
}

}  // namespace

void SpcBuildSampleSetEntries(TSpectrum* const* entries) {
    int j = 0;
    for (int id = 0; id < kSampleSetIdCount; ++id) {
        TSampleSetId set = static_cast<TSampleSetId>(id);
        int n = SpcSampleTableCount(set);
        for (int k = 0; k < n; ++k) SpcBuildSpectrum(entries[j++], SpcSampleTable(set, k), 1.0f);
    }
}

void SpcBuildSampleSets() { ensureBuilt(); }

bool SpcSampleSetsBuilt() { return gBuilt.load(std::memory_order_acquire); }

const TSampleSet& SpcSampleSet(TSampleSetId id) {
    int k = static_cast<int>(id);
    if (k < 0 || k >= kSampleSetIdCount || !ensureBuilt()) return kEmptySet;
    return gSets[k];
}

const TSpectrum* SpcMelanopicSpectrum() {
    const TSampleSet& set = SpcSampleSet(TSampleSetId::Melanopic);
    return set.Count > 0 ? set.Entries[0] : nullptr;
}

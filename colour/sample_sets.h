// The sample sets: every colour-sample table of std_tables.h resampled once
// to a 1-nm TSpectrum, so that the colour metrics and the melanopic quantity
// read them on the measured spectrum's grid.
//
//   set          entries  1-nm spectra            used by
//   Tcs          15       471 values, 360-830 nm  CRI and GAI
//   Cqs          15       471 values, 360-830 nm  CQS
//   TlciCamera   3        381 values, 380-760 nm  TLCI camera model (observer 9)
//   TlciPatch    24       381 values, 380-760 nm  TLCI
//   Tm30         99       401 values, 380-780 nm  TM-30
//   Melanopic    1        401 values, 380-780 nm  melanopic quantities
//
// Each entry is SpcBuildSpectrum(entry, table, 1): scale 1, Step 1 and Span
// written, values of the table interpolated linearly at every nanometre.
// The sets are built once per process (SpcBuildSampleSets at start-up, or
// the first accessor call, whichever comes first; concurrent first callers
// wait for one build) and never written or freed afterwards, so any number of
// threads may read them without a lock.
#pragma once

#include "colour/records.h"
#include "colour/std_tables.h"

struct TSampleSet {
    int Count;                        // entries; 0 when the sets could not be built
    const TSpectrum* const* Entries;  // Count 1-nm spectra, in table order
};

// Total number of entries of all sets (157).
constexpr int kSampleSetEntryTotal = 15 + 15 + 3 + 24 + 99 + 1;

// Builds the sets unless they are built. When memory runs out, nothing is
// kept, every set reads as empty (Count 0) and a later call tries again.
void SpcBuildSampleSets();
// True once the sets are built.
bool SpcSampleSetsBuilt();

// A set (built on first use); an empty set for an unknown id or when the
// sets could not be built.
const TSampleSet& SpcSampleSet(TSampleSetId id);
inline const TSampleSet& TcsSampleSet() { return SpcSampleSet(TSampleSetId::Tcs); }
inline const TSampleSet& CqsSampleSet() { return SpcSampleSet(TSampleSetId::Cqs); }
inline const TSampleSet& TlciCameraSet() { return SpcSampleSet(TSampleSetId::TlciCamera); }
inline const TSampleSet& TlciPatchSet() { return SpcSampleSet(TSampleSetId::TlciPatch); }
inline const TSampleSet& Tm30SampleSet() { return SpcSampleSet(TSampleSetId::Tm30); }
// The melanopic action spectrum at 1 nm (401 values, 380-780 nm); null when
// the sets could not be built.
const TSpectrum* SpcMelanopicSpectrum();

// Fills kSampleSetEntryTotal caller-owned spectra with the entries of all
// sets in the order of TSampleSetId, each set in table order. The build step
// of SpcBuildSampleSets, open for its benchmark.
void SpcBuildSampleSetEntries(TSpectrum* const* entries);

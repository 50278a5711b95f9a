// The standard constant tables of the colour engine: observers, illuminants,
// daylight components, the colour-sample tables of the colour-rendering
// metrics, the camera curves and patches of TLCI, the photobiological
// weighting functions, the spectral locus and Robertson's isotemperature
// lines.
//
// The numbers come from colour/data/*.tsv (each file names its published
// source), compiled into the library at build time. Every table is built once,
// on first use of any accessor (thread-safe), and never written afterwards:
// the accessors hand out const views that any number of threads may read at
// once. TSpectrum tables already carry their true Span (EndNm - StartNm) and
// Step (Span / (Count - 1)), so they can be read through the lookups as they
// are; whoever needs a writable copy copies the record.
//
// Scale is the divisor that the lookups apply (true value = Values[i] / Scale):
// 100 for A, C and the D series (they read 1.0 at 560 nm), 20 for F1 to F12,
// 1 for every other table.
#pragma once

#include <cstdint>

#include "colour/records.h"

// ---- Observer codes ---------------------------------------------------------

using TObserverType = std::uint32_t;
constexpr TObserverType kObserverDefault = 0;  // the same as kObserverCie1931
constexpr TObserverType kObserverNone = 1;
constexpr TObserverType kObserverCustom = 2;             // three caller-supplied functions
constexpr TObserverType kObserverCie1931 = 3;            // 2 degree
constexpr TObserverType kObserverCie1964 = 4;            // 10 degree
constexpr TObserverType kObserverStilesBurch1955 = 5;    // 2 degree, aligned
constexpr TObserverType kObserverJuddVos1978 = 6;        // 2 degree
constexpr TObserverType kObserverCie1964Aligned = 7;     // 10 degree, aligned
constexpr TObserverType kObserverShawFairchild1997 = 8;  // 2 degree
constexpr TObserverType kObserverTlciCamera = 9;         // converter only: TlciCameraSet()

// The stored colour-matching function of an observer: function 0 x-bar,
// 1 y-bar, 2 z-bar. Codes 0 and 3: CIE 1931 2 degree, 471 values 360-830 nm
// at 1 nm; 4: CIE 1964 10 degree, same grid; 6: Judd-Vos 1978, 90 values
// 380-825 nm at 5 nm; 5 (69 values 390-730 nm at 5 nm), 7 (471 values
// 360-830 nm at 1 nm, six decimals) and 8 (61 values 400-700 nm at 5 nm):
// least tables through their four known rows (std_tables.cpp). All scale 1.
// Null for every other code and function.
const TSpectrum* SpcObserverTable(TObserverType code, int function);

// ---- Illuminant codes -------------------------------------------------------

using TIlluminantType = std::uint32_t;
constexpr TIlluminantType kIlluminantDefault = 0;  // D50
constexpr TIlluminantType kIlluminantNone = 1;     // emissive measurement: table E
constexpr TIlluminantType kIlluminantCustom = 2;   // the caller's spectrum
constexpr TIlluminantType kIlluminantA = 3;
constexpr TIlluminantType kIlluminantC = 4;
constexpr TIlluminantType kIlluminantD50 = 5;
constexpr TIlluminantType kIlluminantD55 = 6;
constexpr TIlluminantType kIlluminantD65 = 7;
constexpr TIlluminantType kIlluminantD75 = 8;
constexpr TIlluminantType kIlluminantE = 9;
constexpr TIlluminantType kIlluminantF1 = 10;  // F1 .. F12 are 10 .. 21
constexpr TIlluminantType kIlluminantF12 = 21;
constexpr TIlluminantType kIlluminantXenon = 22;
constexpr TIlluminantType kIlluminantRx160n = 23;
constexpr TIlluminantType kIlluminantRx160n1 = 24;
constexpr TIlluminantType kIlluminantDaylight = 25;   // computed at a given temperature
constexpr TIlluminantType kIlluminantPlanckian = 26;  // computed at a given temperature

// The table an illuminant code selects: 0 and 5 D50, 1 and 9 E, 3 .. 24 their
// own tables; null for 2 (the caller's spectrum), 25, 26 (computed) and
// codes above 26.
//   A        107 values 300-830 nm, 5 nm, scale 100
//   C         93 values 320-780 nm, 5 nm, scale 100 (105.30 at 560 nm as published)
//   D50, D65 107 values 300-830 nm, 5 nm, scale 100
//   D55, D75  95 values 360-830 nm, 5 nm, scale 100
//   E        421 values 360-780 nm, 1 nm, all 1, scale 1
//   F1..F12  107 values 300-830 nm, 5 nm, scale 20, 0 outside 380-780 nm
//   xenon     95 values 325-795 nm, 5 nm, scale 1   (built from the few points
//   RX160N   401 values 380-780 nm, 1 nm, scale 1    that are known of these
//   RX160N1   34 values 380-776 nm, 12 nm, scale 1   sources; see std_tables.cpp)
const TSpectrum* SpcIlluminantTable(TIlluminantType code);

// CIE daylight components S0, S1, S2 at 5 nm from 300 to 830 nm (107 values;
// the 5-nm points between the published 10-nm values are linear fills).
struct TDaylightComponents {
    static constexpr int kCount = 107;
    static constexpr float kStartNm = 300;
    static constexpr float kStepNm = 5;
    float S0[kCount];
    float S1[kCount];
    float S2[kCount];
};
const TDaylightComponents& SpcDaylightComponents();

// ---- Colour-sample tables (5 nm), source of the 1-nm sample sets -----------

enum class TSampleSetId : int {
    Tcs,  // 15: CIE 13.3 TCS01-TCS14 (three decimals, as published) + TCS15 skin; 95 values 360-830
          // nm
    Cqs,  // 15: NIST CQS 7.4 VS1-VS15; 95 values 360-830 nm (360-375 nm hold the 380-nm value)
    TlciCamera,  // 3: TLCI-2012 camera r-bar, g-bar, b-bar; 77 values 380-760 nm (each sums to 1)
    TlciPatch,   // 24: TLCI-2012 chart patches (1-18 coloured, 19-24 neutral); 77 values 380-760 nm
    Tm30,        // 99: CIE 224 / TM-30 colour evaluation samples CES01-CES99; 81 values 380-780 nm
    Melanopic,   // 1: the melanopic action spectrum (= SpcAlphaOpicTable(Melanopic)); 401
                 // values 380-780 nm at 1 nm
};
constexpr int kSampleSetIdCount = 6;

// Number of entries of a set (15, 15, 3, 24, 99, 1); 0 for an unknown id.
int SpcSampleTableCount(TSampleSetId set);
// The constant table of entry index (0-based) of a set (5 nm; the melanopic
// function 1 nm), scale 1; null when the id or the index is out of range.
const TSpectrum* SpcSampleTable(TSampleSetId set, int index);

// ---- Photometric and photobiological weighting functions -------------------

// Photopic V(lambda): the y-bar record of the CIE 1931 observer (471 values,
// 360-830 nm, 1 nm, 1 at 555 nm).
const TSpectrum* SpcPhotopicTable();
// Scotopic V'(lambda) (CIE 1951): 401 values, 380-780 nm, 1 nm, 0.000589 at
// 380 nm, 1 at 506-508 nm.
const TSpectrum* SpcScotopicTable();

enum class TAlphaOpic : int { Cyanopic, Melanopic, Rhodopic, Chloropic, Erythropic };
constexpr int kAlphaOpicCount = 5;

// Alpha-opic action spectrum (CIE S 026:2018) as published: 401 values,
// 380-780 nm, 1 nm, scale 1, normalised to 1 at its peak (cyanopic 448 nm,
// melanopic 490 nm, rhodopic 506 nm, chloropic 541 nm, erythropic 569 nm).
// Null for a value outside the enumeration.
const TSpectrum* SpcAlphaOpicTable(TAlphaOpic kind);
// The factor that turns 0.683 x sum(function x spectrum) over 380-780 nm into
// an equivalent illuminance: melanopic 1.21834119129943 (fixed); for the other
// four, the sum of V(lambda) over the sum of the function, both over
// 380-780 nm at 1 nm, so that an equal-energy spectrum
// gives its photopic illuminance. 0 for a value outside the enumeration.
double SpcAlphaOpicFactor(TAlphaOpic kind);

// ---- Chromaticity tables ----------------------------------------------------

// Spectrum locus of the CIE 1931 2 degree observer, 380-780 nm at 1 nm.
struct TSpectralLocus {
    std::int32_t Count;    // 401
    std::int32_t FirstNm;  // 380
    std::int32_t LastNm;   // 780
    float X[402];          // slot 401 is 0
    float Y[402];          // slot 401 is 0
};
const TSpectralLocus& SpcSpectralLocus();

// Robertson (1968) isotemperature lines: 31 rows for 0, 10, ..., 100, 125,
// ..., 600 mired; u, v of the Planckian locus in CIE 1960 UCS, t the slope of
// the isotemperature line.
struct TRobertsonLine {
    std::uint32_t Mired;
    float U;
    float V;
    float T;
};
constexpr int kRobertsonLineCount = 31;
const TRobertsonLine* SpcRobertsonLines();  // kRobertsonLineCount rows

// CIE 1931 2 degree functions at 5 nm, 380-780 nm, four decimals, as 81 rows
// of (x-bar, y-bar, z-bar); used for the Planckian-locus chromaticity.
struct TCmf5nmTable {
    static constexpr int kRows = 81;
    static constexpr float kStartNm = 380;
    static constexpr float kStepNm = 5;
    float Rows[kRows][3];
};
const TCmf5nmTable& SpcCie1931Cmf5nm();

// ---- Optical-brightener stimulation ----------------------------------------

// Ultraviolet excitation weights of the brightener compensation: 14 values
// from 300 to 410 nm (step 110/13 nm), scale 1, 0 at both ends, highest 0.551
// at 367.7 nm. No published table exists: built from these points, smoothly
// joined.
const TSpectrum* SpcBrightenerStimulationTable();

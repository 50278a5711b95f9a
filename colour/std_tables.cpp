// Builds the constant tables of std_tables.h from the compiled data arrays
// (colour/data/raw_tables.h), once, into static storage.

#include "colour/std_tables.h"

#include <cmath>
#include <cstring>

#include "colour/data/raw_tables.h"
#include "colour/interpolation.h"

using namespace lumora_data;

namespace {

constexpr int kTcsCount = 15;
constexpr int kCqsCount = 15;
constexpr int kTlciCameraCount = 3;
constexpr int kTlciPatchCount = 24;
constexpr int kTm30Count = 99;

constexpr double kMelanopicFactor = 1.21834119129943;

struct TStdTables {
    TSpectrum cie1931[3];
    TSpectrum cie1964[3];
    TSpectrum juddVos[3];
    TSpectrum stilesBurch[3];
    TSpectrum cie1964Aligned[3];
    TSpectrum shawFairchild[3];
    TSpectrum illA, illC, illD50, illD55, illD65, illD75, illE;
    TSpectrum illF[12];
    TSpectrum xenon, rx160n, rx160n1;
    TDaylightComponents daylight;
    TSpectrum tcs[kTcsCount];
    TSpectrum cqs[kCqsCount];
    TSpectrum tlciCamera[kTlciCameraCount];
    TSpectrum tlciPatch[kTlciPatchCount];
    TSpectrum tm30[kTm30Count];
    TSpectrum scotopic;
    TSpectrum alphaOpic[kAlphaOpicCount];
    double alphaOpicFactor[kAlphaOpicCount];
    TSpectralLocus locus;
    TRobertsonLine robertson[kRobertsonLineCount];
    TCmf5nmTable cmf5nm;
    TSpectrum brightener;
};

// Static storage (zero-initialised before any code runs); filled once by
// tables() and only read afterwards.
TStdTables gTables;

// Header of a table record with its true span and step.
void setHeader(TSpectrum* s, int count, float startNm, float endNm, float scale) {
    std::memset(s, 0, sizeof(*s));
    s->Count = count;
    s->StartNm = startNm;
    s->EndNm = endNm;
    s->Scale = scale;
    s->Span = endNm - startNm;
    s->Step = count > 1 ? s->Span / static_cast<float>(count - 1) : 0.0f;
}

// Copies column `column` of rows [firstRow, firstRow + count) of a raw table
// into the record's values starting at slot `firstSlot`.
template <int R, int C>
void copyColumn(TSpectrum* s, const float (&raw)[R][C], int column, int firstRow, int count,
                int firstSlot = 0) {
    for (int i = 0; i < count; ++i) s->Values[firstSlot + i] = raw[firstRow + i][column];
}

// Monotone piecewise-cubic (Fritsch-Carlson) interpolation through knots
// x[0..n) rising: no overshoot, so the table's highest value is that of its
// highest knot and no value falls below the lower knot of its interval.
double monotoneCubic(const double* x, const double* y, int n, double at) {
    if (at <= x[0]) return y[0];
    if (at >= x[n - 1]) return y[n - 1];
    double d[8];  // secant slopes
    double m[8];  // knot tangents
    for (int k = 0; k + 1 < n; ++k) d[k] = (y[k + 1] - y[k]) / (x[k + 1] - x[k]);
    m[0] = d[0];
    m[n - 1] = d[n - 2];
    for (int k = 1; k + 1 < n; ++k) m[k] = (d[k - 1] * d[k] <= 0) ? 0.0 : (d[k - 1] + d[k]) / 2;
    for (int k = 0; k + 1 < n; ++k) {
        if (d[k] == 0) {
            m[k] = m[k + 1] = 0;
            continue;
        }
        double a = m[k] / d[k], b = m[k + 1] / d[k];
        double h = a * a + b * b;
        if (h > 9) {
            double tau = 3 / std::sqrt(h);
            m[k] = tau * a * d[k];
            m[k + 1] = tau * b * d[k];
        }
    }
    int k = 0;
    while (at > x[k + 1]) ++k;
    double h = x[k + 1] - x[k], t = (at - x[k]) / h;
    double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * y[k] + (t3 - 2 * t2 + t) * h * m[k] +
           (-2 * t3 + 3 * t2) * y[k + 1] + (t3 - t2) * h * m[k + 1];
}

// A table of `count` points from startNm to endNm through the given knots.
void buildFromKnots(TSpectrum* s, int count, float startNm, float endNm, const double* x,
                    const double* y, int n) {
    setHeader(s, count, startNm, endNm, 1.0f);
    for (int i = 0; i < count; ++i) {
        double w = startNm + static_cast<double>(i) * (endNm - startNm) / (count - 1);
        s->Values[i] = static_cast<float>(monotoneCubic(x, y, n, w));
    }
}

// Colour-matching functions known only by four rows each (first row, 555 nm,
// 600 nm, last row; x-bar, y-bar, z-bar): Stiles and Burch 1955 2 degree and
// CIE 1964 10 degree in aligned XYZ form, Shaw and Fairchild 1997 2 degree.
// No published copy of these aligned tables is held here: each function is
// the least table those rows describe, the rows joined by a monotone cubic
// on the table's grid (negative where the rows are). They reproduce the rows
// exactly and nothing else of the published functions (x-bar has no blue
// lobe); no computation of the engine selects them.
struct AnchorObserver {
    int count;
    float startNm, endNm;
    double nm[4];
    double f[3][4];  // x-bar, y-bar, z-bar at nm
};
constexpr AnchorObserver kStilesBurch = {69,
                                         390,
                                         730,
                                         {390, 555, 600, 730},
                                         {{0.005035, 0.50088, 1.07163, 0.001136},
                                          {0.000021, 0.970171, 0.651257, 0.000422},
                                          {0.023163, 0.028764, -0.01427, -0.000023}}};
constexpr AnchorObserver kCie1964Aligned = {471,
                                            360,
                                            830,
                                            {360, 555, 600, 830},
                                            {{0, 0.527852, 1.06358, 0.000001},
                                             {0, 0.964083, 0.65554, 0.000001},
                                             {0, 0.025874, -0.012259, 0}}};
constexpr AnchorObserver kShawFairchild = {61,
                                           400,
                                           700,
                                           {400, 555, 600, 700},
                                           {{0.0500351, 0.508167, 1.0752, 0.0081198},
                                            {0.000734392, 0.960848, 0.657494, 0.00362856},
                                            {0.193468, 0.0269446, -0.0160636, -0.000252957}}};

void buildAnchorObserver(TSpectrum f[3], const AnchorObserver& a, bool sixDecimals) {
    for (int j = 0; j < 3; ++j) {
        buildFromKnots(&f[j], a.count, a.startNm, a.endNm, a.nm, a.f[j], 4);
        if (!sixDecimals) continue;
        for (int i = 0; i < a.count; ++i)
            f[j].Values[i] =
                static_cast<float>(std::round(static_cast<double>(f[j].Values[i]) * 1e6) / 1e6);
    }
}

void buildObservers(TStdTables& t) {
    buildAnchorObserver(t.stilesBurch, kStilesBurch, false);
    buildAnchorObserver(t.cie1964Aligned, kCie1964Aligned, true);
    buildAnchorObserver(t.shawFairchild, kShawFairchild, false);
    for (int f = 0; f < 3; ++f) {
        setHeader(&t.cie1931[f], 471, 360, 830, 1);
        copyColumn(&t.cie1931[f], kData_cie1931_2deg_1nm, f + 1, 0, 471);
        setHeader(&t.cie1964[f], 471, 360, 830, 1);
        copyColumn(&t.cie1964[f], kData_cie1964_10deg_1nm, f + 1, 0, 471);
        setHeader(&t.juddVos[f], 90, 380, 825, 1);
        copyColumn(&t.juddVos[f], kData_judd_vos_1978_2deg_5nm, f + 1, 0, 90);
    }
}

void buildIlluminants(TStdTables& t) {
    setHeader(&t.illA, 107, 300, 830, 100);
    copyColumn(&t.illA, kData_cie_a_5nm, 1, 0, 107);
    setHeader(&t.illC, 93, 320, 780, 100);
    copyColumn(&t.illC, kData_cie_c_5nm, 1, 0, 93);
    setHeader(&t.illD50, 107, 300, 830, 100);
    copyColumn(&t.illD50, kData_cie_d50_5nm, 1, 0, 107);
    setHeader(&t.illD65, 107, 300, 830, 100);
    copyColumn(&t.illD65, kData_cie_d65_5nm, 1, 0, 107);
    // D55 and D75 are kept from 360 nm (row 12 of the 300-830 nm files).
    setHeader(&t.illD55, 95, 360, 830, 100);
    copyColumn(&t.illD55, kData_cie_d55_5nm, 1, 12, 95);
    setHeader(&t.illD75, 95, 360, 830, 100);
    copyColumn(&t.illD75, kData_cie_d75_5nm, 1, 12, 95);

    setHeader(&t.illE, 421, 360, 780, 1);
    for (int i = 0; i < 421; ++i) t.illE.Values[i] = 1.0f;

    // F1-F12 are published for 380-780 nm; the table spans 300-830 nm with
    // zeros outside (slots 16 to 96 hold the data).
    for (int k = 0; k < 12; ++k) {
        setHeader(&t.illF[k], 107, 300, 830, 20);
        copyColumn(&t.illF[k], kData_cie_f1_f12_5nm, k + 1, 0, 81, 16);
    }

    // The instrument light sources and the xenon lamp have no published
    // table: only a few points are known (first and last value, the highest
    // value, the value at 560 nm). These tables are those points joined by a
    // monotone cubic, nothing more; no computation of the engine selects them.
    {
        const double x[] = {325, 415, 560, 795};
        const double y[] = {0.220794, 1.5964, 1.0819, 0.309978};
        buildFromKnots(&t.xenon, 95, 325, 795, x, y, 4);
    }
    {
        const double x[] = {380, 449, 560, 780};
        const double y[] = {0.0158, 0.9981, 0.4077, 0.0045};
        buildFromKnots(&t.rx160n, 401, 380, 780, x, y, 4);
    }
    {
        const double x[] = {380, 452, 560, 776};
        const double y[] = {0.0158, 0.9401, 0.4077, 0.0049};
        buildFromKnots(&t.rx160n1, 34, 380, 776, x, y, 4);
    }

    for (int i = 0; i < TDaylightComponents::kCount; ++i) {
        t.daylight.S0[i] = kData_daylight_s0_s1_s2[i][1];
        t.daylight.S1[i] = kData_daylight_s0_s1_s2[i][2];
        t.daylight.S2[i] = kData_daylight_s0_s1_s2[i][3];
    }
}

void buildSampleTables(TStdTables& t) {
    for (int k = 0; k < 14; ++k) {
        setHeader(&t.tcs[k], 95, 360, 830, 1);
        copyColumn(&t.tcs[k], kData_cri_tcs01_14_5nm_3dp, k + 1, 0, 95);
    }
    setHeader(&t.tcs[14], 95, 360, 830, 1);
    copyColumn(&t.tcs[14], kData_cri_tcs15_skin_5nm, 1, 0, 95);

    // CQS 7.4 is published from 380 nm; the table starts at 360 nm, and
    // 360-375 nm hold the 380-nm value (a reflectance held flat, as the later
    // published set does for most samples).
    for (int k = 0; k < kCqsCount; ++k) {
        setHeader(&t.cqs[k], 95, 360, 830, 1);
        copyColumn(&t.cqs[k], kData_cqs_vs1_15_5nm, k + 1, 0, 91, 4);
        for (int i = 0; i < 4; ++i) t.cqs[k].Values[i] = t.cqs[k].Values[4];
    }

    for (int k = 0; k < kTlciCameraCount; ++k) {
        setHeader(&t.tlciCamera[k], 77, 380, 760, 1);
        copyColumn(&t.tlciCamera[k], kData_tlci_camera_5nm, k + 1, 0, 77);
    }
    for (int k = 0; k < kTlciPatchCount; ++k) {
        setHeader(&t.tlciPatch[k], 77, 380, 760, 1);
        copyColumn(&t.tlciPatch[k], kData_tlci_patches_5nm, k + 1, 0, 77);
    }
    for (int k = 0; k < kTm30Count; ++k) {
        setHeader(&t.tm30[k], 81, 380, 780, 1);
        copyColumn(&t.tm30[k], kData_tm30_ces99_5nm, k + 1, 0, 81);
    }
}

void buildPhotobiological(TStdTables& t) {
    setHeader(&t.scotopic, 401, 380, 780, 1);
    copyColumn(&t.scotopic, kData_scotopic_vprime_1nm, 1, 0, 401);

    // The CIE S 026 functions as published, at 1 nm from 380 to 780 nm, each
    // normalised to its peak. Columns of the file: erythropic, chloropic,
    // cyanopic, rhodopic, melanopic.
    const int column[kAlphaOpicCount] = {
        3,  // cyanopic
        5,  // melanopic
        4,  // rhodopic
        2,  // chloropic
        1,  // erythropic
    };
    double sumV = 0;
    for (int w = 380; w <= 780; ++w) sumV += t.cie1931[1].Values[w - 360];
    for (int k = 0; k < kAlphaOpicCount; ++k) {
        TSpectrum& s = t.alphaOpic[k];
        setHeader(&s, 401, 380, 780, 1);
        float peak = 0;
        for (int i = 0; i < 401; ++i) {
            s.Values[i] = kData_alphaopic_cie_s026_1nm[i][column[k]];
            if (s.Values[i] > peak) peak = s.Values[i];
        }
        double sum = 0;
        for (int i = 0; i < 401; ++i) {
            s.Values[i] /= peak;
            sum += s.Values[i];
        }
        t.alphaOpicFactor[k] =
            (k == static_cast<int>(TAlphaOpic::Melanopic)) ? kMelanopicFactor : sumV / sum;
    }
}

void buildChromaticityTables(TStdTables& t) {
    t.locus.Count = 401;
    t.locus.FirstNm = 380;
    t.locus.LastNm = 780;
    for (int i = 0; i < 401; ++i) {
        t.locus.X[i] = kData_cie1931_spectral_locus_1nm[i][1];
        t.locus.Y[i] = kData_cie1931_spectral_locus_1nm[i][2];
    }
    t.locus.X[401] = 0;
    t.locus.Y[401] = 0;

    for (int i = 0; i < kRobertsonLineCount; ++i) {
        t.robertson[i].Mired = static_cast<std::uint32_t>(kData_robertson_isotemperature[i][0]);
        t.robertson[i].U = kData_robertson_isotemperature[i][1];
        t.robertson[i].V = kData_robertson_isotemperature[i][2];
        t.robertson[i].T = kData_robertson_isotemperature[i][3];
    }

    for (int i = 0; i < TCmf5nmTable::kRows; ++i)
        for (int f = 0; f < 3; ++f) t.cmf5nm.Rows[i][f] = kData_cie1931_2deg_5nm_4dp[i][f + 1];
}

void buildBrightener(TStdTables& t) {
    // 14 points from 300 to 410 nm: the knot of the highest value sits on the
    // grid point nearest 368 nm (point 8, 367.7 nm).
    const double peakNm = 300.0 + 8.0 * 110.0 / 13.0;
    const double x[] = {300, peakNm, 410};
    const double y[] = {0, 0.551, 0};
    buildFromKnots(&t.brightener, 14, 300, 410, x, y, 3);
}

bool buildTables(TStdTables& t) {
    buildObservers(t);
    buildIlluminants(t);
    buildSampleTables(t);
    buildPhotobiological(t);
    buildChromaticityTables(t);
    buildBrightener(t);
    return true;
}

// Builds the tables on first use; C++ guarantees that concurrent first
// callers wait for the one that builds.
const TStdTables& tables() {
    static const bool built = buildTables(gTables);
    (void)built;
    return gTables;
}

}  // namespace

const TSpectrum* SpcObserverTable(TObserverType code, int function) {
    if (function < 0 || function > 2) return nullptr;
    const TStdTables& t = tables();
    switch (code) {
        case kObserverDefault:
        case kObserverCie1931:
            return &t.cie1931[function];
        case kObserverCie1964:
            return &t.cie1964[function];
        case kObserverJuddVos1978:
            return &t.juddVos[function];
        case kObserverStilesBurch1955:
            return &t.stilesBurch[function];
        case kObserverCie1964Aligned:
            return &t.cie1964Aligned[function];
        case kObserverShawFairchild1997:
            return &t.shawFairchild[function];
        default:
            return nullptr;
    }
}

const TSpectrum* SpcIlluminantTable(TIlluminantType code) {
    const TStdTables& t = tables();
    switch (code) {
        case kIlluminantDefault:
        case kIlluminantD50:
            return &t.illD50;
        case kIlluminantNone:
        case kIlluminantE:
            return &t.illE;
        case kIlluminantA:
            return &t.illA;
        case kIlluminantC:
            return &t.illC;
        case kIlluminantD55:
            return &t.illD55;
        case kIlluminantD65:
            return &t.illD65;
        case kIlluminantD75:
            return &t.illD75;
        case kIlluminantXenon:
            return &t.xenon;
        case kIlluminantRx160n:
            return &t.rx160n;
        case kIlluminantRx160n1:
            return &t.rx160n1;
        default:
            if (code >= kIlluminantF1 && code <= kIlluminantF12)
                return &t.illF[code - kIlluminantF1];
            return nullptr;
    }
}

const TDaylightComponents& SpcDaylightComponents() { return tables().daylight; }

int SpcSampleTableCount(TSampleSetId set) {
    switch (set) {
        case TSampleSetId::Tcs:
            return kTcsCount;
        case TSampleSetId::Cqs:
            return kCqsCount;
        case TSampleSetId::TlciCamera:
            return kTlciCameraCount;
        case TSampleSetId::TlciPatch:
            return kTlciPatchCount;
        case TSampleSetId::Tm30:
            return kTm30Count;
        case TSampleSetId::Melanopic:
            return 1;
    }
    return 0;
}

const TSpectrum* SpcSampleTable(TSampleSetId set, int index) {
    if (index < 0 || index >= SpcSampleTableCount(set)) return nullptr;
    const TStdTables& t = tables();
    switch (set) {
        case TSampleSetId::Tcs:
            return &t.tcs[index];
        case TSampleSetId::Cqs:
            return &t.cqs[index];
        case TSampleSetId::TlciCamera:
            return &t.tlciCamera[index];
        case TSampleSetId::TlciPatch:
            return &t.tlciPatch[index];
        case TSampleSetId::Tm30:
            return &t.tm30[index];
        case TSampleSetId::Melanopic:
            return &t.alphaOpic[static_cast<int>(TAlphaOpic::Melanopic)];
    }
    return nullptr;
}

const TSpectrum* SpcPhotopicTable() { return &tables().cie1931[1]; }

const TSpectrum* SpcScotopicTable() { return &tables().scotopic; }

const TSpectrum* SpcAlphaOpicTable(TAlphaOpic kind) {
    int k = static_cast<int>(kind);
    if (k < 0 || k >= kAlphaOpicCount) return nullptr;
    return &tables().alphaOpic[k];
}

double SpcAlphaOpicFactor(TAlphaOpic kind) {
    int k = static_cast<int>(kind);
    if (k < 0 || k >= kAlphaOpicCount) return 0;
    return tables().alphaOpicFactor[k];
}

const TSpectralLocus& SpcSpectralLocus() { return tables().locus; }

const TRobertsonLine* SpcRobertsonLines() { return tables().robertson; }

const TCmf5nmTable& SpcCie1931Cmf5nm() { return tables().cmf5nm; }

const TSpectrum* SpcBrightenerStimulationTable() { return &tables().brightener; }

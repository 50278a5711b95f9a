#include "colour/illuminants.h"

#include <cmath>
#include <cstring>

#include "colour/kept_values.h"

namespace {

struct TInfoRow {
    const char* name;
    float cct;  // 0: none
    float x, y, z;
    bool hasWhite;
};

// Nominal colour temperatures and white points (X, Y, Z at Y = 1, CIE 1931
// 2 degree observer). F10 keeps the published chromaticity (0.34609,
// 0.35986), which the published F10 table itself does not integrate to.
const TInfoRow kInfo[27] = {
    {"Unknown", 5003, 0.964212f, 1, 0.825188f, true},  // 0 default: D50
    {"Unknown", 0, 0, 0, 0, false},                    // 1 none
    {"Unknown", 0, 0, 0, 0, false},                    // 2 custom
    {"A", 2856, 1.09847f, 1, 0.355823f, true},
    {"C", 6774, 0.980706f, 1, 1.18225f, true},
    {"D50", 5003, 0.964212f, 1, 0.825188f, true},
    {"D55", 5503, 0.956797f, 1, 0.921481f, true},
    {"D65", 6504, 0.950429f, 1, 1.0889f, true},
    {"D75", 7504, 0.949722f, 1, 1.22639f, true},
    {"E", 5454, 1, 1, 1, true},
    {"F1", 6430, 0.928336f, 1, 1.03665f, true},
    {"F2", 4230, 0.991447f, 1, 0.673159f, true},
    {"F3", 3450, 1.03753f, 1, 0.498605f, true},
    {"F4", 2940, 1.09147f, 1, 0.388133f, true},
    {"F5", 6350, 0.90872f, 1, 0.987229f, true},
    {"F6", 4150, 0.973091f, 1, 0.601906f, true},
    {"F7", 6500, 0.950172f, 1, 1.0863f, true},
    {"F8", 5000, 0.964125f, 1, 0.823331f, true},
    {"F9", 4150, 1.00365f, 1, 0.678684f, true},
    {"F10", 5000, 0.961735f, 1, 0.817123f, true},
    {"F11", 4000, 1.00899f, 1, 0.642617f, true},
    {"F12", 3000, 1.08046f, 1, 0.392275f, true},
    {"Pelicoscan", 0, 0.999705f, 1, 1.37258f, true},  // temperature: the caller's
    {"RX160N", 8000, 0, 0, 0, true},
    {"RX160N1", 8000, 0, 0, 0, true},
    {"Daylight", 0, 0, 0, 0, false},   // temperature given, white computed
    {"Planckian", 0, 0, 0, 0, false},  // temperature given, white computed
};

TIlluminantInfo makeInfo(const TInfoRow& r) {
    TIlluminantInfo info{};
    info.Name = r.name;
    info.HasNominalCct = r.cct > 0;
    info.NominalCct = r.cct;
    info.HasWhitePoint = r.hasWhite;
    info.White[0] = r.x;
    info.White[1] = r.y;
    info.White[2] = r.z;
    for (int k = 0; k < 3; ++k) info.White100[k] = info.White[k] * 100.0f;
    return info;
}

struct TInfoTable {
    TIlluminantInfo rows[27];
    TInfoTable() {
        for (int i = 0; i < 27; ++i) rows[i] = makeInfo(kInfo[i]);
    }
};

const TInfoTable& infoTable() {
    static const TInfoTable table;
    return table;
}

constexpr int kGeneratedCount = 107;
constexpr float kGeneratedStartNm = 300;
constexpr float kGeneratedEndNm = 830;

void setGeneratedHeader(TSpectrum* out) {
    out->Count = kGeneratedCount;
    out->StartNm = kGeneratedStartNm;
    out->EndNm = kGeneratedEndNm;
    out->Scale = 1;
    out->Span = kGeneratedEndNm - kGeneratedStartNm;
    out->Step = out->Span / (kGeneratedCount - 1);
}

constexpr long double kC1 = 3.74183e-16L;
constexpr long double kC2 = 0.014388L;

// Exitance at a wavelength in metres.
long double planckAt(long double lambdaM, long double t) {
    // lambda^-5 by multiplication (powl costs far more and agrees far below
    // the float precision the exitance is kept in).
    const long double l2 = lambdaM * lambdaM;
    return kC1 / (l2 * l2 * lambdaM) / std::expm1(kC2 / (t * lambdaM));
}

// ln of the exitance without its constant factor, for temperatures so low that
// the exitance itself underflows: -5 ln(lambda) - ln(exp(a) - 1).
long double logPlanckShape(long double lambdaM, long double t) {
    long double a = kC2 / (t * lambdaM);
    long double lnDenominator = a > 30 ? a + std::log1p(-std::exp(-a)) : std::log(std::expm1(a));
    return -5.0L * std::log(lambdaM) - lnDenominator;
}

}  // namespace

const TIlluminantInfo* SpcIlluminantInfo(TIlluminantType code) {
    if (code > kIlluminantPlanckian) return nullptr;
    return &infoTable().rows[code];
}

const char* SpcIlluminantNameText(TIlluminantType code) {
    if (code < kIlluminantA || code > kIlluminantPlanckian) return "Unknown";
    return kInfo[code].name;
}

void SpcIlluminantName(TIlluminantType code, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return;
    const char* name = SpcIlluminantNameText(code);
    std::size_t n = std::strlen(name);
    if (n > size - 1) n = size - 1;
    std::memcpy(buffer, name, n);
    buffer[n] = '\0';
}

long double SpcPlanckRadiance(float wavelengthNm, float temperatureK) {
    return planckAt(static_cast<long double>(wavelengthNm) * 1e-9L, temperatureK);
}

bool SpcPlanckExitanceDouble(double lambdaM, double temperatureK, double lambdaErr, double* value,
                             double* bound) {
    constexpr double kC1d = 3.74183e-16;
    constexpr double kC2d = 0.014388;
    if (!(lambdaM > 0.0) || !(temperatureK > 0.0) || !(lambdaErr >= 0.0)) return false;
    const double l2 = lambdaM * lambdaM;
    const double x = kC2d / (temperatureK * lambdaM);
    const double v = kC1d / (l2 * l2 * lambdaM) / std::expm1(x);
    if (!std::isfinite(v) || !(v > 0.0) || !std::isfinite(x)) return false;
    // Relative errors in units of u against the exact long double formula:
    // lambda^5 carries 5 e + 3 roundings, the factor c1 / lambda^5 two more
    // (c1 in double, the division); x = c2 / (T lambda) carries e + 3, which
    // expm1 multiplies by x e^x / (e^x - 1) <= x + 1 and adds its own 2 (one
    // ulp); the last division 1; the long double form's own error is below
    // 1 of these units. Twice that leaves a margin.
    *value = v;
    *bound = 2.0 * ((x + 1.0) * (3.0 + lambdaErr) + 5.0 * lambdaErr + 9.0);
    return true;
}

bool SpcFloatOfEveryNear(double v, double bound, float* out) {
    if (!std::isfinite(v) || !(bound >= 0.0)) return false;
    const float f = static_cast<float>(v);
    if (!std::isnormal(f)) return false;
    const float down = std::nextafter(f, -HUGE_VALF), up = std::nextafter(f, HUGE_VALF);
    if (!std::isnormal(down) || !std::isnormal(up)) return false;
    // The midpoints to the neighbours are exact in double; 2 more units
    // cover the rounding of v -/+ a.
    const double lo = (static_cast<double>(f) + down) / 2.0;
    const double hi = (static_cast<double>(f) + up) / 2.0;
    const double a = std::fabs(v) * (bound + 2.0) * 0x1p-53;
    if (!(v - a > lo && v + a < hi)) return false;
    *out = f;
    return true;
}

namespace {

// The last Planck spectra this thread generated: the metrics of one
// compute-all ask for the same temperatures several times (the source's own
// and the fixed 3400 K of one blend, in turn).
struct TPlanckValues {
    float Values[kGeneratedCount];
};
thread_local TKeptValues<float, TPlanckValues, 4> tKeptPlanck;

}  // namespace

int SpcPlanckSpectrum(TSpectrum* out, float temperatureK) {
    if (out == nullptr || !(temperatureK >= 1.0f && temperatureK <= 1000000.0f)) return 1;
    if (const TPlanckValues* kept = tKeptPlanck.Find(temperatureK)) {
        setGeneratedHeader(out);
        std::memcpy(out->Values, kept->Values, sizeof(kept->Values));
        return 0;
    }
    const long double t = temperatureK;
    const float lambda560 = 5.6e-7f;
    // Each exitance as the float the long double formula rounds to: the
    // double form gives it unless it lies too close to a rounding boundary.
    auto exitance = [&](float lambda) {
        double v, bound;
        float f;
        if (SpcPlanckExitanceDouble(lambda, temperatureK, 0.0, &v, &bound) &&
            SpcFloatOfEveryNear(v, bound, &f))
            return f;
        return static_cast<float>(planckAt(lambda, t));
    };
    const float m560 = exitance(lambda560);
    TPlanckValues computed;
    float(&values)[kGeneratedCount] = computed.Values;
    // Each exitance is kept as a float; below a few hundred kelvin the
    // exitance at 560 nm no longer fits a float, and the ratio to it is then
    // taken in logarithms (same result where both work).
    bool direct = std::isnormal(m560);
    struct Wavelengths {
        float M[kGeneratedCount];
        Wavelengths() {
            for (int i = 0; i < kGeneratedCount; ++i)
                M[i] = static_cast<float>((300.0L + i * (830.0L - 300.0L) / 106.0L) * 1e-9L);
        }
    };
    static const Wavelengths wavelengths;  // in metres, as the float each point has always used
    for (int i = 0; i < kGeneratedCount && direct; ++i) {
        float m = exitance(wavelengths.M[i]);
        long double v = m / (m560 * 0.01L);
        if (!std::isfinite(v)) direct = false;
        values[i] = static_cast<float>(v);
    }
    if (!direct) {
        const long double ln560 = logPlanckShape(lambda560, t);
        for (int i = 0; i < kGeneratedCount; ++i) {
            float lambda = static_cast<float>((300.0L + i * (830.0L - 300.0L) / 106.0L) * 1e-9L);
            values[i] = static_cast<float>(100.0L * std::exp(logPlanckShape(lambda, t) - ln560));
            // Below about 95 K the long-wave end exceeds the float range.
            if (!std::isfinite(values[i])) return 1;
        }
    }
    setGeneratedHeader(out);
    std::memcpy(out->Values, values, sizeof(values));
    tKeptPlanck.Keep(temperatureK, computed);
    return 0;
}

int SpcDaylightSpectrum(TSpectrum* out, float temperatureK) {
    if (!(temperatureK <= 35000.0f)) return 1;
    return SpcIndexDaylightSpectrum(out, temperatureK);
}

int SpcIndexDaylightSpectrum(TSpectrum* out, float temperatureK) {
    if (out == nullptr || !(temperatureK >= 1000.0f) || !std::isfinite(temperatureK)) return 1;
    const double t = temperatureK;
    const double t2 = t * t, t3 = t2 * t;
    float xD;
    if (t < 7000)
        xD = static_cast<float>(-4.607e9 / t3 + 2.9678e6 / t2 + 99.11 / t + 0.244063);
    else
        xD = static_cast<float>(-2.0064e9 / t3 + 1.9018e6 / t2 + 247.48 / t + 0.23704);
    const float yD = static_cast<float>(-3.0 * xD * xD + 2.87 * xD - 0.275);
    const double m = 0.0241 + 0.2562 * xD - 0.7341 * yD;
    const double m1 = (-1.3515 - 1.7703 * xD + 5.9114 * yD) / m;
    const double m2 = (0.03 - 31.4424 * xD + 30.0717 * yD) / m;
    const TDaylightComponents& s = SpcDaylightComponents();
    setGeneratedHeader(out);
    for (int i = 0; i < kGeneratedCount; ++i)
        out->Values[i] = static_cast<float>(s.S0[i] + m1 * s.S1[i] + m2 * s.S2[i]);
    return 0;
}

int SpcTm30ReferenceBlend(TSpectrum* out, float temperatureK) {
    if (out == nullptr || !(temperatureK >= 4000.0f && temperatureK <= 5000.0f)) return 1;
    TSpectrum planck;
    TSpectrum daylight;
    if (SpcPlanckSpectrum(&planck, temperatureK) != 0 ||
        SpcDaylightSpectrum(&daylight, temperatureK) != 0)
        return 1;
    const float w = (5000.0f - temperatureK) / 1000.0f;
    setGeneratedHeader(out);
    for (int i = 0; i < kGeneratedCount; ++i)
        out->Values[i] = w * planck.Values[i] + (1.0f - w) * daylight.Values[i];
    return 0;
}

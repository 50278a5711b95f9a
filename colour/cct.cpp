// Robertson CCT, the CCT of a source with its reference white, Duv and the
// colour values of a result record.
#include "colour/cct.h"

#include <cmath>
#include <cstring>

#include "base/shims.h"
#include "colour/colour_spaces.h"
#include "colour/illuminants.h"

namespace {

// True only when all three components are finite; used to keep NaN and infinity out of results
// before they are stored.
bool finite3(const float v[3]) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// A correlated colour temperature means one only this near the Planckian
// locus (CIE 15: |Duv| at most 0.05); farther away the isotemperature lines
// cross and give a temperature that is no light's.
constexpr double kMaxDuv = 0.05;

// The CIE 1960 u, v of the Planckian locus at a temperature.
void planckUv(float temperature, float* up, float* vp) {
    // Takes the locus chromaticity x, y and maps it to CIE 1960 u, v over the shared denominator
    // -2x + 12y + 3.
    float xp = 0, yp = 0, zp = 0;
    SpcPlanckXy(temperature, &xp, &yp, &zp);
    const float den = -2.0f * xp + 12.0f * yp + 3.0f;
    *up = 4.0f * xp / den;
    *vp = 6.0f * yp / den;
}

// The signed distance of (u, v) from the Planckian locus point at the
// temperature (negative below the locus), and its u, v differences.
double duvAt(float u, float v, float temperature, double* du, double* dv) {
    // The sign comes from dv alone, so a point above the locus in v counts as positive even when
    // du makes up most of the distance.
    float up = 0, vp = 0;
    planckUv(temperature, &up, &vp);
    *du = static_cast<double>(u) - up;
    *dv = static_cast<double>(v) - vp;
    const double d = std::sqrt(*du * *du + *dv * *dv);
    return *dv < 0 ? -d : d;
}

}  // namespace

int SpcCctRobertson(std::uint32_t* cct, float x, float y, float z) {
    *cct = 0;
    // NaN or infinite input, and a stimulus that is all but zero, have no chromaticity to place
    // against the lines.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return -1;
    if (x < 1e-20f && y < 1e-20f && z < 1e-20f) return -1;
    // A negative tristimulus value is no light: its chromaticity lies outside
    // the spectrum locus and has no correlated colour temperature.
    if (x < 0 || y < 0 || z < 0) return -1;
    // CIE 1960 u, v straight from X, Y, Z; the checks above keep den positive.
    const float den = x + 15.0f * y + 3.0f * z;
    const float u = 4.0f * x / den;
    const float v = 6.0f * y / den;
    const TRobertsonLine* lines = SpcRobertsonLines();
    if (!lines) return -1;
    double prev = 0;
    // Each line gives d, the signed perpendicular distance of (u, v) from the line through (U, V)
    // with slope T; the CCT lies between the two neighbouring lines where d changes sign.
    for (int i = 0; i < kRobertsonLineCount; ++i) {
        const double t = lines[i].T;
        const double d =
            ((static_cast<double>(v) - lines[i].V) - t * (static_cast<double>(u) - lines[i].U)) /
            std::sqrt(1.0 + t * t);
        // A d of exactly 0 counts as no sign change.
        if (i >= 1 && d != 0.0 && prev / d < 0) {
            const double r0 = lines[i - 1].Mired, r1 = lines[i].Mired;
            // Linear interpolation in mired by the two distances: with prev 0.002 and d -0.002 the
            // point is halfway, so lines at 150 and 175 mired give 162.5 mired, 1000000 / 162.5 =
            // 6153.8 K, stored as 6153.
            const double mired = r0 + (r1 - r0) * prev / (prev - d);
            const double kelvin = 1000000.0 / mired;
            // Guards the cast to uint32: a mired that is not positive, or a kelvin of 2^32 or
            // more, would not fit.
            if (!(mired > 0) || !(kelvin < 4294967296.0)) return -1;
            const auto whole = static_cast<std::uint32_t>(kelvin);
            double du, dv;
            // Duv is tested at the truncated temperature; a NaN distance also fails, because the
            // test is written as not at most 0.05.
            if (!(std::fabs(duvAt(u, v, static_cast<float>(whole), &du, &dv)) <= kMaxDuv))
                return -1;
            *cct = whole;
            return 0;
        }
        prev = d;
    }
    // No sign change over the whole table means the light lies beyond its first or last line.
    return -1;
}

namespace {

// The reference spectrum of a kind at a temperature; false when refused.
bool referenceSpectrum(TSpectrum* out, std::uint32_t kind, float t) {
    // The daylight kind always uses the daylight generator; the Planckian kind, and the blend
    // below 3400 K, use the Planckian one.
    if (kind == kCctReferenceDaylight) return SpcDaylightSpectrum(out, t) == 0;
    if (kind == kCctReferencePlanckian || t < 3400.0f) return SpcPlanckSpectrum(out, t) == 0;
    if (t > 5000.0f) return SpcDaylightSpectrum(out, t) == 0;
    auto* planck = static_cast<TSpectrum*>(SpcAlloc(sizeof(TSpectrum)));
    if (!planck) return false;
    // Blend between 3400 and 5000 K: both spectra must have the same count, then each value is
    // weighted linearly, so at 4200 K both weights are 800 / 1600, an equal mix.
    bool ok = SpcPlanckSpectrum(planck, t) == 0 && SpcDaylightSpectrum(out, t) == 0 &&
              planck->Count == out->Count;
    if (ok) {
        for (int i = 0; i < out->Count; ++i)
            out->Values[i] =
                ((t - 3400.0f) * out->Values[i] + (5000.0f - t) * planck->Values[i]) / 1600.0f;
    }
    SpcFree(planck);
    return ok;
}

}  // namespace

float SpcSourceCct(float white[3], std::uint32_t kind, TObserverType observer,
                   const TCustomObserver* customObserver, const float* xyz,
                   const TSpectrum* spectrum, float /*unused*/, std::uint32_t mode) {
    if (kind != kCctReferenceDaylight && kind != kCctReferencePlanckian &&
        kind != kCctReferenceBlend)
        return -1;
    // Only the CRI and CQS modes reach the converter; any other mode becomes plain XYZ.
    const std::uint32_t converterMode = (mode == ModeCri || mode == ModeCqs) ? mode : ModeXyz;
    // A custom observer needs its own converter built from customObserver; other observers take
    // the shared one. Every return after this point calls Delete on it.
    TSpectralConverter* c =
        observer != kObserverCustom
            ? SpcSharedConverter(kIlluminantNone, observer, converterMode)
            : SpcNewConverter(kIlluminantNone, nullptr, observer, customObserver, converterMode);
    if (!c) return -1;
    float v[3];
    if (xyz) {
        std::memcpy(v, xyz, sizeof v);
    } else if (!spectrum || c->Convert(c, v, spectrum) != 0) {
        c->Delete(c);
        return -1;
    }
    std::uint32_t cct = 0;
    // Checking Y > 0 before dividing keeps the ratios finite; scaling to Y = 1 leaves the
    // chromaticity, and so the CCT, unchanged.
    if (!(v[1] > 0.0f) || !finite3(v) ||
        SpcCctRobertson(&cct, v[0] / v[1], 1.0f, v[2] / v[1]) != 0) {
        c->Delete(c);
        return -1;
    }
    const float t = static_cast<float>(cct);
    float result = t;
    // The reference white goes through the same converter and is scaled to Y = 1, like the source.
    if (white) {
        auto* ref = static_cast<TSpectrum*>(SpcAlloc(sizeof(TSpectrum)));
        float w[3] = {0, 0, 0};
        const bool ok =
            ref && referenceSpectrum(ref, kind, t) && c->Convert(c, w, ref) == 0 && w[1] > 0.0f;
        if (ok) {
            white[0] = w[0] / w[1];
            white[1] = 1.0f;
            white[2] = w[2] / w[1];
        } else {
            // Any failure here sets the white to (-1, -1, -1) and makes the whole result -1,
            // although a CCT was found.
            white[0] = white[1] = white[2] = -1.0f;
            result = -1;
        }
        if (ref) SpcFree(ref);
    }
    c->Delete(c);
    return result;
}

int SpcComputeDuv(TMeasureResult* r, float* duv) {
    const float x = r->Yxy[1], y = r->Yxy[2], u = r->Yuv[1], v = r->Yuv[2];
    if (r->Cct == 0 || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(u) ||
        !std::isfinite(v)) {
        // Without a CCT there is no locus point: Duv and the differences are
        // no value (differences from the origin would look like real values).
        *duv = kNotAvailable;
        r->DeltaX = r->DeltaY = r->DeltaUp = r->DeltaVp = kNotAvailable;
        return -1;
    }
    // DeltaX and DeltaY are the x, y differences from the locus point at the stored CCT.
    float xp = 0, yp = 0, zp = 0;
    SpcPlanckXy(static_cast<float>(r->Cct), &xp, &yp, &zp);
    r->DeltaX = x - xp;
    r->DeltaY = y - yp;
    double du, dv;
    const double d = duvAt(u, v, static_cast<float>(r->Cct), &du, &dv);
    r->DeltaUp = static_cast<float>(du);
    // u' equals the 1960 u and v' is 1.5 v, so the u' difference is du and the v' difference is
    // 1.5 dv.
    r->DeltaVp = static_cast<float>(1.5 * dv);
    *duv = static_cast<float>(d);
    return 0;
}

void SpcUvToCd(float out[3], const float in[3]) {
    const double u = in[1], v = in[2];
    // Written as not at least 1e-9, so a NaN v also takes the early return.
    if (!(v >= 1e-9)) {
        out[1] = out[2] = 0;
        return;
    }
    out[0] = in[0];
    out[1] = static_cast<float>((4.0 - u - 10.0 * v) / v);
    out[2] = static_cast<float>((1.708 * v + 0.404 - 1.481 * u) / v);
}

float SpcCross2d(float a, float b, float c, float d) {
    // Both products are formed in double, where the product of two floats is exact, so only the
    // difference is rounded.
    return static_cast<float>(static_cast<double>(a) * d - static_cast<double>(c) * b);
}

float SpcPolygonArea(TUvVertex vertices[11], int closing) {
    if (closing < 0 || closing > 10) return 0;
    // Vertex 0 is copied into the closing slot to close the polygon; half the absolute shoelace
    // sum gives the area in either vertex order.
    vertices[closing] = vertices[0];
    double sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += SpcCross2d(vertices[i].X, vertices[i].Y, vertices[i + 1].X, vertices[i + 1].Y);
    return static_cast<float>(0.5 * std::fabs(sum));
}

void SpcResultChromaticities(TMeasureResult* r) {
    if (!finite3(r->Xyz)) {
        for (int i = 0; i < 3; ++i) r->Yxy[i] = r->Yuv[i] = r->Yupvp[i] = 0;
        return;
    }
    SpcXyzToYxy(r->Yxy, r->Xyz);
    SpcXyzToYuv(r->Yuv, r->Xyz);
    SpcXyzToYupvp(r->Yupvp, r->Xyz);
}

bool SpcComputeResultXyz(const TMeasureResult* reference, TMeasureResult* r,
                         TObserverType observer) {
    const TSpectrum* s = r->Spectrum;
    // The scale divides the spectrum's values, so a tiny, NaN or infinite scale is refused before
    // any conversion.
    if (!s || !(s->Scale >= 1e-9f) || !std::isfinite(s->Scale)) return false;
    const float* white = reference ? reference->Xyz : nullptr;
    // The reference X, Y, Z is the white of every colour space below, which divide by its
    // components.
    if (white && !(white[0] > 0 && white[1] > 0 && white[2] > 0 && finite3(white))) return false;

    float xyz[3];
    if (SpcSpectrumToXyz(xyz, observer, nullptr, static_cast<TIlluminantType>(r->IlluminantCode),
                         0.0f, s) != 0)
        return false;
    double f[3];
    // The per-channel factors are applied first; row i of the correction matrix then gives output
    // component i.
    for (int i = 0; i < 3; ++i) f[i] = static_cast<double>(xyz[i]) * r->XyzFactors[i];
    float out[3];
    for (int i = 0; i < 3; ++i)
        out[i] =
            static_cast<float>(r->CorrectionMatrix[i][0] * f[0] + r->CorrectionMatrix[i][1] * f[1] +
                               r->CorrectionMatrix[i][2] * f[2]);
    if (!finite3(out)) return false;
    // X, Y, Z are stored before the sum check, so a rejected record still carries them.
    std::memcpy(r->Xyz, out, sizeof out);
    const double sum = static_cast<double>(out[0]) + out[1] + out[2];
    // A sum near 0 or below it, or a negative Y, is no measured light.
    if (!(sum >= 1e-9) || out[1] < 0) return false;

    SpcResultChromaticities(r);
    std::uint32_t cct = 0;
    // The return value is ignored: a CCT that cannot be found leaves 0, which SpcComputeDuv treats
    // as no CCT.
    SpcCctRobertson(&cct, out[0], out[1], out[2]);
    r->Cct = cct;

    if (white) {
        float block[5][3];
        SpcXyzToLab(white, block[0], out);
        // L* is clamped to 0..100 and a*, b* to -128..128 before LCh is derived, so LCh is built
        // from the clamped values.
        block[0][0] = std::fmin(std::fmax(block[0][0], 0.0f), 100.0f);
        for (int i = 1; i < 3; ++i)
            block[0][i] = std::fmin(std::fmax(block[0][i], -128.0f), 128.0f);
        SpcXyzToLuv(white, block[1], out);
        SpcLabToLch(block[2], block[0]);
        SpcXyzToUvw(white, block[3], out);
        SpcXyzToHunterLab(white, block[4], out);
        // Rows are Lab, Luv, LCh, UVW and Hunter Lab; a single non-finite row rejects the whole
        // block and leaves RefColour as it was.
        for (auto& row : block)
            if (!finite3(row)) return false;
        std::memcpy(r->RefColour, block, sizeof block);
    }
    return true;
}

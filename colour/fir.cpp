/*
 * Designs windowed-sinc FIR coefficients and runs them over sample blocks. SpcFirCreate allocates
 * coefficient and delay arrays rounded up to 1024 entries. SpcFirDesign normalises CutoffHz to the
 * Nyquist frequency and calls SpcFirDesignTaps, which writes the ideal impulse response centred at
 * (n-1)/2 and then multiplies it by SpcFirWindow. SpcFirFilterBlock filters with a circular delay
 * line that restarts from silence on each call; SpcFirFilterShift does the same with a shifting
 * line on the stack. SpcFirResponse evaluates the magnitude response with a Goertzel recurrence,
 * which SpcFirAdjustCutoff uses to measure an edge and return a corrected parameter for another
 * design pass.
 */
#include "colour/fir.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/shims.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounds up to a multiple of 1024: 1 gives 1024, 1024 stays 1024, and 1025 gives 2048.
std::uint32_t arrayLength(std::uint32_t n) {
    if (n == 0) return 1024;
    return (n + 1023u) / 1024u * 1024u;
}

// First-half values of the windows whose table is in cosines of theta.
double cosineWindow(std::int32_t code, double theta) {
    // Codes not listed return 1, leaving those taps unchanged.
    switch (code) {
        case kWindowHanning:
            return 0.5 - 0.5 * std::cos(theta);
        case kWindowHamming:
            return 0.54 - 0.46 * std::cos(theta);
        case kWindowBlackman:
            return 0.42 - 0.5 * std::cos(theta) + 0.08 * std::cos(2 * theta);
        case kWindowFlatTop:
            return 1 - 1.93293488969227 * std::cos(theta) + 1.28349769674027 * std::cos(2 * theta) -
                   0.38130801681619 * std::cos(3 * theta) + 0.02929730258511 * std::cos(4 * theta);
        case kWindowBlackmanHarris:
            return 0.35875 - 0.48829 * std::cos(theta) + 0.14128 * std::cos(2 * theta) -
                   0.01168 * std::cos(3 * theta);
        case kWindowBlackmanNuttall:
            return 0.3635819 - 0.4891775 * std::cos(theta) + 0.1365995 * std::cos(2 * theta) -
                   0.0106411 * std::cos(3 * theta);
        case kWindowNuttall:
            return 0.355768 - 0.487396 * std::cos(theta) + 0.144232 * std::cos(2 * theta) -
                   0.012604 * std::cos(3 * theta);
        case kWindowKaiserBessel:
            return 0.402 - 0.498 * std::cos(theta) + 0.098 * std::cos(2 * theta) +
                   0.001 * std::cos(3 * theta);
        default:
            return 1.0;
    }
}

}  // namespace

// Sums ((x/2)^k / k!)^2 for k from 0 to 9 by squaring the running term. x = 0 gives 1.
// SpcFirWindow limits x to 0..10.
double SpcBesselI0(double x) {
    double sum = 1.0;
    double term = 1.0;  // (x/2)^k / k!
    for (int k = 1; k <= 9; ++k) {
        term *= (x / 2) / k;
        sum += term * term;
    }
    return sum;
}

double SpcSinc(double x) {
    // Returns the limit 1 near zero instead of dividing 0 by 0.
    if (std::fabs(x) < 1e-5) return 1.0;
    return std::sin(x) / x;
}

TFirFilter* SpcFirCreate(std::uint32_t n) {
    auto* f = static_cast<TFirFilter*>(SpcAlloc(sizeof(TFirFilter)));
    if (!f) return nullptr;
    // Zeroing leaves unallocated pointers null for SpcFirFree. It also leaves SampleRate at 0, so
    // SpcFirDesign refuses to run until a rate is set.
    std::memset(f, 0, sizeof(*f));
    const std::uint32_t len = arrayLength(n);
    f->Coefficients = static_cast<double*>(SpcAlloc(sizeof(double) * len));
    f->DelayLine = static_cast<double*>(SpcAlloc(sizeof(double) * len));
    if (!f->Coefficients || !f->DelayLine) {
        SpcFirFree(f);
        return nullptr;
    }
    std::memset(f->Coefficients, 0, sizeof(double) * len);
    std::memset(f->DelayLine, 0, sizeof(double) * len);
    // Taps is n, while the arrays may be longer because of the rounding.
    f->Taps = n;
    return f;
}

void SpcFirFree(TFirFilter* f) {
    if (!f) return;
    SpcFree(f->Coefficients);
    SpcFree(f->DelayLine);
    SpcFree(f);
}

int SpcFirDesign(TFirFilter* f) {
    // Written as !(x > 0) so that a NaN rate is also rejected.
    if (!f || !(f->SampleRate > 0)) return -1;
    // For example, 10000 Hz at 81920 samples per second gives 10000 / 40960 = 0.244.
    f->NormCutoff = f->CutoffHz / (f->SampleRate * 0.5);
    // Only the first Taps entries are cleared; the tail beyond them is not touched.
    std::memset(f->Coefficients, 0, sizeof(double) * f->Taps);
    SpcFirDesignTaps(f->Coefficients, f->Taps, f->Kind, f->NormCutoff, f->Bandwidth, f->Window,
                     f->WindowParam);
    return 0;
}

void SpcFirDesignTaps(double* h, std::uint32_t n, std::int32_t kind, double wc, double bw,
                      std::int32_t window, double beta) {
    if (!h || n == 0) return;
    // The band edges lie half the width either side of wc: wc 0.3 and bw 0.1 give 0.25 and 0.35.
    const double wl = wc - bw / 2;
    const double wh = wc + bw / 2;
    const bool odd = (n % 2) == 1;
    for (std::uint32_t i = 0; i < n; ++i) {
        // d is symmetric about the centre. n = 5 gives -2..2; n = 4 gives -1.5, -0.5, 0.5 and 1.5,
        // so for even n d is never 0.
        const double d = static_cast<double>(i) - (static_cast<double>(n) - 1) / 2;
        switch (kind) {
            case kFirLowPass:
                // Equals sin(pi wc d) / (pi d), with the value wc at d = 0, which sets a DC gain
                // of 1.
                h[i] = wc * SpcSinc(kPi * wc * d);
                break;
            case kFirHighPass:
                // For odd n, sinc(pi d) is 1 at the centre and 0 at the other integer d, so this
                // is all-pass minus low-pass. For even n, d is never 0, so the division is
                // defined.
                h[i] = odd ? SpcSinc(kPi * d) - wc * SpcSinc(kPi * wc * d)
                           : std::cos(kPi * wc * d) / (kPi * d);
                break;
            case kFirBandPass:
                // d is 0 only at the centre tap of an odd n; there 0 is written instead of
                // dividing by zero.
                h[i] = d == 0 ? 0.0 : (std::cos(kPi * wl * d) - std::cos(kPi * wh * d)) / (kPi * d);
                break;
            case kFirBandStop:
                // All-pass minus the band between wl and wh: the low-pass
                // below wl is added back.
                h[i] = SpcSinc(kPi * d) - wh * SpcSinc(kPi * wh * d) + wl * SpcSinc(kPi * wl * d);
                break;
            default:
                h[i] = 0.0;
                break;
        }
    }
    // alpha 0 tapers the whole length, and the gain is left as the window makes it.
    SpcFirWindow(h, n, window, 0.0, beta, false);
}

void SpcFirWindow(double* h, std::uint32_t n, std::int32_t code, double alpha, double beta,
                  bool unityGain) {
    if (!h || n == 0) return;
    // None, Rectangular and any code outside Kaiser..Sine leave the coefficients unchanged.
    if (code <= kWindowRectangular || code > kWindowSine) return;
    const bool kaiserOrFlatTop = code == kWindowKaiser || code == kWindowFlatTop;
    alpha = std::clamp(alpha, 0.0, 1.0);
    // Kaiser and flat top always taper the full length, whatever alpha was passed.
    if (kaiserOrFlatTop) alpha = 0.0;
    beta = std::clamp(beta, 0.0, 10.0);
    auto* w = static_cast<double*>(SpcAlloc(sizeof(double) * n));
    if (!w) return;
    for (std::uint32_t i = 0; i < n; ++i) w[i] = 1.0;

    // e is the untapered count, raised to an even number and capped at n. For example, n = 51 and
    // alpha 0.2 give e = 10, m = 41, F = 42, H = 20 and hTrap = 21.
    std::uint32_t e = static_cast<std::uint32_t>(n * alpha);
    if (e % 2 == 1) ++e;
    if (e > n) e = n;
    const std::uint32_t m = n - e;                // tapered length
    const double f = static_cast<double>(m) + 1;  // F
    const std::uint32_t h2 = m / 2;               // H
    const std::uint32_t hTrap = (m % 2 == 1) ? h2 + 1 : h2;

    switch (code) {
        case kWindowKaiser: {
            // Kaiser fills all m entries. r runs symmetrically from (1-m)/(m+1) to (m-1)/(m+1),
            // and max guards the square root against negative rounding.
            const double i0b = SpcBesselI0(beta);
            for (std::uint32_t i = 0; i < m; ++i) {
                const double r = (2.0 * i + 2 - f) / f;
                w[i] = SpcBesselI0(beta * std::sqrt(std::max(0.0, 1 - r * r))) / i0b;
            }
            break;
        }
        case kWindowSinc:
            for (std::uint32_t i = 0; i < m; ++i) {
                // x is symmetric about the centre: it is pi (1-m) / F at i = 0 and pi (m-1) / F at
                // i = m-1.
                const double x = kPi * (2.0 * i - m + 1) / f;
                w[i] = std::pow(SpcSinc(x), beta);
            }
            break;
        case kWindowFlatTop:
        case kWindowKaiserBessel:
            // These two fill H + 1 entries. Since alpha is 0 for flat top, the extra entry is the
            // centre of an odd n.
            for (std::uint32_t i = 0; i <= h2 && i < n; ++i)
                w[i] = cosineWindow(code, 2 * kPi * (i + 1) / f);
            break;
        case kWindowTrapezoid:
            // A rising ramp reaching 1 at hTrap: with hTrap = 21 it runs 1/21, 2/21, ..., 21/21.
            for (std::uint32_t i = 0; i < hTrap; ++i) w[i] = (i + 1.0) / hTrap;
            break;
        case kWindowGauss:
            for (std::uint32_t i = 0; i < h2; ++i) {
                // x rises from about -2.7183 at the first tap toward 0 at the centre, so w rises
                // toward 1.
                const double x = 2.7183 * ((i + 1) - f / 2) / (f / 2);
                w[i] = std::exp(-x * x);
            }
            break;
        case kWindowSine:
            for (std::uint32_t i = 0; i < h2; ++i)
                w[i] = std::pow(std::sin(kPi * (i + 1) / f), beta);
            break;
        default:  // the cosine sums
            for (std::uint32_t i = 0; i < h2; ++i) w[i] = cosineWindow(code, 2 * kPi * (i + 1) / f);
            break;
    }
    // Mirrors the first H entries into the last H, so every window is symmetric.
    for (std::uint32_t i = 0; i < h2; ++i) w[n - 1 - i] = w[i];
    // Except for Kaiser and flat top, the middle n - 2H entries become 1. These are the e
    // untapered taps plus the centre of an odd m.
    if (!kaiserOrFlatTop)
        for (std::uint32_t i = h2; i < n - h2; ++i) w[i] = 1.0;

    // Scales the window to a mean of 1, so a window whose mean is about 0.5 is doubled. An
    // all-zero window is left as it is.
    if (unityGain) {
        double sum = 0.0;
        for (std::uint32_t i = 0; i < n; ++i) sum += w[i];
        const double mean = sum / n;
        if (mean != 0.0)
            for (std::uint32_t i = 0; i < n; ++i) w[i] /= mean;
    }
    for (std::uint32_t i = 0; i < n; ++i) h[i] *= w[i];
    SpcFree(w);
}

int SpcFirFilter(TFirFilter* f, const float* input, float* output, std::uint32_t count) {
    // Forwards to the block filter, which restarts from silence on every call.
    return SpcFirFilterBlock(f, input, output, count);
}

int SpcFirFilterBlock(TFirFilter* f, const float* input, float* output, std::uint32_t count) {
    // A count of 0 is accepted even with null buffers.
    if (!f || (count && (!input || !output))) return -1;
    const std::uint32_t n = f->Taps;
    // With no taps the output is silence.
    if (n == 0) {
        for (std::uint32_t i = 0; i < count; ++i) output[i] = 0.0f;
        return 0;
    }
    const double* c = f->Coefficients;
    double* line = f->DelayLine;
    // Clearing the line makes each call independent: no state carries between blocks.
    std::memset(line, 0, sizeof(double) * n);
    std::uint32_t k = 0;
    for (std::uint32_t s = 0; s < count; ++s) {
        line[k] = input[s];
        // Taps 0..k meet line[k..0]; taps k+1..n-1 meet line[n-1..k+1].
        double y = 0.0;
        for (std::uint32_t j = 0; j <= k; ++j) y += c[j] * line[k - j];
        for (std::uint32_t j = k + 1; j < n; ++j) y += c[j] * line[n + k - j];
        output[s] = static_cast<float>(y);
        // k wraps to 0 after the last slot. For n = 3 and k = 1, taps 0 and 1 read line[1] and
        // line[0], and tap 2 reads line[2], the oldest sample.
        if (++k == n) k = 0;
    }
    return 0;
}

int SpcFirFilterShift(const double* c, std::uint32_t n, const double* input, double* output,
                      std::uint32_t count) {
    // The delay line is a fixed stack array, so larger tap counts are refused.
    if (n > kFirShiftMaxTaps || (n && !c) || (count && (!input || !output))) return -1;
    double line[kFirShiftMaxTaps] = {};
    for (std::uint32_t s = 0; s < count; ++s) {
        if (n == 0) {
            output[s] = 0.0;
            continue;
        }
        // Moves the history one place up, dropping the oldest sample. memmove is needed because
        // the two ranges overlap.
        std::memmove(line + 1, line, sizeof(double) * (n - 1));
        line[0] = input[s];
        double y = 0.0;
        for (std::uint32_t k = 0; k < n; ++k) y += c[k] * line[k];
        output[s] = y;
    }
    return 0;
}

// n = 0 gives 0. There are no null checks.
double SpcFirDot(const double* c, const float* values, std::uint32_t n) {
    double sum = 0.0;
    for (std::uint32_t i = 0; i < n; ++i) sum += c[i] * values[i];
    return sum;
}

// Runs the Goertzel recurrence over the taps. p is |sum c_i e^(-i pi w i)|^2. At w = 0, taps [1,1]
// give s1 = 3 and s2 = 1, so p = 9 + 1 - 6 = 4, a gain of 2.
double SpcFirResponse(const double* c, std::uint32_t n, double w) {
    const double cw = 2 * std::cos(kPi * w);
    double s1 = 0.0, s2 = 0.0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const double s0 = c[i] + cw * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double p = s1 * s1 + s2 * s2 - cw * s1 * s2;
    // Negative or zero p from rounding is reported as 1e-12, so the result is always positive.
    return p > 0 ? std::sqrt(p) : 1e-12;
}

int SpcFirAdjustCutoff(const double* c, std::uint32_t n, std::int32_t kind, double* cutoff,
                       double* bandwidth) {
    if (!c || !cutoff || !bandwidth) return -1;
    // resp(k) is the response at k / 1000 of the Nyquist frequency.
    auto resp = [&](int k) { return SpcFirResponse(c, n, k * 0.001); };
    if (kind == kFirLowPass || kind == kFirHighPass) {
        int edge;
        // Low-pass scans upward. edge is the last step above 0.707 before the response drops below
        // 0.1, and it stays at 10 if no step passes.
        if (kind == kFirLowPass) {
            edge = 10;
            for (int k = 0; k < 1000; ++k) {
                const double r = resp(k);
                if (r > 0.707) edge = k;
                if (r < 0.1) break;
            }
        } else {
            // High-pass scans downward from 999 in the same way, with 990 as the default.
            edge = 990;
            for (int k = 999; k >= 0; --k) {
                const double r = resp(k);
                if (r > 0.707) edge = k;
                if (r < 0.1) break;
            }
        }
        const double measured = edge * 0.001;
        *cutoff = std::clamp(2 * *cutoff - measured, 0.001, 0.99);
        return 0;
    }
    if (kind != kFirBandPass && kind != kFirBandStop) return -1;
    const bool pass = kind == kFirBandPass;
    // The band centre in thousandths of Nyquist: 0.3 gives 300.
    int k0 = static_cast<int>(1000 * *cutoff);
    k0 = std::clamp(k0, 0, 999);
    // For band-pass, edges are steps above 0.707 and the scan stops below 0.1. For band-stop,
    // edges are steps at or below 0.707 and the scan stops above 0.99, back in the pass band.
    auto isEdge = [&](double r) { return pass ? r > 0.707 : r <= 0.707; };
    auto isStop = [&](double r) { return pass ? r < 0.1 : r > 0.99; };
    int lower = k0, upper = k0;
    for (int k = k0; k >= 0; --k) {
        const double r = resp(k);
        if (isEdge(r)) lower = k;
        if (isStop(r)) break;
    }
    for (int k = k0; k < 1000; ++k) {
        const double r = resp(k);
        if (isEdge(r)) upper = k;
        if (isStop(r)) break;
    }
    const double measured = (upper - lower) * 0.001;
    const double old = *bandwidth;
    // A design of 0.1 measured at 0.12 becomes 0.08. The result is kept between 0.01 and the
    // smaller of twice the old width and 0.98, and the cut-off is not touched.
    double bw = 2 * old - measured;
    bw = std::max(bw, 0.01);
    bw = std::min(bw, 2 * old);
    bw = std::min(bw, 0.98);
    *bandwidth = bw;
    return 0;
}

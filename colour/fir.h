// Windowed-sinc design and direct-form filtering of finite impulse response
// filters.
#pragma once

#include <cstdint>

enum TFirKind : std::int32_t {
    kFirLowPass = 0,
    kFirHighPass = 1,
    kFirBandPass = 2,
    kFirBandStop = 3,
};

// Window codes of SpcFirWindow.
enum TFirWindowCode : std::int32_t {
    kWindowNone = 0,
    kWindowRectangular = 1,
    kWindowKaiser = 2,
    kWindowSinc = 3,
    kWindowHanning = 4,
    kWindowHamming = 5,
    kWindowBlackman = 6,
    kWindowFlatTop = 7,
    kWindowBlackmanHarris = 8,
    kWindowBlackmanNuttall = 9,
    kWindowNuttall = 10,
    kWindowKaiserBessel = 11,
    kWindowTrapezoid = 12,
    kWindowGauss = 13,
    kWindowSine = 14,
};

struct TFirFilter {
    std::int32_t Kind;     // TFirKind
    std::int32_t Window;   // TFirWindowCode
    double CutoffHz;       // cut-off, or centre of a band, in Hz
    double SampleRate;     // samples per second
    double NormCutoff;     // CutoffHz / (SampleRate / 2)
    double Bandwidth;      // band width as a fraction of the Nyquist frequency
    double WindowParam;    // window parameter (beta), 0 to 10
    double WindowParam2;   // kept; the design passes 0 in its place
    double* Coefficients;  // the taps (owned)
    double* DelayLine;     // filter state of one block (owned)
    std::uint32_t Taps;    // number of taps n
};

// Largest tap count of SpcFirFilterShift.
constexpr std::uint32_t kFirShiftMaxTaps = 2048;

// New zeroed filter of n taps; both arrays hold n raised to a multiple of
// 1024 (1024 for n = 0). Null when memory is short.
TFirFilter* SpcFirCreate(std::uint32_t n);
void SpcFirFree(TFirFilter* filter);

// Designs the taps from Kind, CutoffHz, SampleRate, Bandwidth, Window and
// WindowParam. 0, or -1 (taps untouched) without a positive sample rate.
int SpcFirDesign(TFirFilter* filter);

// Ideal response of the kind (wc, bw as fractions of Nyquist), then the
// window with no flat part and no unity gain.
void SpcFirDesignTaps(double* coefficients, std::uint32_t n, std::int32_t kind, double wc,
                      double bw, std::int32_t window, double beta);

// Multiplies the coefficients by the window; alpha is the fraction of
// untapered taps, beta the window parameter.
void SpcFirWindow(double* coefficients, std::uint32_t n, std::int32_t window, double alpha,
                  double beta, bool unityGain);

// Filters one block starting from silence. 0, or -1 without a filter.
int SpcFirFilter(TFirFilter* filter, const float* input, float* output, std::uint32_t count);
int SpcFirFilterBlock(TFirFilter* filter, const float* input, float* output, std::uint32_t count);

// The same filtering with a shifting delay line; -1 when n exceeds
// kFirShiftMaxTaps.
int SpcFirFilterShift(const double* coefficients, std::uint32_t n, const double* input,
                      double* output, std::uint32_t count);

double SpcFirDot(const double* coefficients, const float* values, std::uint32_t n);

// Magnitude of the response at normalised frequency w (1 = Nyquist);
// 1e-12 when it is not positive.
double SpcFirResponse(const double* coefficients, std::uint32_t n, double w);

// One correction step of the design cut-off (low- and high-pass) or band
// width (band-pass and band-stop) from the measured response. 0, or -1 for
// an unknown kind.
int SpcFirAdjustCutoff(const double* coefficients, std::uint32_t n, std::int32_t kind,
                       double* cutoff, double* bandwidth);

double SpcBesselI0(double x);
double SpcSinc(double x);

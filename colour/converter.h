// Spectrum to tristimulus conversion: the converter object built for one
// illuminant, one observer and one mode, the one-call conversion, the fast
// emissive sum, the standard-illuminant lookup, the optical-brightener
// compensation and the density and display-colour operations of the family.
//
// Emissive use (illuminant code 1) weights a light-source spectrum in
// mW/(m^2 nm) by the observer and scales by 0.683, so Y is in lux.
// Reflective use (any other illuminant) weights a reflectance by illuminant
// and observer and normalises a perfect white to Y = 1.
//
// A converter is owned by one caller at a time; it only reads the shared
// constant tables and the spectra it is given (inputs are const and are read
// on their true grid, so shared sample sets can be converted directly from
// any number of threads).
#pragma once

#include <cstdint>

#include "colour/records.h"
#include "colour/std_tables.h"

// Mode tags: they select the final factor k of a conversion.
constexpr std::uint32_t ModeXyz = 0x58595A20;   // "XYZ ": emissive 0.683, reflective 1 / N
constexpr std::uint32_t ModeLab = 0x4C616220;   // "Lab ": as ModeXyz, then L*a*b* against D50
constexpr std::uint32_t ModeCri = 0x77777777;   // emissive 0.683, reflective 1 / N
constexpr std::uint32_t ModeCqs = 0x88888888;   // emissive 0.683, reflective 1 / N
constexpr std::uint32_t ModeTlci = 0x55555555;  // 0.2 in either use
constexpr std::uint32_t ModeTm30 = 0x66666666;  // 1 in either use

// Three caller-supplied colour-matching functions (observer code 2).
struct TCustomObserver {
    const TSpectrum* XBar;
    const TSpectrum* YBar;
    const TSpectrum* ZBar;
};

struct TSpectralConverter;
struct TBrightenerState;
struct TConverterWeights;

// Method table. Results: 0 done, 1 refused (the outputs are then zero or
// untouched as each line says).
using TConverterDeleteFn = void (*)(TSpectralConverter* c);
// X, Y, Z of the input; 1 (X = Y = Z = 0) when the input is null, has fewer
// than 2 values or no usable range or scale, or the result is not finite.
using TConverterConvertFn = int (*)(TSpectralConverter* c, float xyz[3], const TSpectrum* input);
// The same, and copies the input (with its true Span and Step) into out when
// out is not null.
using TConverterConvertSpectrumFn = int (*)(TSpectralConverter* c, TSpectrum* out, float xyz[3],
                                            const TSpectrum* input);
using TConverterSetSpectrumFn = int (*)(TSpectralConverter* c, const TSpectrum* spectrum);
using TConverterSetBrightenerFn = int (*)(TSpectralConverter* c,
                                          const TSpectrum* instrumentIlluminant,
                                          const TSpectrum* mediaWhite);
using TConverterGetContentFn = int (*)(TSpectralConverter* c, float* content);
// out = input divided (multiplied) by the stored correction spectrum; 1 when
// no correction spectrum is stored or the layouts differ.
using TConverterCorrectionFn = int (*)(TSpectralConverter* c, TSpectrum* out,
                                       const TSpectrum* input);

struct TSpectralConverter {
    TSpectrum Illuminant;          // copy of the table or of the caller's spectrum
    TSpectrum Observer[3];         // copies of x-bar, y-bar, z-bar
    std::int32_t Emissive;         // 1 when the illuminant code was 1
    std::int32_t Lab;              // 1 in mode ModeLab
    std::uint32_t Mode;            // the mode tag
    TBrightenerState* Brightener;  // owned; null until a correction or compensation is set
    // Owned: illuminant x observer at every integration point and the sum of
    // illuminant x y-bar, computed when the converter is built and again
    // whenever its illuminant is replaced (SpcConverterPrepareWeights). Null
    // when the observers' range is too long for the table; the conversion
    // then weights point by point. Illuminant and Observer are changed only
    // through the methods, so the table always matches them.
    TConverterWeights* Weights;

    TConverterDeleteFn Delete;
    TConverterConvertFn Convert;
    TConverterConvertSpectrumFn ConvertSpectrum;
    TConverterSetSpectrumFn SetCorrectionSpectrum;
    TConverterSetBrightenerFn SetBrightenerCompensation;
    TConverterSetSpectrumFn UpdateViewingIlluminant;
    TConverterGetContentFn GetBrightenerContent;
    TConverterCorrectionFn DivideByCorrection;
    TConverterCorrectionFn MultiplyByCorrection;
};

// A converter, or null when refused: illuminant code above 24 (or code 2
// without a usable spectrum), observer code 1, above 9, 2 without three
// usable functions, or one whose table the library does not hold (5, 7, 8;
// 9 before the sample sets exist), a mode tag other than the six above, or
// no memory. Free it with c->Delete(c).
TSpectralConverter* SpcNewConverter(TIlluminantType illuminant, const TSpectrum* customIlluminant,
                                    TObserverType observer, const TCustomObserver* customObserver,
                                    std::uint32_t mode);

// A converter of a table illuminant and a table observer (no custom code)
// built once per process and shared by all threads: only its Convert and
// ConvertSpectrum methods may be used, and its Delete does nothing. Null
// where SpcNewConverter refuses the codes.
TSpectralConverter* SpcSharedConverter(TIlluminantType illuminant, TObserverType observer,
                                       std::uint32_t mode);

// X, Y, Z of count spectra under one converter: what count calls of
// c->Convert give, to the bit, with the spectra's sums interleaved. 0 when
// every spectrum was converted, else 1 (a refused spectrum gets zeros).
int SpcConvertBatch(TSpectralConverter* c, int count, const TSpectrum* const* inputs,
                    float (*xyz)[3]);
// Two spectra through SpcConvertBatch into a and b; true when neither is refused.
bool SpcConvertPair(TSpectralConverter* c, float a[3], const TSpectrum* sa, float b[3],
                    const TSpectrum* sb);

// X, Y, Z of the first count entries of a sample set (at most its Count)
// under one converter: what c->Convert gives for each entry, to the bit. The entries' values on the
// converter's grid are kept interleaved, built once per set and grid and shared read-only by all
// threads, and eight entries are integrated at a time. 0, or 1 when an entry was refused (zeros).
struct TSampleSet;
int SpcConvertSampleSet(TSpectralConverter* c, const TSampleSet& set, int count, float (*xyz)[3]);

// Recomputes the weight table of a converter from its Illuminant and
// Observer (called by the methods that replace the illuminant). False (and
// no table: conversions weight point by point) when it cannot be made.
bool SpcConverterPrepareWeights(TSpectralConverter* c);

// The plain integration computed point by point without the weight table:
// the reference the tabulated conversion is tested against. Same results
// and refusals as c->Convert of a converter without compensation.
int SpcConvertPointwise(const TSpectralConverter* c, float xyz[3], const TSpectrum* input);

// X, Y, Z of a spectrum in ModeXyz, the spectrum also serving as the custom
// illuminant (code 2). 0, or 1 (X = Y = Z = 0) when no converter can be built
// or the conversion is refused.
int SpcSpectrumToXyz(float xyz[3], TObserverType observer, const TCustomObserver* customObserver,
                     TIlluminantType illuminant, float unused, const TSpectrum* spectrum);

// Fast emissive sum: 0.683 x sum over 380..780 nm (380..779 nm for a spectrum
// that ends at 779 nm) of value x CIE 1931 x-bar (y-bar, z-bar), the
// spectrum read by index without interpolation or scale.
// 1 (X = Y = Z = 0) unless the spectrum has a 1-nm grid from a whole
// wavelength covering 380..779 nm.
int SpcXyzDirectSum(float xyz[3], const TSpectrum* spectrum);

// Spectrum, nominal colour temperature and white point (Y = 1) of an
// illuminant code. 0, or 1 for codes 1 and 2 (D50 given, t = 0), for a
// temperature the generators of codes 25 and 26 refuse, or when the white of
// a generated spectrum cannot be computed.
int SpcStandardIlluminant(TSpectrum* out, TIlluminantType code, TObserverType observer,
                          float* temperature, float white[3]);

// A spectrum whose ultraviolet part is replaced by level x the mean input
// value x the brightener stimulation (see converter.cpp). 0, or 1 for a null
// or unusable input.
int SpcSetUvLevel(TSpectrum* out, const TSpectrum* input, float level);

// Densities (no computation of the engine calls them).
// Status densities of a reflectance: three channels and visual.
int SpcStatusDensity(float density[4], const TSpectrum* reflectance);
// Four densities from X, Y, Z (Y = 1 for the perfect white).
void SpcXyzToDensity(float density[4], const float xyz[3]);
void SpcRgbToDensity(float density[3], const float rgb[3]);
// sRGB (IEC 61966-2-1) in [0, 1]; with a white, X, Y, Z are first adapted to
// D65 by scaling each component by D65 / white (null: no adaptation).
void SpcXyzToSrgb(float rgb[3], const float xyz[3], const float* white);

// A spectrum that can be read on its true grid: at least two values within
// the capacity, a finite rising range and a usable scale divisor.
bool SpcSpectrumReadable(const TSpectrum* s);
// A readable spectrum with a positive scale, finite values and some light.
bool SpcSpectrumHasLight(const TSpectrum* s);
// Copies a record and gives the copy its true Span and Step.
void SpcCopyWithGrid(TSpectrum* dst, const TSpectrum* src);

// Owns a converter for one scope.
struct TConverterGuard {
    TSpectralConverter* c = nullptr;
    TConverterGuard() = default;
    TConverterGuard(const TConverterGuard&) = delete;
    TConverterGuard& operator=(const TConverterGuard&) = delete;
    ~TConverterGuard() {
        if (c) c->Delete(c);
    }
};

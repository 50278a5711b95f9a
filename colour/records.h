// The spectrum record, the measurement result record and the signal buffer,
// with the small operations every computation uses.
#pragma once

#include <cstdint>

constexpr int kSpectrumCapacity = 1001;   // values of a TSpectrum
constexpr int kRawPointCapacity = 4300;   // points of a raw point table
constexpr int kRawPixelCapacity = 1026;   // raw detector counts
constexpr float kNotAvailable = -999.0f;  // a quantity the model cannot provide

// The wavelengths the program's instruments measure, whatever the model: the
// reach of their detectors (a model's spectrum runs over part of it, at most
// 350..800 nm). A spectrum row outside it comes from a damaged file.
constexpr float kInstrumentFirstNm = 300.0f;
constexpr float kInstrumentLastNm = 1100.0f;

// One spectrum on an evenly spaced grid. Value i belongs to
// StartNm + i * (EndNm - StartNm) / (Count - 1). Span and Step are 0 for
// measured spectra (1-nm grid) and for the constant tables until their
// first resampling.
struct TSpectrum {
    std::int32_t Count;
    float StartNm;
    float EndNm;
    float Scale;  // peak value while normalised to the peak, otherwise 1
    float Values[kSpectrumCapacity];
    float Span;
    float Step;
};

// The quantities of a measurement: what the pages, files, reports and the
// log read by name (app/store/quantity_table.h says which quantity is which
// member). The result record and the log's compact record both hold them.
struct TQuantities {
    float Xyz[3];
    float Yxy[3];
    float Xyz10[3];
    float Yxy10[3];
    float Yupvp[3];
    float Yupvp10[3];
    float CriRa;
    float CriR[15];
    float CqsQa;
    float Tlci;
    float Rg;
    float Rf;
    float Gai;
    std::uint32_t Cct;
    float DominantWl;
    std::int16_t TimeInMicroseconds;
    std::int16_t UnitFlag;  // non-zero: a luminance measurement
    float Lux;
    float Duv;
    float DeltaX;
    float DeltaY;
    float DeltaUp;
    float DeltaVp;
    float Purity;  // fraction
    float FootCandles;
    float Pfd;
    float Ppfd;
    float PfdUv;
    float PfdB;
    float PfdG;
    float PfdR;
    float PfdFr;
    float PfdBgRatio;
    float PfdRfrRatio;
    float PfdCustom;
    float LuxPhotopic;
    float LuxScotopic;
    float SpRatio;
    float Irradiance;
    float BluePercent;
    float BlueRatio;
    float MelIrradiance;
    float MelDaylightLux;
    float MelanopicLux;
    float MelanopicRatio;
    float RhodopicLux;
    float ChloropicLux;
    float ErythropicLux;
    float CyanopicLux;
    float PctFlicker;  // fraction; -999 when not available
    std::int32_t PfdCustomStart;
    std::int32_t PfdCustomEnd;
    float PeakWl;
    float PeakValue;
    std::int32_t IntegrationTime;  // us or ms by TimeInMicroseconds; -999 when not available
};

// One measurement and everything computed from it. Created, freed and
// copied only through SpcNewResult, SpcFreeResult and SpcCopyResult. A
// record that a list keeps once its computation has ended lets its work
// buffers go (SpcDropWorkBuffers): what the pages, files and reports read
// stays, the scalar and array quantities and the measured spectrum.
struct TMeasureResult : TQuantities {
    std::int32_t IlluminantCode;
    float Yuv[3];
    // Lab; Luv; L C h; U* V* W*; Hunter-type Lab
    float RefColour[5][3];
    float CqsQ[15];
    float TlciPatch[18];
    float CriSampleXyz[15][3];
    float CriSampleYupvp[15][3];
    float Tm30Cct;
    TSpectrum* Tm30Reference;  // owned
    TSpectrum* Tm30Test;       // owned
    float Tm30RefJab[99][4];
    float Tm30TestJab[99][4];
    float Tm30DeltaE[99];
    float Tm30RfSampleRaw[99];
    float Tm30RfSample[99];
    float Tm30RefBin[17][5];
    float Tm30TestBin[17][5];
    float Tm30RfRaw;
    float RfHue[16];
    float Tm30RfHueRaw[16];
    float Tm30RefArea;
    float Tm30TestArea;
    float Tm30RefHuePoint[16][2];
    float Tm30TestHuePoint[16][2];
    float ChromaShift[16];
    float HueShift[16];
    TSpectrum* Spectrum;      // owned: the measured spectrum
    TSpectrum* SpectrumCri;   // owned: work copy for CRI and GAI
    TSpectrum* SpectrumCqs;   // owned: work copy for CQS
    TSpectrum* SpectrumTlci;  // owned: work copy for TLCI
    float XyzFactors[3];
    float SpectrumFactor;
    double CorrectionMatrix[3][3];
    // The raw point tables and the raw pixels: kRawPointCapacity points
    // each (kRawPixelCapacity pixels), in one owned block, TRawTables. A
    // stored record (SpcDropWorkBuffers) has none: the pointers are null and
    // the counts 0.
    std::int32_t RawCount;
    float* RawWavelength;
    float* RawValue;
    std::int32_t CountPointCount;
    float* CountPointWavelength;
    float* CountPointValue;
    std::int32_t NetPointCount;
    float* NetPointWavelength;
    float* NetPointValue;
    std::int16_t RawPixelCount;
    std::uint16_t* RawPixels;
    std::int32_t Position;
    char IdText[36];
};

// The block a record's raw table pointers point into.
struct TRawTables {
    float RawWavelength[kRawPointCapacity];
    float RawValue[kRawPointCapacity];
    float CountPointWavelength[kRawPointCapacity];
    float CountPointValue[kRawPointCapacity];
    float NetPointWavelength[kRawPointCapacity];
    float NetPointValue[kRawPointCapacity];
    std::uint16_t RawPixels[kRawPixelCapacity];
};

// Input and output samples of the narrow-band test.
struct TSignalBuffer {
    std::int32_t Count;
    std::int32_t Capacity;
    float* Input;   // owned, Capacity values
    float* Output;  // owned, Capacity values
};

TMeasureResult* SpcNewResult();
void SpcFreeResult(TMeasureResult* result);
void SpcClearResult(TMeasureResult* result);
void SpcCopyResult(TMeasureResult* target, const TMeasureResult* source);
// Every field, the raw tables' contents included (zero when the source has
// none); the contents of the target's six spectra stay.
void SpcCopyResultFields(TMeasureResult* target, const TMeasureResult* source);
// Every field but the contents of the raw tables and the spectra (the raw
// counts are copied; a target without raw tables gets 0).
void SpcCopyResultQuantities(TMeasureResult* target, const TMeasureResult* source);
// Frees what only the computation needs: the work copies of the spectrum
// (CRI, CQS, TLCI), the TM-30 reference and test spectra and the raw point
// tables and pixels; their pointers become null and the raw counts 0. The
// measured spectrum and every quantity stay. A copy into such a record
// copies the fields and the measured spectrum only; a copy from it leaves
// the target's work buffers zero.
void SpcDropWorkBuffers(TMeasureResult* result);
// True when the record has its work buffers (a new record has).
bool SpcHasWorkBuffers(const TMeasureResult* result);
void SpcSetXyzFactors(TMeasureResult* result, float fx, float fy, float fz);
void SpcSetSpectrumFactor(TMeasureResult* result, float factor);
void SpcSetCorrectionMatrix(TMeasureResult* result, double m00, double m01, double m02, double m10,
                            double m11, double m12, double m20, double m21, double m22);

void SpcNormalizeSpectrum(TSpectrum* spectrum);
void SpcDenormalizeSpectrum(TSpectrum* spectrum);
void SpcDenormalizeSpectrumScaled(TSpectrum* spectrum, float factor);

TSignalBuffer* SpcNewSignalBuffer(int capacity);
void SpcFreeSignalBuffer(TSignalBuffer* buffer);

// Number of valid values of a spectrum, clamped to 0..kSpectrumCapacity.
inline int SpcValidCount(const TSpectrum* s) {
    return s->Count < 0 ? 0 : (s->Count > kSpectrumCapacity ? kSpectrumCapacity : s->Count);
}

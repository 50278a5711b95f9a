// Physical model of a simulated spectrometer's detector and the calibration
// files it keeps under "/SYS1/", written from that model so that the
// engine, applying them to the model's raw frames, recovers the light.
// Malformed variants of every file are here too.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

struct SimSensorPhysics {
    std::int32_t sensorType = 1;
    std::int32_t pixelCount = 1024;
    // Pixel p sits (before the shift) at c0 + c1 p + ... + c5 p^5 nm.
    std::array<float, 6> coefficients{};
    // Shift lines (wavelength, shift nm): the light of a pixel comes from its
    // polynomial wavelength plus the shift interpolated between them (flat
    // beyond the first and last line).
    std::vector<std::pair<float, float>> shiftLines;
    // Sensitivity of pixel p relative to the others: the file holds the
    // factor that undoes it.
    std::vector<float> pixelGain;
    // Detector nonlinearity: a linear signal t is read as the count k with
    // k (1 + beta k / 65535) = t; the linearity file holds 1 + beta k / 65535.
    float linearityBeta = 0.05f;
    // Second-order light (sensor types other than 4 and 5): a pixel whose
    // wavelength w lies below the cutoff also collects strayFactor times the
    // count of the pixel at 2w (the pixel just below 2w, as the engine picks
    // it). Where 2w lies beyond the last pixel, the light at 2w itself.
    float strayFactor = 0.0f;
    float strayCutoffNm = 0.0f;
    // Crosstalk (sensor types 4 and 5) over the last matrixSize pixels: the
    // counts C of that block are read as X C with X the inverse of the
    // matrix file's M, which is tridiagonal with -crosstalk beside the
    // diagonal and rows summing to 1 (so X blurs without gain or loss).
    std::uint32_t matrixSize = 8;
    float crosstalk = 0.0f;
    // Temperature gain of pixels 0 to 255 (the rows of the temperature-gain
    // file): 1 at kSimReferenceTemperature, changing by tempGainPerDegree
    // (times a per-pixel factor between 0.5 and 1.5) per degree.
    float tempGainPerDegree = 0.0f;
    float darkLevel = 800.0f;   // counts at zero exposure
    float darkPerUnit = 0.2f;   // dark counts per exposure unit
    float sensitivity = 40.0f;  // linear counts per mW/(m^2 nm) per exposure unit at gain 1
    float noiseSigma = 0.0f;    // counts; 0: no noise
    // The pixel-gain file holds the factor that undoes each pixel's gain
    // times this: 1 / sensitivity makes the engine's values the light's own
    // (mW/(m^2 nm)), as the instruments' calibration does; 1 leaves them in
    // counts per exposure unit.
    float gainFileFactor = 1.0f;
    // Flicker detector: full-scale counts of the light at range 0 (each range
    // divides by 4) and the dark offset of each range.
    float flickerFullScale = 40000.0f;
    std::array<float, 4> flickerDark{{400.0f, 300.0f, 200.0f, 100.0f}};
};

// A model whose pixels run from firstNm to lastNm, with a gentle gain ripple,
// two shift lines, 5 % nonlinearity at full scale and a temperature gain of
// 0.2 % per degree; plain sensors with 2 % second-order light below 400 nm,
// sensor types 4 and 5 with 3 % crosstalk between neighbours over the whole
// detector.
SimSensorPhysics SimDefaultPhysics(std::int32_t sensorType, std::int32_t pixelCount, float firstNm,
                                   float lastNm);

// Wavelength of pixel p as the engine computes it (single precision).
float SimPixelNm(const SimSensorPhysics& physics, int p);
// Wavelength the light of pixel p comes from.
double SimPixelTrueNm(const SimSensorPhysics& physics, int p);
// Dark counts of a pixel at an exposure.
double SimDarkCounts(const SimSensorPhysics& physics, int p, std::uint32_t exposure);
// Count read for a linear signal (the inverse of the linearity table).
double SimNonlinearCount(const SimSensorPhysics& physics, double linear);

// Temperature at which the gain of every pixel is 1.
constexpr double kSimReferenceTemperature = 25.0;
// The gain of pixel p at a temperature: the temperature-gain file's rows
// interpolated as the engine interpolates them (clamped to 15..44 degrees);
// 1 for pixels from 256 on.
double SimTemperatureGain(const SimSensorPhysics& physics, int p, double temperature);
// The value the temperature-gain file holds for pixel p (0..255) in row
// 0..29 (15..44 degrees), rounded to the file's six decimals.
double SimTemperatureGainRow(const SimSensorPhysics& physics, int row, int p);
// The crosstalk matrix file's value at row r, column c (0..matrixSize-1).
double SimCrosstalkMatrixValue(const SimSensorPhysics& physics, std::uint32_t r, std::uint32_t c);

// One raw frame: dark + the light (mW/(m^2 nm) at a wavelength, times
// level, the mean level over the exposure window) through the sensor:
// pixel gain, nonlinearity, second-order light or crosstalk, the
// temperature gain at the given temperature, saturated at 65535, truncated.
// The shutter closed gives the dark only. Noise when noiseSigma > 0 and an
// engine is given.
std::vector<std::uint16_t> SimPhysicsFrameAt(const SimSensorPhysics& physics,
                                             const std::function<double(double nm)>& light,
                                             double level, std::uint32_t exposure, bool shutterOpen,
                                             double temperature, std::mt19937* noise = nullptr);
// The same at kSimReferenceTemperature.
std::vector<std::uint16_t> SimPhysicsFrame(const SimSensorPhysics& physics,
                                           const std::function<double(double nm)>& light,
                                           double level, std::uint32_t exposure, bool shutterOpen,
                                           std::mt19937* noise = nullptr);
// One flicker sample at a gain range (0..3) for a light level relative to
// the flicker full scale (shutter closed: the range's dark offset alone).
std::uint16_t SimFlickerSample(const SimSensorPhysics& physics, std::uint32_t range, double level,
                               bool shutterOpen);

// The calibration files.
enum class SimCalFile {
    Wavelength,       // CALWAV.CFG
    Linearity,        // LINEAR.CFG
    PixelGain,        // CALPOINT.CFG
    Shift,            // WaveLengthShift.CFG
    StrayLight,       // StrayLight.CFG
    Matrix,           // matrixC.txt
    BandGain,         // mgain.txt
    Ratio,            // spdratio.txt
    WavelengthTable,  // spdwls.txt
    Cm01,
    Cm02,
    TemperatureGain,  // _TEMPGAIN.CFG
};
std::u16string SimCalPath(SimCalFile file);
std::vector<std::uint8_t> SimCalibrationFile(const SimSensorPhysics& physics, SimCalFile file);
// Every file the instrument keeps (the matrix and band-gain files for
// sensor types 4 and 5 only), by path.
std::map<std::u16string, std::vector<std::uint8_t>> SimCalibrationFiles(
    const SimSensorPhysics& physics);

enum class SimMalform {
    ShortByOne,         // one byte less
    LongByOne,          // one byte more (a zero byte, or a blank at the end of a text)
    WrongTag,           // "TG2" damaged (tagged files), "Version" misspelt (CM)
    VersionZero,        // tagged files
    RecordBeyondFile,   // selected record 20 (tagged files)
    WrongRecordNumber,  // the selected record carries another number
    TooManyLines,       // one line more than the table holds
    MatrixTooLarge,     // a first row of more TABs than there are pixels
    MissingSeparator,   // a TAB or colon removed
    OverlongName,       // a CM name of 64 characters, a line beyond 127
    NoCrLf,             // line ends LF only
    NotANumber,         // a value replaced by "x1"
    Oversized,          // more bytes than the engine's table holds
};
// The malformed variant of a file; empty when the fault does not apply to it.
std::vector<std::uint8_t> SimMalformedFile(const SimSensorPhysics& physics, SimCalFile file,
                                           SimMalform malform);

struct SimModel;
// Puts the model into a simulated instrument: its sensor type and pixel
// count, the physics for raw frames and flicker samples, and (files true)
// every calibration file in its file system; files false takes every
// calibration file out of it.
void SimInstallPhysics(SimModel* model, const SimSensorPhysics& physics, bool files);
// The detector of a model without a physics of its own, as its plain
// frames show it: pixels evenly spaced from pixelFirstNm to pixelLastNm,
// linear, no stray light, crosstalk or temperature gain, the model's dark
// and sensitivity; its calibration files turn the frames into the light
// in mW/(m^2 nm).
SimSensorPhysics SimPlainPhysics(const SimModel& model);
// Writes the calibration set of SimPlainPhysics into the model's file
// system (what every profile of SimModelFor carries): the engine then gives
// the light's values in sync mode too. The frames stay the plain model's.
void SimInstallPlainCalibration(SimModel* model);

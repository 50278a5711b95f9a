// Physical model of the simulated detector and its calibration files.
#include "sim/sim_calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "device/measure_engine.h"
#include "sim/sim_spectrometer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The first value of each temperature-gain row is its degree (see the TemperatureGain file below),
// so a row carries one fewer pixel gain than it has values.
constexpr int kTempGainPixels = kEngTempGainValues - 1;  // pixels 0 .. 255 of a gain row

// Writes v little-endian, low byte first, over four bytes that must already exist: 0x01000000 at
// offset 4 becomes 00 00 00 01 in bytes 4 to 7. The buffer is never grown here.
void putU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = std::uint8_t(v >> (8 * k));
}
// memcpy copies the float's bit pattern into an integer without breaking aliasing rules, so the
// float is stored in the same little-endian byte order.
void putF32(Bytes& b, std::size_t at, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    putU32(b, at, bits);
}
// Grows the buffer by four bytes first, so putF32's precondition that the bytes exist holds for
// any buffer size.
void appendF32(Bytes& b, float v) {
    b.resize(b.size() + 4);
    putF32(b, b.size() - 4, v);
}
void appendText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// Output longer than 63 characters is truncated by snprintf. That is enough for the "%f" and
// "%.6f" values of a few hundred written here.
std::string fmt(const char* format, double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// Fills the first 32 bytes as four 8-byte pairs: a 4-byte tag (the three letters plus their
// terminating zero) and a 32-bit value. The version is at offset 4, the selected record at 20 and
// the entry count at 28. SimMalformedFile edits exactly these offsets.
void header(Bytes& b, std::uint32_t version, std::uint32_t selected, std::uint32_t entries) {
    std::memcpy(&b[0], "VER", 4);
    putU32(b, 4, version);
    std::memcpy(&b[8], "TG1", 4);
    putU32(b, 12, kTableRecords);
    std::memcpy(&b[16], "TG2", 4);
    putU32(b, 20, selected);
    std::memcpy(&b[24], "TG3", 4);
    putU32(b, 28, entries);
}

// Shift at a polynomial wavelength: the engine's table of the first pixel,
// the lines and the last pixel, interpolated.
double shiftAt(const SimSensorPhysics& ph, double w) {
    // Linear interpolation between the listed lines, which must be in ascending wavelength order.
    // Below the first line and above the last, the end value holds. With the default lines (450,
    // 0.4) and (650, -0.2), w = 550 gives 0.4 + 100/200 * (-0.6) = 0.1 nm.
    const auto& l = ph.shiftLines;
    if (l.empty()) return 0.0;
    if (w <= l.front().first) return l.front().second;
    for (std::size_t i = 1; i < l.size(); ++i)
        if (w < l[i].first)
            return l[i - 1].second + (w - l[i - 1].first) / (l[i].first - l[i - 1].first) *
                                         (l[i].second - l[i - 1].second);
    return l.back().second;
}

// Drops only a CR that directly precedes an LF. A lone CR or a final CR stays.
Bytes withoutCr(const Bytes& b) {
    Bytes out;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (!(b[i] == '\r' && i + 1 < b.size() && b[i + 1] == '\n')) out.push_back(b[i]);
    return out;
}

// An empty result when the pattern is absent. SimMalformedFile passes this on as "no such
// malformed file", the same as its other empty returns.
Bytes replaceFirst(Bytes b, const std::string& from, const std::string& to) {
    auto it = std::search(b.begin(), b.end(), from.begin(), from.end());
    if (it == b.end()) return {};
    const auto at = it - b.begin();
    b.erase(b.begin() + at, b.begin() + at + static_cast<std::ptrdiff_t>(from.size()));
    b.insert(b.begin() + at, to.begin(), to.end());
    return b;
}

// 20 items of 9 values each. Values k = 0, 4 and 8 are 1 + 0.01*i, and the others are 0.001*(which
// + 1). For which 0 and item 2, that gives 1.020000 at k 0, 4 and 8 and 0.001000 elsewhere. Item
// 0's name "CM1_0"/"CM2_0" and its first value "1.000000" are the strings the malformations search
// for.
Bytes cmFile(int which) {
    Bytes b;
    appendText(b, "Version:1\r\nLength:20\r\nCurrCH:0\r\n");
    for (int i = 0; i < 20; ++i) {
        appendText(b, "Item:" + std::to_string(i) + "\r\n");
        appendText(b, "Name:CM" + std::to_string(which + 1) + "_" + std::to_string(i) + "\r\n");
        appendText(b, "Length:9\r\n");
        for (int k = 0; k < 9; ++k) {
            const double v = k % 4 == 0 ? 1.0 + 0.01 * i : 0.001 * (which + 1);
            appendText(b, "Data:" + fmt("%.6f", v) + "\r\n");
        }
    }
    return b;
}

}  // namespace

// The quadratic term is scaled by 1024/pixelCount, and the linear term is solved so that the last
// pixel lands exactly on lastNm: c0 + c1*last + c2*last^2 = lastNm. For 1024 pixels over 380 to
// 780 nm, c2*last^2 is about -20.93, so c1 = (400 + 20.93)/1023 ≈ 0.4115.
SimSensorPhysics SimDefaultPhysics(std::int32_t sensorType, std::int32_t pixelCount, float firstNm,
                                   float lastNm) {
    SimSensorPhysics ph;
    ph.sensorType = sensorType;
    ph.pixelCount = std::clamp(pixelCount, 2, 1024);
    const double last = ph.pixelCount - 1;
    const double c2 = -2.0e-5 * 1024.0 / ph.pixelCount;
    ph.coefficients = {firstNm,
                       static_cast<float>((lastNm - firstNm - c2 * last * last) / last),
                       static_cast<float>(c2),
                       0.0f,
                       0.0f,
                       0.0f};
    ph.shiftLines = {{450.0f, 0.4f}, {650.0f, -0.2f}};
    // Pixel gains ripple between 0.85 and 1.15 along the detector.
    ph.pixelGain.resize(static_cast<std::size_t>(ph.pixelCount));
    for (int p = 0; p < ph.pixelCount; ++p)
        ph.pixelGain[static_cast<std::size_t>(p)] =
            static_cast<float>(1.0 + 0.15 * std::sin(p * 0.013));
    ph.tempGainPerDegree = 0.002f;
    // Sensor types 4 and 5 get a dark offset, a sensitivity and a crosstalk matrix as wide as the
    // detector. All other types get the stray-light term instead.
    if (sensorType == 4 || sensorType == 5) {
        ph.darkLevel = 1200.0f;
        ph.darkPerUnit = 0.002f;
        ph.sensitivity = 0.5f;
        ph.matrixSize = static_cast<std::uint32_t>(ph.pixelCount);
        ph.crosstalk = 0.03f;
    } else {
        ph.strayFactor = 0.02f;
        ph.strayCutoffNm = 400.0f;
    }
    return ph;
}

// Evaluates c0 + c1*p + ... + c5*p^5 in float, building each power by repeated multiplication. The
// coefficients must hold six values.
float SimPixelNm(const SimSensorPhysics& ph, int p) {
    const float x = static_cast<float>(p);
    float power = 1.0f, sum = ph.coefficients[0];
    for (int k = 1; k < 6; ++k) {
        power *= x;
        sum += ph.coefficients[static_cast<std::size_t>(k)] * power;
    }
    return sum;
}

// The wavelength the pixel really sees: its polynomial wavelength moved by the interpolated shift
// at that wavelength.
double SimPixelTrueNm(const SimSensorPhysics& ph, int p) {
    const double w = SimPixelNm(ph, p);
    return w + shiftAt(ph, w);
}

// p % 7 adds a fixed pattern of 0 to 6 counts on top of the dark level.
double SimDarkCounts(const SimSensorPhysics& ph, int p, std::uint32_t exposure) {
    return ph.darkLevel + ph.darkPerUnit * exposure + (p % 7);
}

// Solves c*(1 + a*c) = t for c, the root of a*c^2 + c - t = 0. Multiplying the reported count by
// the linearity file's factor 1 + a*k at k = c then gives back t. With a = 1e-5 and t = 10000: c ≈
// 9161, and 9161 * 1.09161 ≈ 10000. Zero or negative input gives 0.
double SimNonlinearCount(const SimSensorPhysics& ph, double t) {
    if (t <= 0.0) return 0.0;
    const double a = ph.linearityBeta / 65535.0;
    if (a <= 0.0) return t;
    return (std::sqrt(1.0 + 4.0 * a * t) - 1.0) / (2.0 * a);
}

// Each pixel's slope is scaled by a factor between 0.5 and 1.5, and the row's degree is
// kEngTempGainFirstDegree + row, so gain is 1 at the reference temperature. Rounding to six
// decimals makes the model use exactly the "%.6f" values the file holds.
double SimTemperatureGainRow(const SimSensorPhysics& ph, int row, int p) {
    const double perPixel = 1.0 + 0.5 * std::sin(p * 0.05);
    const double g = 1.0 + ph.tempGainPerDegree * perPixel *
                               (kEngTempGainFirstDegree + row - kSimReferenceTemperature);
    return std::round(g * 1e6) / 1e6;
}

// Returns 1 outside the file's pixels or with no temperature slope. Otherwise the temperature is
// clamped to the table's range and interpolated between whole-degree rows: lo + 3.25 uses rows 3
// and 4 with weight 0.25. The top degree is taken directly, because row + 1 would fall past the
// table.
double SimTemperatureGain(const SimSensorPhysics& ph, int p, double t) {
    if (p < 0 || p >= kTempGainPixels || ph.tempGainPerDegree == 0.0f) return 1.0;
    const double lo = kEngTempGainFirstDegree, hi = kEngTempGainFirstDegree + kEngTempGainRows - 1;
    t = std::clamp(t, lo, hi);
    if (t == hi) return SimTemperatureGainRow(ph, kEngTempGainRows - 1, p);
    const int row = static_cast<int>(t - lo);
    const double a = SimTemperatureGainRow(ph, row, p), b = SimTemperatureGainRow(ph, row + 1, p);
    return a + (b - a) * (t - lo - row);
}

// A tridiagonal matrix with -a beside the diagonal and 1 + a per neighbour on the diagonal, so
// every row sums to 1. With a = 0.03, row 0 is 1.03, -0.03 and an inner row is -0.03, 1.06, -0.03.
double SimCrosstalkMatrixValue(const SimSensorPhysics& ph, std::uint32_t r, std::uint32_t c) {
    const std::uint32_t n = ph.matrixSize;
    const double a = ph.crosstalk;
    if (r == c) return 1.0 + a * ((r > 0) + (r + 1 < n));
    if (r + 1 == c || c + 1 == r) return -a;
    return 0.0;
}

namespace {

// Solves M x = y in place for the tridiagonal crosstalk matrix (the
// matrix file's values): the block of counts as the detector reads it.
void mixCrosstalk(const SimSensorPhysics& ph, double* y, std::uint32_t n) {
    // Forward elimination and back substitution for a tridiagonal system with one constant
    // off-diagonal value. Afterwards, multiplying the block by the matrix in the matrix file gives
    // back the counts passed in.
    if (n == 0) return;
    std::vector<double> c(n);
    const double off = SimCrosstalkMatrixValue(ph, 0, 1 < n ? 1 : 0);
    double diag = SimCrosstalkMatrixValue(ph, 0, 0);
    c[0] = n > 1 ? off / diag : 0.0;
    y[0] /= diag;
    for (std::uint32_t i = 1; i < n; ++i) {
        diag = SimCrosstalkMatrixValue(ph, i, i) - off * c[i - 1];
        c[i] = i + 1 < n ? off / diag : 0.0;
        y[i] = (y[i] - off * y[i - 1]) / diag;
    }
    // Starting at n - 1, the post-decrement visits n - 2 down to 0, so a block of one value needs
    // no back substitution.
    for (std::uint32_t i = n - 1; i-- > 0;) y[i] -= c[i] * y[i + 1];
}

// The pixel just below a wavelength, as the engine picks the partner of a
// pixel's second order; 0 when none lies above it; -1 past the last pixel.
int pixelBelow(const SimSensorPhysics& ph, float nm) {
    // Relies on the pixel wavelengths rising with p. It returns the pixel before the first one
    // whose polynomial wavelength exceeds nm.
    for (int p = 0; p < ph.pixelCount; ++p)
        if (SimPixelNm(ph, p) > nm) return p > 0 ? p - 1 : 0;
    return -1;
}

}  // namespace

// The signal is built in a fixed order. First the light at each pixel's true wavelength is turned
// into a nonlinear count, divided by the pixel gain. Then second-order stray light, the crosstalk
// block and the temperature gain are applied. Dark counts and noise come last, and the result is
// clamped to 16 bits. With the shutter closed or no light function, the frame is dark counts only.
std::vector<std::uint16_t> SimPhysicsFrameAt(const SimSensorPhysics& ph,
                                             const std::function<double(double)>& light,
                                             double level, std::uint32_t exposure, bool shutterOpen,
                                             double temperature, std::mt19937* noise) {
    const int n = ph.pixelCount;
    std::vector<double> signal(static_cast<std::size_t>(n), 0.0);
    // Dividing by the gain means that multiplying by the pixel-gain file's value restores the
    // light when gainFileFactor is 1.
    auto countOf = [&](double nm, double gain) {
        return SimNonlinearCount(ph, light(nm) * level * ph.sensitivity * exposure / gain);
    };
    if (shutterOpen && light) {
        for (int p = 0; p < n; ++p) {
            const double gain =
                p < static_cast<int>(ph.pixelGain.size()) ? ph.pixelGain[std::size_t(p)] : 1.0;
            signal[std::size_t(p)] = countOf(SimPixelTrueNm(ph, p), gain);
        }
        const bool matrixSensor = ph.sensorType == 4 || ph.sensorType == 5;
        if (!matrixSensor && ph.strayFactor != 0.0f) {
            // From the red end down: a partner always lies above its pixel.
            const float cutoff = static_cast<float>(static_cast<int>(ph.strayCutoffNm));
            const float last = SimPixelNm(ph, n - 1);
            for (int p = n - 1; p >= 0; --p) {
                const float w = SimPixelNm(ph, p);
                if (!(w < cutoff)) continue;
                // A partner within the detector range is read from the signal already computed.
                // Otherwise the light at 2w is evaluated directly with unit gain.
                const int q = 2 * w < last ? pixelBelow(ph, 2 * w) : -1;
                const double partner = q >= 0 ? signal[std::size_t(q)] : countOf(2.0 * w, 1.0);
                signal[std::size_t(p)] += ph.strayFactor * partner;
            }
        }
        // Crosstalk acts on the last matrixSize pixels, which is the whole frame by default. It is
        // skipped when the matrix is wider than the detector.
        if (matrixSensor && ph.crosstalk != 0.0f && ph.matrixSize > 0 &&
            ph.matrixSize <= static_cast<std::uint32_t>(n))
            mixCrosstalk(ph, signal.data() + (n - static_cast<int>(ph.matrixSize)), ph.matrixSize);
        for (int p = 0; p < n && p < kTempGainPixels; ++p)
            signal[std::size_t(p)] *= SimTemperatureGain(ph, p, temperature);
    }
    std::vector<std::uint16_t> frame(static_cast<std::size_t>(n));
    std::normal_distribution<double> gauss(0.0, ph.noiseSigma > 0 ? ph.noiseSigma : 1.0);
    for (int p = 0; p < n; ++p) {
        double counts = SimDarkCounts(ph, p, exposure) + signal[std::size_t(p)];
        if (noise && ph.noiseSigma > 0) counts += gauss(*noise);
        // Counts are clamped to 0 to 65535 before the cast, so negative noise or an overflowing
        // signal cannot wrap. Fractions are cut off.
        frame[static_cast<std::size_t>(p)] =
            static_cast<std::uint16_t>(std::clamp(counts, 0.0, 65535.0));
    }
    return frame;
}

std::vector<std::uint16_t> SimPhysicsFrame(const SimSensorPhysics& ph,
                                           const std::function<double(double)>& light, double level,
                                           std::uint32_t exposure, bool shutterOpen,
                                           std::mt19937* noise) {
    return SimPhysicsFrameAt(ph, light, level, exposure, shutterOpen, kSimReferenceTemperature,
                             noise);
}

// Ranges above 3 act as 3, and each range step divides full scale by 4: range 2 gives
// flickerFullScale * level / 16 above its dark value.
std::uint16_t SimFlickerSample(const SimSensorPhysics& ph, std::uint32_t range, double level,
                               bool shutterOpen) {
    const std::uint32_t r = std::min<std::uint32_t>(range, 3);
    double v = ph.flickerDark[r];
    if (shutterOpen) v += ph.flickerFullScale * level / std::pow(4.0, double(r));
    return static_cast<std::uint16_t>(std::clamp(v, 0.0, 65535.0));
}

std::u16string SimCalPath(SimCalFile file) {
    switch (file) {
        case SimCalFile::Wavelength:
            return kCalPathWavelength;
        case SimCalFile::Linearity:
            return kCalPathLinearity;
        case SimCalFile::PixelGain:
            return kCalPathPixelGain;
        case SimCalFile::Shift:
            return kCalPathShift;
        case SimCalFile::StrayLight:
            return kCalPathStrayLight;
        case SimCalFile::Matrix:
            return kCalPathMatrix;
        case SimCalFile::BandGain:
            return kCalPathBandGain;
        case SimCalFile::Ratio:
            return kCalPathRatio;
        case SimCalFile::WavelengthTable:
            return kCalPathWavelengthTable;
        case SimCalFile::Cm01:
            return kCalPathCm01;
        case SimCalFile::Cm02:
            return kCalPathCm02;
        case SimCalFile::TemperatureGain:
            return kCalPathTemperatureGain;
    }
    // Reached only for a value outside the enumeration.
    return {};
}

std::vector<std::uint8_t> SimCalibrationFile(const SimSensorPhysics& ph, SimCalFile file) {
    Bytes b;
    switch (file) {
        case SimCalFile::Wavelength:
            // Six little-endian floats, 24 bytes.
            for (float c : ph.coefficients) appendF32(b, c);
            break;
        case SimCalFile::Linearity:
            b.reserve(kLinearityFileMax);
            // Holds kEngLinearitySize factors 1 + beta*k/65535, the factor the engine applies at
            // count k.
            for (int k = 0; k < kEngLinearitySize; ++k)
                appendF32(b, static_cast<float>(1.0 + ph.linearityBeta * k / 65535.0));
            break;
        case SimCalFile::PixelGain:
            // Scaled by gainFileFactor, so the file can also fold in the sensitivity (see
            // SimPlainPhysics).
            for (float g : ph.pixelGain) appendF32(b, g * ph.gainFileFactor);
            break;
        case SimCalFile::Shift:
            for (auto [nm, shift] : ph.shiftLines)
                appendText(b, fmt("%f", nm) + "\t" + fmt("%f", shift) + "\r\n");
            break;
        case SimCalFile::StrayLight:
            appendText(b,
                       fmt("%f", ph.strayFactor) + "\r\n" + fmt("%f", ph.strayCutoffNm) + "\r\n");
            break;
        case SimCalFile::Matrix:
            // Zeros written short: the full-detector matrix stays near 2 MB.
            for (std::uint32_t r = 0; r < ph.matrixSize; ++r) {
                for (std::uint32_t c = 0; c < ph.matrixSize; ++c) {
                    const double v = SimCrosstalkMatrixValue(ph, r, c);
                    // Every value, the last of the row included, is followed by a tab before the
                    // CRLF.
                    appendText(b, (v == 0.0 ? std::string("0") : fmt("%.6f", v)) + "\t");
                }
                appendText(b, "\r\n");
            }
            break;
        case SimCalFile::BandGain:
            appendText(b, "400.000000\t500.000000\t0\t1.000000\r\n");
            break;
        case SimCalFile::Ratio: {
            // Zero-filled to its full size first, so the header and record writes stay inside the
            // buffer and unused values read 0.
            b.assign(kRatioFileSize, 0);
            // Record 0 selected, with kRatioRecordValues entries per record.
            header(b, 0x01000000u, 0, kRatioRecordValues);
            for (std::uint32_t r = 0; r < kTableRecords; ++r) {
                const std::size_t at = kTableHeaderSize + r * kRatioRecordSize;
                putU32(b, at, r);
                // Each record holds its own index, 380 and 780 nm, a count of 401, a 1.0, and then
                // 401 values of 1.0 with zeros after.
                putF32(b, at + 4, 380.0f);
                putF32(b, at + 8, 780.0f);
                putU32(b, at + 12, 401);
                putF32(b, at + 16, 1.0f);
                for (std::uint32_t k = 0; k < kRatioRecordValues; ++k)
                    putF32(b, at + 20 + 4 * k, k < 401 ? 1.0f : 0.0f);
            }
            break;
        }
        case SimCalFile::WavelengthTable:
            // Sized before DevDefaultWavelengthTableFile fills it through the raw pointer.
            b.assign(kWavelengthTableFileSize, 0);
            DevDefaultWavelengthTableFile(b.data());
            break;
        case SimCalFile::Cm01:
            return cmFile(0);
        case SimCalFile::Cm02:
            return cmFile(1);
        case SimCalFile::TemperatureGain:
            b.reserve(kTempGainSizeCrLf);
            // Each row holds its degree, then one gain per pixel, each value followed by a tab.
            for (int t = 0; t < kEngTempGainRows; ++t) {
                appendText(b, fmt("%.6f", kEngTempGainFirstDegree + t) + "\t");
                for (int p = 0; p < kTempGainPixels; ++p)
                    appendText(b, fmt("%.6f", SimTemperatureGainRow(ph, t, p)) + "\t");
                appendText(b, "\r\n");
            }
            break;
    }
    return b;
}

std::map<std::u16string, std::vector<std::uint8_t>> SimCalibrationFiles(
    const SimSensorPhysics& ph) {
    std::map<std::u16string, std::vector<std::uint8_t>> files;
    // These ten files are always produced. The map orders them by path, not by this list.
    for (SimCalFile f :
         {SimCalFile::Wavelength, SimCalFile::Linearity, SimCalFile::PixelGain, SimCalFile::Shift,
          SimCalFile::StrayLight, SimCalFile::Ratio, SimCalFile::WavelengthTable, SimCalFile::Cm01,
          SimCalFile::Cm02, SimCalFile::TemperatureGain})
        files[SimCalPath(f)] = SimCalibrationFile(ph, f);
    // Only sensor types 4 and 5 get the matrix and band-gain files.
    if (ph.sensorType == 4 || ph.sensorType == 5) {
        files[SimCalPath(SimCalFile::Matrix)] = SimCalibrationFile(ph, SimCalFile::Matrix);
        files[SimCalPath(SimCalFile::BandGain)] = SimCalibrationFile(ph, SimCalFile::BandGain);
    }
    return files;
}

std::vector<std::uint8_t> SimMalformedFile(const SimSensorPhysics& ph, SimCalFile file,
                                           SimMalform m) {
    // Starts from the valid file and changes one thing. An empty result means the malformation
    // does not apply to this file.
    Bytes b = SimCalibrationFile(ph, file);
    const bool tagged = file == SimCalFile::Ratio || file == SimCalFile::WavelengthTable;
    const bool text = file == SimCalFile::Shift || file == SimCalFile::StrayLight ||
                      file == SimCalFile::Matrix || file == SimCalFile::BandGain ||
                      file == SimCalFile::Cm01 || file == SimCalFile::Cm02 ||
                      file == SimCalFile::TemperatureGain;
    const bool cm = file == SimCalFile::Cm01 || file == SimCalFile::Cm02;
    switch (m) {
        case SimMalform::ShortByOne:
            if (b.empty()) return {};
            b.pop_back();
            return b;
        case SimMalform::LongByOne:
            // Text files get a space and binary files a zero byte.
            b.push_back(text ? ' ' : 0);
            return b;
        case SimMalform::WrongTag:
            if (tagged) {
                // Byte 17 is inside the second tag, "TG2".
                b[17] = 'X';
                return b;
            }
            return cm ? replaceFirst(b, "Version:", "Versoin:") : Bytes{};
        case SimMalform::VersionZero:
            if (!tagged) return {};
            putU32(b, 4, 0);
            return b;
        case SimMalform::RecordBeyondFile:
            if (!tagged) return {};
            // Selects record kTableRecords, one past the last record the file holds.
            putU32(b, 20, kTableRecords);
            return b;
        case SimMalform::WrongRecordNumber:
            if (!tagged) return {};
            // The selected record 0 keeps its place, but its own index field no longer matches.
            putU32(b, kTableHeaderSize, 7);  // record 0 is selected
            return b;
        case SimMalform::TooManyLines:
            if (file == SimCalFile::Shift) {
                b.clear();
                // Nine lines, at 400 to 720 nm in 40 nm steps.
                for (int i = 0; i < 9; ++i)
                    appendText(b, fmt("%f", 400.0 + 40 * i) + "\t0.100000\r\n");
                return b;
            }
            if (file == SimCalFile::BandGain) {
                b.clear();
                for (int i = 0; i < 33; ++i)
                    appendText(b, "400.000000\t500.000000\t0\t1.000000\r\n");
                return b;
            }
            return {};
        case SimMalform::MatrixTooLarge:
            if (file != SimCalFile::Matrix) return {};
            b.clear();
            // One line of pixelCount + 1 tabs, one more column than the detector has pixels.
            appendText(b, std::string(static_cast<std::size_t>(ph.pixelCount) + 1, '\t') + "\r\n");
            return b;
        case SimMalform::MissingSeparator:
            if (file == SimCalFile::Shift || file == SimCalFile::BandGain)
                return replaceFirst(b, "\t", "");
            if (file == SimCalFile::TemperatureGain) {
                b = replaceFirst(b, "\t", "");
                // Removing the first tab would shorten the file by one byte.
                b.push_back(' ');  // keep the size
                return b;
            }
            if (cm) return replaceFirst(b, "Length:9", "Length9");
            return {};
        case SimMalform::OverlongName:
            if (!cm) return {};
            return replaceFirst(b,
                                "Name:" + std::string(file == SimCalFile::Cm01 ? "CM1_0" : "CM2_0"),
                                "Name:" + std::string(64, 'N'));
        case SimMalform::NoCrLf:
            if (!text) return {};
            return withoutCr(b);
        case SimMalform::NotANumber:
            if (!text) {
                if (file == SimCalFile::Wavelength || file == SimCalFile::Linearity ||
                    file == SimCalFile::PixelGain) {
                    putU32(b, 0, 0x7FC00000u);  // a NaN
                    return b;
                }
                return {};
            }
            // Spoils the first value: item 0's first datum, the first gain after a row's degree,
            // or the first '0' in the other text files.
            if (cm) return replaceFirst(b, "Data:1.000000", "Data:x1");
            if (file == SimCalFile::TemperatureGain) return replaceFirst(b, "\t1.", "\tx.");
            return replaceFirst(b, "0", "x");
        case SimMalform::Oversized:
            if (file == SimCalFile::Linearity) {
                // Four zero bytes past each size limit.
                b.resize(kLinearityFileMax + 4, 0);
                return b;
            }
            if (file == SimCalFile::PixelGain) {
                b.resize(kPixelGainFileMax + 4, 0);
                return b;
            }
            return {};
    }
    return {};
}

// Removes every calibration path from Wavelength to TemperatureGain before adding new ones. A file
// from an earlier install, such as the matrix of a type 4 or 5 sensor, therefore cannot remain.
// With files false, none of them are left.
void SimInstallPhysics(SimModel* model, const SimSensorPhysics& physics, bool files) {
    model->sensorType = physics.sensorType;
    model->pixelCount = physics.pixelCount;
    model->physics = std::make_shared<const SimSensorPhysics>(physics);
    for (int f = static_cast<int>(SimCalFile::Wavelength);
         f <= static_cast<int>(SimCalFile::TemperatureGain); ++f)
        model->files.erase(SimCalPath(static_cast<SimCalFile>(f)));
    if (files)
        for (auto& [path, bytes] : SimCalibrationFiles(physics)) model->files[path] = bytes;
}

SimSensorPhysics SimPlainPhysics(const SimModel& model) {
    SimSensorPhysics ph;
    ph.sensorType = model.sensorType;
    ph.pixelCount = std::clamp(model.pixelCount, 2, 1024);
    const float last = static_cast<float>(ph.pixelCount - 1);
    // A straight line between the model's first and last wavelengths: 1024 pixels over 380 to 780
    // nm give about 0.391 nm per pixel.
    ph.coefficients = {model.pixelFirstNm,
                       (model.pixelLastNm - model.pixelFirstNm) / last,
                       0.0f,
                       0.0f,
                       0.0f,
                       0.0f};
    ph.shiftLines = {{500.0f, 0.0f}};  // a file of one line: no shift anywhere
    ph.pixelGain.assign(static_cast<std::size_t>(ph.pixelCount), 1.0f);
    ph.linearityBeta = 0.0f;
    ph.strayFactor = 0.0f;
    ph.strayCutoffNm = 0.0f;
    ph.crosstalk = 0.0f;  // the matrix file: the identity
    ph.tempGainPerDegree = 0.0f;
    ph.darkLevel = model.darkLevel;
    ph.darkPerUnit = model.darkPerUnit;
    ph.sensitivity = model.sensitivity;
    // The gain file carries 1/sensitivity unless sensitivity is zero or negative, in which case it
    // stays 1.
    ph.gainFileFactor = model.sensitivity > 0.0f ? 1.0f / model.sensitivity : 1.0f;
    return ph;
}

void SimInstallPlainCalibration(SimModel* model) {
    // Adds or overwrites only the files this physics produces. Other files of the model are left
    // as they are.
    for (auto& [path, bytes] : SimCalibrationFiles(SimPlainPhysics(*model)))
        model->files[path] = std::move(bytes);
}

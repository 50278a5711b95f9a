/*
 * Builds a simulated spectrometer on SimInstrument. SimModelFor turns a model name into a
 * SimModel, and the constructor installs a handler for each row of Operations::kOperations that
 * the model's protocol level maps to a code. Each handler runs under the instrument's lock, takes
 * stateMutex_ and works on model_, the instrument's description, and Runtime, its clock, busy
 * countdown, file session and received images. Measurements move a simulated clock and frames are
 * synthesised from the light, a sample filter, flicker and dark counts, or from the physics model.
 * An instrument that took a firmware image restarts itself once update commands stop.
 */
#include "sim/sim_spectrometer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "device/device_blocks.h"
#include "device/protocol.h"
#include "sim/sim_calibration.h"
#include "sim/sim_driver.h"

namespace {

// The same value as kSimStatusUnknownCommand, so the host sees a refused command and an unknown
// code alike.
constexpr std::uint16_t kStatusRefused = 0x8001;  // a command the instrument cannot carry out
// The auto-exposure search gives up after this many frames and keeps the last exposure it tried.
constexpr int kAutoExposurePasses = 16;

// gValues is shared by every simulated instrument in the process, not per instrument.
std::mutex gValuesMutex;  // guards gValues
SimValuesFunction gValues;

// Little-endian writers over a byte vector (bounds-checked: the host asks
// for the length it expects; what does not fit is not sent).
void putU32At(std::vector<std::uint8_t>& d, std::size_t off, std::uint32_t v) {
    // The host sizes the data phase; a field that does not fit whole is skipped, not cut.
    if (off + 4 <= d.size()) DevPutU32(d.data(), off, v);
}
void putF32At(std::vector<std::uint8_t>& d, std::size_t off, float v) {
    if (off + 4 <= d.size()) DevPutF32(d.data(), off, v);
}
void putU16At(std::vector<std::uint8_t>& d, std::size_t off, std::uint16_t v) {
    if (off + 2 <= d.size()) DevPutU16(d.data(), off, v);
}

// Transmission of the sample in the light path (linear between the 1-nm
// points, its end values beyond them; 1 without a sample).
double filterAt(const SimModel& m, double nm) {
    if (m.filter.empty()) return 1.0;
    const double x = std::clamp(nm - m.filterStartNm, 0.0, double(m.filter.size() - 1));
    const auto i = static_cast<std::size_t>(x);
    if (i + 1 >= m.filter.size()) return m.filter.back();
    const double f = x - double(i);
    return m.filter[i] * (1.0 - f) + m.filter[i + 1] * f;
}

// Light value at a wavelength (linear between the 1-nm points, 0 outside),
// through the sample in its path.
float lightAt(const SimModel& m, double nm) {
    if (m.light.empty()) return 0.0f;
    const double x = nm - m.lightStartNm;
    // Unlike the filter, the light is 0 outside its points, not held at its end values.
    if (x < 0.0 || x > double(m.light.size() - 1)) return 0.0f;
    const auto i = static_cast<std::size_t>(x);
    // Exactly at the last point there is no neighbour to blend with.
    if (i + 1 >= m.light.size()) return static_cast<float>(m.light.back() * filterAt(m, nm));
    const double f = x - double(i);
    return static_cast<float>((m.light[i] * (1.0 - f) + m.light[i + 1] * f) * filterAt(m, nm));
}

SimFlicker flickerOf(const SimModel& m) { return {m.flickerHz, m.flickerDepth, m.flickerWaveform}; }

// Relative level of the light at a time (flicker).
double modulation(const SimModel& m, double t) { return SimFlickerLevel(flickerOf(m), t); }

}  // namespace

// Sensor types 4 and 5 count exposure in microseconds, all others in milliseconds: an exposure of
// 100 lasts 100 µs or 0.1 s.
double SimExposureUnitSeconds(std::int32_t sensorType) {
    return sensorType == 4 || sensorType == 5 ? 1e-6 : 1e-3;
}

// Read-out time added to every frame of types 4 and 5; other sensors have none.
double SimFrameOverheadSeconds(std::int32_t sensorType) {
    return sensorType == 5 ? 800e-6 : sensorType == 4 ? 340e-6 : 0.0;
}

void SimSetValuesFunction(SimValuesFunction function) {
    std::lock_guard<std::mutex> g(gValuesMutex);
    // Replaces the function for all instruments; an empty function sends readValues back to
    // SimEngineValues.
    gValues = std::move(function);
}

// 801 points at 1 nm from 300 to 1100 nm, following Planck's law at a temperature of 2856 K (c2 is
// the second radiation constant in m·K).
std::vector<float> SimDefaultLight(float* startNm) {
    *startNm = 300.0f;
    std::vector<float> v(801);
    const double c2 = 1.4388e-2, t = 2856.0;
    double peak = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double l = (300.0 + double(i)) * 1e-9;
        const double p = 1.0 / (std::pow(l, 5.0) * (std::exp(c2 / (l * t)) - 1.0));
        v[i] = static_cast<float>(p);
        peak = std::max(peak, p);
    }
    // Scaled so the peak point is exactly 50.
    for (float& x : v) x = static_cast<float>(x / peak * 50.0);
    return v;
}

const std::vector<std::string>& SimModelNames() {
    static const std::vector<std::string> names = {
        "RX410N", "RX410D", "RX410D-OLD", "RX410S PREMIUM", "HT300N",     "HT500N", "VK800N",
        "VS900N", "WN004",  "RX610T",     "TS140N",         "TS140N-197", "UNKNOWN"};
    return names;
}

std::string SimSerial(int number) {
    char serial[16];
    // E.g. 7 gives "SIM00007".
    std::snprintf(serial, sizeof serial, "SIM%05d", number);
    return serial;
}

// Returns false for an unknown name or a bad suffix and leaves out untouched then. The name may
// end in "@" and a hexadecimal protocol version that replaces the model's own; m.name keeps the
// suffix.
bool SimModelFor(const std::string& fullName, int number, SimModel* out) {
    std::string name = fullName;
    long version = -1;
    if (auto at = name.find('@'); at != std::string::npos) {
        // Hexadecimal, with or without "0x"; anything else is no model name.
        const char* digits = name.c_str() + at + 1;
        char* end = nullptr;
        // strtol with base 16 also takes a leading "0x". A first character that is no hex digit,
        // an empty suffix included, leaves end null and the name is refused.
        version =
            std::isxdigit(static_cast<unsigned char>(*digits)) ? std::strtol(digits, &end, 16) : 0;
        // The whole suffix must parse, and the version must lie in 1..0xFFFF.
        if (end == nullptr || *end != '\0' || version < 1 || version > 0xFFFF) return false;
        name.resize(at);
    }
    SimModel m;
    m.name = fullName;
    auto set = [&](std::uint16_t code, std::uint16_t protocol) {
        m.wire.modelCode = code;
        m.wire.protocolVersion = protocol;
    };
    if (name == "RX410N") {
        set(162, 0x102);
    } else if (name == "RX410D") {
        set(165, 0x105);
        // Same codes as the entry above; only the reported firmware version differs.
        m.fwMajor = 1, m.fwMinor = 2, m.fwPatch = 0;
    } else if (name == "RX410D-OLD") {
        set(165, 0x105);
        m.fwMajor = 1, m.fwMinor = 1, m.fwPatch = 6;
    } else if (name == "RX410S PREMIUM") {
        set(173, 0x105);
    } else if (name == "HT300N") {
        set(170, 0x105);
    } else if (name == "HT500N" || name == "VK800N") {
        // Long-exposure sensors: they count their times in microseconds, as
        // their files are read.
        set(name == "HT500N" ? 180 : 175, 0x105);
        // Sensor type 4: exposures in microseconds, from 60 to 500000.
        m.sensorType = 4;
        m.maxExposure = 500000;
        m.minExposure = 60;
        m.sensitivity = 0.04f;
        m.darkPerUnit = 0.0002f;
    } else if (name == "VS900N") {
        set(176, 0x105);
    } else if (name == "WN004") {
        set(181, 0x104);
    } else if (name == "RX610T" || name == "TS140N" || name == "TS140N-197") {
        set(name == "RX610T" ? 193 : name == "TS140N" ? 194 : 197, 0x107);
        m.sensorType = 4;
        m.maxExposure = 500000;
        m.minExposure = 60;
        m.sensitivity = 0.04f;
        m.darkPerUnit = 0.0002f;
        // Sensor type 4 as above, plus a fast mode and a parameter byte 21 of 3 for readParamByte.
        m.fastMode = 1;
        m.paramBytes[21] = 3;
        // Each simulated instrument is a multi-position set of its own: its
        // sub-model serial is its own (A123 for the first, counting up), so
        // neighbouring simulated instruments never look like the positions
        // of one set, which the device tree lists without their marks.
        const std::string info = "Ver:3\r\nID:2\r\nSN:A" + std::to_string(122 + number) + "\r\n";
        m.files[u"/SYS1/KX2774_Info.CFG"] = std::vector<std::uint8_t>(info.begin(), info.end());
    } else if (name == "UNKNOWN") {
        set(199, 0x105);
    } else {
        return false;
    }
    // Applied after the model's own values, so the suffix wins.
    if (version > 0) m.wire.protocolVersion = static_cast<std::uint16_t>(version);
    m.serial = SimSerial(number);
    m.wire.usbSerial = m.serial;
    // All matrices start as identity matrices.
    for (auto& mat : m.matrices) mat = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    m.light = SimDefaultLight(&m.lightStartNm);
    // The calibration set the PC-side engine loads (sync mode).
    SimInstallPlainCalibration(&m);
    *out = std::move(m);
    return true;
}

// Run-time state of the instrument (guarded by stateMutex_).
struct SimSpectrometer::Runtime {
    // Status polls still to answer busy before finalState shows.
    std::uint32_t busyLeft = 0;
    // What polls report once busyLeft is 0; every operation resets it to finished, an image sets
    // it from the model.
    std::uint32_t finalState = kStateFinished;
    // Exposure of the last single frame in sensor units, read back by raw counts and spectrum.
    std::uint32_t exposure = 100;
    bool shutterOpen = true;
    bool covered = false;  // the user's hand over the sensor (setCovered)
    // The light reaches the detector: the shutter open and nothing over it.
    bool lightIn() const { return shutterOpen && !covered; }
    // The six values of the last setClock, only stored for clockSet.
    std::array<std::int32_t, 6> clock{};
    // Flicker sampling and frame series.
    std::uint32_t flickerRate = 0, flickerCount = 0, flickerGain = 0;
    // Parameters of the last series start, kept for the series reads.
    std::uint32_t seriesRate = 0, seriesFrames = 0, seriesExposure = 0;
    // The instrument's clock and the times its frames and samples started.
    double seconds = 0.0;
    // Raw-count reads synthesise the frame again at this time, so repeated reads return the same
    // frame.
    double frameStart = 0.0;    // exposure window of the last single frame
    double seriesStart = 0.0;   // first frame of the last series
    // Time from one series frame's start to the next.
    double seriesPeriod = 0.0;  // from one frame's start to the next
    double flickerStart = 0.0;  // first sample of the last flicker sampling
    // File session.
    bool fileBegun = false;
    // A path and a kind are never both selected; selecting one clears the other.
    bool pathSelected = false;
    std::u16string path;
    bool kindSelected = false;
    std::uint32_t kind = 0;
    // Only fileStart sets it; filePiece refuses anything while it is -1.
    int transferDirection = -1;  // -1 none, 0 to the instrument, 1 to the host
    std::uint32_t transferSize = 0;
    // Bytes moved so far; kept no greater than transferSize by the checks in filePiece.
    std::uint32_t transferPos = 0;
    // A write in progress; the file is replaced only when the last piece arrives.
    std::vector<std::uint8_t> incoming;
    // Files addressed by kind number, held in the runtime state and kept apart from model_.files.
    std::map<std::uint32_t, std::vector<std::uint8_t>> kindFiles;
    // Images.
    std::vector<std::uint8_t> image;
    std::uint16_t imageCode = 0;
    // 0-based image piece whose reply is refused; -1 refuses none.
    int imageFailPiece = -1;
    // The version of a firmware image taken, reported from the next reading
    // of the device information on (the host's next open).
    std::optional<std::array<std::uint8_t, 4>> takenFirmware;
    // A firmware image was taken since the instrument started, and when the
    // last command of an update (file, image, status) came.
    bool updated = false;
    // Time of the last update command; the restart waits until none has come for restartIdleMs.
    std::chrono::steady_clock::time_point lastUpdateWork{};
};

// The base class is built from a copy of model.wire before model is moved into model_.
SimSpectrometer::SimSpectrometer(SimModel model)
    : SimInstrument(model.wire), model_(std::move(model)), run_(std::make_shared<Runtime>()) {
    install();
}

SimModel SimSpectrometer::model() const {
    std::lock_guard<std::mutex> g(stateMutex_);
    // A copy, taken under the state lock.
    return model_;
}

void SimSpectrometer::setLight(std::vector<float> light, float startNm) {
    std::lock_guard<std::mutex> g(stateMutex_);
    model_.light = std::move(light);
    model_.lightStartNm = startNm;
}

void SimSpectrometer::setFilter(std::vector<float> transmission, float startNm) {
    std::lock_guard<std::mutex> g(stateMutex_);
    model_.filter = std::move(transmission);
    model_.filterStartNm = startNm;
}

void SimSpectrometer::clearFilter() {
    std::lock_guard<std::mutex> g(stateMutex_);
    model_.filter.clear();
}

void SimSpectrometer::setBusyPolls(std::uint32_t polls) {
    std::lock_guard<std::mutex> g(stateMutex_);
    // Takes effect at the next operation, which loads busyLeft from it.
    model_.busyPolls = polls;
}

void SimSpectrometer::setPieceSize(std::uint32_t size) {
    std::lock_guard<std::mutex> g(stateMutex_);
    // Reported by the next fileBegin and the limit for each filePiece after it.
    model_.pieceSize = size;
}

void SimSpectrometer::setImageFinalState(std::uint32_t state) {
    std::lock_guard<std::mutex> g(stateMutex_);
    // Read by the next image command.
    model_.imageFinalState = state;
}

void SimSpectrometer::setObserver(std::function<void(std::uint16_t, int)> observer) {
    std::lock_guard<std::mutex> g(stateMutex_);
    // The observer runs under both the instrument's lock and the state lock; it must not call back
    // into this instrument.
    observer_ = std::move(observer);
}

void SimSpectrometer::setImagePieceFailure(int piece) {
    std::lock_guard<std::mutex> g(stateMutex_);
    // Stays armed for every later image until set to -1.
    run_->imageFailPiece = piece;
}

void SimSpectrometer::setMatrix(std::uint32_t number, const std::array<double, 9>& values,
                                const std::string& name) {
    std::lock_guard<std::mutex> g(stateMutex_);
    // An out-of-range number is ignored.
    if (number >= model_.matrices.size()) return;
    model_.matrices[number] = values;
    model_.matrixNames[number] = name;
}

void SimSpectrometer::putFile(const std::u16string& path, std::vector<std::uint8_t> data) {
    std::lock_guard<std::mutex> g(stateMutex_);
    model_.files[path] = std::move(data);
}

bool SimSpectrometer::hasFile(const std::u16string& path) const {
    std::lock_guard<std::mutex> g(stateMutex_);
    return model_.files.count(path) != 0;
}

std::vector<std::uint8_t> SimSpectrometer::file(const std::u16string& path) const {
    std::lock_guard<std::mutex> g(stateMutex_);
    auto it = model_.files.find(path);
    // A missing file and an empty file look alike here; hasFile tells them apart.
    return it != model_.files.end() ? it->second : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> SimSpectrometer::kindFile(std::uint32_t kind) const {
    std::lock_guard<std::mutex> g(stateMutex_);
    auto it = run_->kindFiles.find(kind);
    return it != run_->kindFiles.end() ? it->second : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> SimSpectrometer::image(std::uint16_t* code) const {
    std::lock_guard<std::mutex> g(stateMutex_);
    // The last image taken and the command code it came with.
    if (code) *code = run_->imageCode;
    return run_->image;
}

std::array<std::int32_t, 6> SimSpectrometer::clockSet() const {
    std::lock_guard<std::mutex> g(stateMutex_);
    return run_->clock;
}

bool SimSpectrometer::shutterOpen() const {
    std::lock_guard<std::mutex> g(stateMutex_);
    return run_->shutterOpen;
}

void SimSpectrometer::setCovered(bool covered) {
    std::lock_guard<std::mutex> g(stateMutex_);
    run_->covered = covered;
}

void SimSpectrometer::enumerated() {
    bool due = false;
    {
        // A command in progress holds the state (and may wait on a test's
        // observer): the instrument is not idle then, and the bus, whose
        // lock is held here, never waits for it.
        std::unique_lock<std::mutex> g(stateMutex_, std::try_to_lock);
        if (!g.owns_lock()) return;
        Runtime& r = *run_;
        // Due once a firmware image was taken and no update command has come for restartIdleMs.
        due = r.updated && std::chrono::steady_clock::now() - r.lastUpdateWork >=
                               std::chrono::milliseconds(model_.restartIdleMs);
        // Cleared under the lock, so one taken image leads to one restart.
        if (due) r.updated = false;
    }
    // Outside the state lock: the restart takes the instrument's lock, which
    // the handlers hold before the state lock.
    if (due) restart();
}

std::uint32_t SimSpectrometer::lastExposure() const {
    std::lock_guard<std::mutex> g(stateMutex_);
    return run_->exposure;
}

double SimSpectrometer::clockSeconds() const {
    std::lock_guard<std::mutex> g(stateMutex_);
    return run_->seconds;
}

void SimSpectrometer::setClockSeconds(double seconds) {
    std::lock_guard<std::mutex> g(stateMutex_);
    // Sets the time at which the next frame or sampling starts.
    run_->seconds = seconds;
}

void SimSpectrometer::setFlicker(float hz, float depth, SimWaveform waveform) {
    std::lock_guard<std::mutex> g(stateMutex_);
    model_.flickerHz = hz;
    model_.flickerDepth = depth;
    model_.flickerWaveform = waveform;
}

void SimSpectrometer::setTemperature(float degrees) {
    std::lock_guard<std::mutex> g(stateMutex_);
    model_.temperature = degrees;
}

std::vector<std::uint16_t> SimSpectrometer::rawFrame(std::uint32_t exposure,
                                                     double timeSeconds) const {
    std::lock_guard<std::mutex> g(stateMutex_);
    // Does not move the clock; the caller picks the time.
    return rawFrameLocked(exposure, timeSeconds);
}

std::uint32_t SimSpectrometer::autoExposure() const {
    std::lock_guard<std::mutex> g(stateMutex_);
    return autoExposureLocked();
}

// The light level is the flicker's mean over the exposure window. Without a physics model, the
// pixels map linearly onto pixelFirstNm..pixelLastNm, e.g. 3 pixels over 400–800 nm sit at 400,
// 600 and 800 nm.
std::vector<std::uint16_t> SimSpectrometer::rawFrameLocked(std::uint32_t exposure, double t) const {
    const SimModel& m = model_;
    // The detector integrates the light over its exposure window.
    const double level =
        SimFlickerMean(flickerOf(m), t, double(exposure) * SimExposureUnitSeconds(m.sensorType));
    if (m.physics)
        return SimPhysicsFrameAt(
            *m.physics, [&m](double nm) { return double(lightAt(m, nm)); }, level, exposure,
            run_->lightIn(), m.temperature);
    // A negative pixel count gives an empty frame and more than 4096 are cut to 4096.
    const int n = std::clamp(m.pixelCount, 0, 4096);
    std::vector<std::uint16_t> frame(static_cast<std::size_t>(n));
    // With the shutter closed or the sensor covered only dark counts remain.
    const double open = run_->lightIn() ? level : 0.0;
    for (int i = 0; i < n; ++i) {
        const double nm = n > 1 ? m.pixelFirstNm + (m.pixelLastNm - m.pixelFirstNm) * i / (n - 1)
                                : m.pixelFirstNm;
        // E.g. dark 100, sensitivity 0.04, exposure 1000, level 1, light 50: 100 + 2000 = 2100
        // counts.
        double counts = darkLocked(i, exposure) + m.sensitivity * exposure * open * lightAt(m, nm);
        // Clipped to the 16-bit range, then truncated to a whole count.
        counts = std::clamp(counts, 0.0, 65535.0);
        frame[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(counts);
    }
    return frame;
}

double SimSpectrometer::darkLocked(int p, std::uint32_t exposure) const {
    const SimModel& m = model_;
    if (m.physics) return SimDarkCounts(*m.physics, p, exposure);
    // Without a physics model every pixel has the same dark level, growing linearly with exposure.
    return double(m.darkLevel) + double(m.darkPerUnit) * exposure;
}

// The instrument's own search: frames at the present time (they do not move
// the clock), the exposure scaled until the brightest raw count lies within
// the tolerance of the target. A saturated frame cuts the exposure by 4; a
// frame without light above the dark tries ten times longer.
std::uint32_t SimSpectrometer::autoExposureLocked() const {
    const SimModel& m = model_;
    // At least 1, so neither the scaling nor the tenfold step can stay at 0; hi is never below lo.
    const std::uint32_t lo = std::max<std::uint32_t>(m.minExposure, 1);
    const std::uint32_t hi = std::max(lo, m.maxExposure);
    std::uint32_t e = lo;
    for (int pass = 0; pass < kAutoExposurePasses; ++pass) {
        const auto frame = rawFrameLocked(e, run_->seconds);
        // A sensor without pixels gets the longest exposure.
        if (frame.empty()) return hi;
        const auto top = std::max_element(frame.begin(), frame.end());
        const int p = static_cast<int>(top - frame.begin());
        const double peak = *top, dark = darkLocked(p, e), net = peak - dark;
        std::uint64_t next;
        if (peak >= 65535.0) {
            next = e / 4;
        } else if (std::fabs(peak - kSimAutoExposureTarget) <= kSimAutoExposureTolerance) {
            return e;
        } else if (net < 1.0) {
            next = std::uint64_t(e) * 10;
        } else {
            // Assumes counts grow linearly with exposure: were the target 30000, a peak of 10100
            // over a dark of 100 at 200 would give 200 · 29900 / 10000 = 598.
            next = static_cast<std::uint64_t>(double(e) * (kSimAutoExposureTarget - dark) / net);
        }
        next = std::clamp<std::uint64_t>(next, lo, hi);
        // Stuck at a bound, or the scaling no longer moves it: settled.
        if (next == e) return e;
        e = static_cast<std::uint32_t>(next);
    }
    return e;
}

void SimSpectrometer::startOperationLocked() {
    run_->busyLeft = model_.busyPolls;
    // Every operation ends as finished unless the caller sets another final state afterwards, as
    // image does.
    run_->finalState = kStateFinished;
}

// One frame: its exposure window opens at the clock, which then moves on by
// the exposure and the read-out time.
void SimSpectrometer::measureLocked(std::uint32_t exposure, bool autoExposure) {
    Runtime& r = *run_;
    // The auto search runs at the clock's present time, before the window opens.
    r.exposure = autoExposure ? autoExposureLocked() : exposure;
    r.frameStart = r.seconds;
    r.seconds += double(r.exposure) * SimExposureUnitSeconds(model_.sensorType) +
                 SimFrameOverheadSeconds(model_.sensorType);
    startOperationLocked();
}

// A series of frames: they start every period, the exposure plus the
// read-out time or, with a rate that leaves more room, 1 / rate.
void SimSpectrometer::startSeriesLocked(std::uint32_t rate, std::uint32_t frames,
                                        std::uint32_t exposure) {
    Runtime& r = *run_;
    r.seriesRate = rate;
    r.seriesFrames = frames;
    r.seriesExposure = exposure;
    const double least = double(exposure) * SimExposureUnitSeconds(model_.sensorType) +
                         SimFrameOverheadSeconds(model_.sensorType);
    // E.g. rate 10 and a 50 ms frame: the period is max(0.1, 0.05) = 0.1 s, so 5 frames move the
    // clock by 0.5 s. Rate 0 puts frames back to back.
    r.seriesPeriod = rate > 0 ? std::max(1.0 / rate, least) : least;
    r.seriesStart = r.seconds;
    r.seconds += r.seriesPeriod * frames;
    startOperationLocked();
}

// The command set: one named handler per operation, gathered in one table
// (kOperations) that install() walks.
struct SimSpectrometer::Operations {
    using Data = std::vector<std::uint8_t>;
    // A handler runs under stateMutex_ with the runtime and model state.
    using Handler = std::uint16_t (*)(SimSpectrometer& sp, Runtime& r, SimModel& m,
                                      const SimCommand& c, Data& d);
    // How a handler meets the wire: Plain answers in one reply in a fixed
    // direction and tells the observer; Piece moves a file piece in the
    // direction of the started transfer; Image takes an image in 1024-byte
    // pieces, each with a reply the observer hears of.
    enum class Shape { Plain, Piece, Image };
    // A row is the protocol-neutral name of a command; install maps it to the code of the model's
    // protocol level.
    struct Operation {
        int row;
        SimDataDirection direction;
        Handler run;
        Shape shape = Shape::Plain;
    };
    static const Operation kOperations[];

    static SimHandler handlerFor(const Operation& op);
    // The commands of an update: what keeps an updated instrument from its
    // restart while they come.
    static bool updateWork(int row);

    static std::uint16_t readInfo(SimSpectrometer&, Runtime& r, SimModel& m, const SimCommand&,
                                  Data& d) {
        // An image taken earlier shows from the first info read after it and is then folded into
        // the model for good.
        if (r.takenFirmware) {
            const std::array<std::uint8_t, 4>& v = *r.takenFirmware;
            m.fwMajor = v[0], m.fwMinor = v[1], m.fwPatch = v[2], m.fwBuild = v[3];
            r.takenFirmware.reset();
        }
        putF32At(d, 4, m.valueCount);
        putF32At(d, 8, m.startNm);
        putF32At(d, 12, m.endNm);
        putF32At(d, 16, m.fourth);
        putU16At(d, 20, m.wire.modelCode);
        // The bytes after offset 21 are written only for a full info block; a shorter request gets
        // the fields that fit.
        if (d.size() >= kInfoBlockSize) {
            d[22] = m.hwSecond;
            d[23] = m.hwFirst;
            d[28] = m.fwBuild;
            d[29] = m.fwPatch;
            d[30] = m.fwMinor;
            d[31] = m.fwMajor;
            // The serial fills at most 20 bytes; a 20-byte serial has no terminating zero.
            std::memcpy(d.data() + 40, m.serial.data(), std::min<std::size_t>(m.serial.size(), 20));
        }
        putU16At(d, 36, m.hwLetter1);
        putU16At(d, 38, m.hwLetter2);
        return kReplyStatusOk;
    }

    static std::uint16_t readSensorConfig(SimSpectrometer&, Runtime&, SimModel& m,
                                          const SimCommand&, Data& d) {
        putU32At(d, 4, static_cast<std::uint32_t>(m.sensorType));
        putU32At(d, 32, static_cast<std::uint32_t>(m.pixelCount));
        return kReplyStatusOk;
    }

    // Relative values per nanometre from the start wavelength, scaled by the peak.
    static std::uint16_t readSpectrum(SimSpectrometer&, Runtime& r, SimModel& m, const SimCommand&,
                                      Data& d) {
        const int count = static_cast<int>(m.valueCount);
        float peak = 0.0f, peakNm = m.startNm;
        for (int i = 0; i < count; ++i) {
            const float v = lightAt(m, m.startNm + i);
            if (v > peak) peak = v, peakNm = m.startNm + i;
        }
        putU32At(d, 4, r.exposure);
        putF32At(d, 8, peak);
        putF32At(d, 12, peakNm);
        for (int i = 0; i < count; ++i)
            putF32At(d, 16 + 4 * std::size_t(i),
                     peak > 0 ? lightAt(m, m.startNm + i) / peak : 0.0f);
        return kReplyStatusOk;
    }

    static std::uint16_t readValues(SimSpectrometer&, Runtime&, SimModel& m, const SimCommand&,
                                    Data& d) {
        // A data phase shorter than the full block is refused.
        if (d.size() < kValuesBlockSize) return kStatusRefused;
        SimValuesFunction fn;
        {
            std::lock_guard<std::mutex> g(gValuesMutex);
            // The function is copied under the lock and called outside it, so replacing it never
            // waits on a running call.
            fn = gValues;
        }
        if (fn)
            fn(m, d.data());
        else
            SimEngineValues(m, d.data());
        return kReplyStatusOk;
    }

    static std::uint16_t readRawCounts(SimSpectrometer& sp, Runtime& r, SimModel&,
                                       const SimCommand&, Data& d) {
        // The frame of the last measurement: its own exposure and window start, with the shutter
        // and cover as they are now.
        const auto frame = sp.rawFrameLocked(r.exposure, r.frameStart);
        for (std::size_t i = 0; i < frame.size(); ++i) putU16At(d, 4 + 2 * i, frame[i]);
        return kReplyStatusOk;
    }

    static std::uint16_t readTemperature(SimSpectrometer&, Runtime&, SimModel& m, const SimCommand&,
                                         Data& d) {
        putF32At(d, 4, m.temperature);
        return kReplyStatusOk;
    }

    static std::uint16_t setClock(SimSpectrometer&, Runtime& r, SimModel&, const SimCommand&,
                                  Data& d) {
        if (d.size() < kClockBlockSize) return kStatusRefused;
        // Six signed 32-bit values from offset 4 on.
        for (int i = 0; i < 6; ++i) r.clock[i] = DevGetI32(d.data(), 4 + 4 * i);
        return kReplyStatusOk;
    }

    static std::uint16_t measure(SimSpectrometer& sp, Runtime&, SimModel&, const SimCommand& c,
                                 Data&) {
        // Only the low 16 bits of P1 are the exposure here; P3 non-zero asks for the auto search.
        sp.measureLocked(c.param(1) & 0xFFFF, c.param(3) != 0);
        return kReplyStatusOk;
    }

    static std::uint16_t measureQF(SimSpectrometer& sp, Runtime&, SimModel&, const SimCommand& c,
                                   Data&) {
        // The full 32-bit P1 is the exposure.
        sp.measureLocked(c.param(1), c.param(3) != 0);
        return kReplyStatusOk;
    }

    static std::uint16_t measureEx(SimSpectrometer& sp, Runtime&, SimModel&, const SimCommand& c,
                                   Data&) {
        // Here P2, not P3, asks for the auto search.
        sp.measureLocked(c.param(1), c.param(2) != 0);
        return kReplyStatusOk;
    }

    // The dark measurements and set-up 81: an operation the status polls see
    // busy and then finished.
    static std::uint16_t startOperation(SimSpectrometer& sp, Runtime&, SimModel&, const SimCommand&,
                                        Data&) {
        sp.startOperationLocked();
        return kReplyStatusOk;
    }

    static std::uint16_t readStatus(SimSpectrometer&, Runtime& r, SimModel&, const SimCommand&,
                                    Data& d) {
        // E.g. busyPolls 2: the polls report busy, busy, then the final state.
        std::uint32_t state = r.finalState;
        if (r.busyLeft > 0) {
            --r.busyLeft;
            state = kStateBusy;
        }
        putU32At(d, 4, state);
        return kReplyStatusOk;
    }

    static std::uint16_t readParamByte(SimSpectrometer&, Runtime&, SimModel& m, const SimCommand& c,
                                       Data& d) {
        auto it = m.paramBytes.find(c.param(1));
        // A parameter not in paramBytes reads as 0.
        if (d.size() > 8) d[8] = it != m.paramBytes.end() ? it->second : 0;
        return kReplyStatusOk;
    }

    static std::uint16_t flickerStart(SimSpectrometer& sp, Runtime& r, SimModel&,
                                      const SimCommand& c, Data&) {
        // A zero rate or count is refused, which also keeps the division below away from zero.
        if (c.param(1) == 0 || c.param(2) == 0) return kStatusRefused;
        r.flickerRate = c.param(1);
        r.flickerCount = c.param(2);
        r.flickerGain = c.param(3);
        r.flickerStart = r.seconds;
        // E.g. 500 samples at 1000 Hz move the clock by 0.5 s.
        r.seconds += double(r.flickerCount) / r.flickerRate;
        sp.startOperationLocked();
        return kReplyStatusOk;
    }

    static std::uint16_t flickerRead(SimSpectrometer&, Runtime& r, SimModel& m, const SimCommand& c,
                                     Data& d) {
        // Asks for more samples than were taken, or none were started: refused.
        if (r.flickerRate == 0 || c.param(1) > r.flickerCount) return kStatusRefused;
        if (m.physics) {
            for (std::uint32_t k = 0; k < c.param(1); ++k)
                putU16At(d, 2 * std::size_t(k),
                         SimFlickerSample(*m.physics, r.flickerGain,
                                          modulation(m, r.flickerStart + double(k) / r.flickerRate),
                                          r.lightIn()));
            return kReplyStatusOk;
        }
        // Samples of a detector that sees the light's level; the gain range
        // divides the level by 4 per step.
        float peak = 0.0f;
        for (float v : m.light) peak = std::max(peak, v);
        // E.g. a light peak of 50 gives 20000 counts at gain 0 and 5000 at gain 1; only gain % 4
        // counts.
        const double base =
            std::min(30000.0, 400.0 * peak) / std::pow(4.0, double(r.flickerGain % 4));
        for (std::uint32_t k = 0; k < c.param(1); ++k) {
            const double v = std::clamp(
                base * modulation(m, r.flickerStart + double(k) / r.flickerRate), 0.0, 65535.0);
            // Sample k sits at offset 2k, with no header word before it.
            putU16At(d, 2 * std::size_t(k), static_cast<std::uint16_t>(v));
        }
        return kReplyStatusOk;
    }

    static std::uint16_t shutter(SimSpectrometer&, Runtime& r, SimModel&, const SimCommand& c,
                                 Data&) {
        // Any non-zero P1 opens the shutter.
        r.shutterOpen = c.param(1) != 0;
        return kReplyStatusOk;
    }

    static std::uint16_t writeGains(SimSpectrometer&, Runtime&, SimModel& m, const SimCommand&,
                                    Data& d) {
        if (d.size() < kGainsBlockSize) return kStatusRefused;
        // Three floats at offsets 4, 8 and 12, then the fourth gain at 16.
        for (int i = 0; i < 3; ++i) m.gains[i] = DevGetF32(d.data(), 4 + 4 * i);
        m.spdGain = DevGetF32(d.data(), 16);
        return kReplyStatusOk;
    }

    static std::uint16_t readGains(SimSpectrometer&, Runtime&, SimModel& m, const SimCommand&,
                                   Data& d) {
        for (int i = 0; i < 3; ++i) putF32At(d, 4 + 4 * std::size_t(i), m.gains[i]);
        putF32At(d, 16, m.spdGain);
        return kReplyStatusOk;
    }

    static std::uint16_t writeMaxExposure(SimSpectrometer&, Runtime&, SimModel& m,
                                          const SimCommand&, Data& d) {
        if (d.size() < kWordBlockSize) return kStatusRefused;
        // Also the upper bound of the auto-exposure search.
        m.maxExposure = DevGetU32(d.data(), 4);
        return kReplyStatusOk;
    }

    static std::uint16_t readMaxExposure(SimSpectrometer&, Runtime&, SimModel& m, const SimCommand&,
                                         Data& d) {
        putU32At(d, 4, m.maxExposure);
        return kReplyStatusOk;
    }

    static std::uint16_t readMatrix(SimSpectrometer&, Runtime&, SimModel& m, const SimCommand& c,
                                    Data& d) {
        const std::uint32_t n = c.param(1);
        // Refused for a matrix number out of range or a short data phase.
        if (n >= m.matrices.size() || d.size() < kMatrixBlockSize) return kStatusRefused;
        std::memcpy(d.data() + 8, m.matrixNames[n].data(),
                    std::min<std::size_t>(m.matrixNames[n].size(), 32));
        for (int i = 0; i < 9; ++i) {
            std::uint64_t bits;
            // Each double goes as two 32-bit words, the high half at 40 + 8i and the low half at
            // 44 + 8i.
            std::memcpy(&bits, &m.matrices[n][std::size_t(i)], 8);
            putU32At(d, 40 + 8 * std::size_t(i), static_cast<std::uint32_t>(bits >> 32));
            putU32At(d, 44 + 8 * std::size_t(i), static_cast<std::uint32_t>(bits));
        }
        return kReplyStatusOk;
    }

    static std::uint16_t selectMatrix(SimSpectrometer&, Runtime&, SimModel& m, const SimCommand&,
                                      Data& d) {
        if (d.size() < kWordBlockSize) return kStatusRefused;
        // The number comes in the data phase at offset 4, not as a parameter.
        const std::uint32_t n = DevGetU32(d.data(), 4);
        if (n >= m.matrices.size()) return kStatusRefused;
        m.selectedMatrix = n;
        return kReplyStatusOk;
    }

    static std::uint16_t readMatrixNumber(SimSpectrometer&, Runtime&, SimModel& m,
                                          const SimCommand&, Data& d) {
        putU32At(d, 4, m.selectedMatrix);
        return kReplyStatusOk;
    }

    static std::uint16_t readFastMode(SimSpectrometer&, Runtime&, SimModel& m, const SimCommand&,
                                      Data& d) {
        putU32At(d, 4, m.fastMode);
        return kReplyStatusOk;
    }

    static std::uint16_t seriesStart(SimSpectrometer& sp, Runtime&, SimModel&, const SimCommand& c,
                                     Data&) {
        // P1 is the rate, P2 the frame count, P3 the exposure; a zero rate or frame count is
        // refused.
        if (c.param(1) == 0 || c.param(2) == 0) return kStatusRefused;
        sp.startSeriesLocked(c.param(1), c.param(2), c.param(3));
        return kReplyStatusOk;
    }

    static std::uint16_t series2Start(SimSpectrometer& sp, Runtime&, SimModel&, const SimCommand& c,
                                      Data&) {
        if (c.param(2) == 0) return kStatusRefused;
        // P1 is the exposure and P2 the frame count; rate 0 gives back-to-back frames.
        sp.startSeriesLocked(0, c.param(2), c.param(1));
        return kReplyStatusOk;
    }

    // Both series reads send the frames of the last start, pixel counts in order.
    static std::uint16_t sendSeries(SimSpectrometer& sp, Runtime& r, SimModel& m,
                                    std::uint64_t values, Data& d) {
        // At least 1, so a model without pixels still gets a non-zero limit.
        const std::uint64_t pixels = static_cast<std::uint64_t>(std::max(m.pixelCount, 1));
        if (r.seriesFrames == 0 || values > r.seriesFrames * pixels) return kStatusRefused;
        std::size_t k = 0;
        // Frames are synthesised again at their own start times. E.g. 3 frames of 1000 pixels and
        // 2500 values: two whole frames and 500 values of the third.
        for (std::uint32_t f = 0; f < r.seriesFrames && k < values; ++f) {
            const double t = r.seriesStart + r.seriesPeriod * f;
            for (std::uint16_t v : sp.rawFrameLocked(r.seriesExposure, t)) {
                if (k >= values) break;
                putU16At(d, 2 * k++, v);
            }
        }
        return kReplyStatusOk;
    }

    static std::uint16_t seriesRead(SimSpectrometer& sp, Runtime& r, SimModel& m,
                                    const SimCommand& c, Data& d) {
        // P1 counts 16-bit values.
        return sendSeries(sp, r, m, c.param(1), d);
    }

    static std::uint16_t series2Read(SimSpectrometer& sp, Runtime& r, SimModel& m,
                                     const SimCommand& c, Data& d) {
        // P1 counts whole frames, so the value count is frames times pixels.
        return sendSeries(sp, r, m,
                          std::uint64_t(c.param(1)) * std::uint64_t(std::max(m.pixelCount, 1)), d);
    }

    static std::uint16_t fileBegin(SimSpectrometer&, Runtime& r, SimModel& m, const SimCommand&,
                                   Data& d) {
        // Starts a fresh session: any earlier selection and unfinished write are dropped.
        r.fileBegun = true;
        r.pathSelected = r.kindSelected = false;
        r.transferDirection = -1;
        r.incoming.clear();
        putU32At(d, 4, m.pieceSize);
        return kReplyStatusOk;
    }

    static std::uint16_t fileSelectPath(SimSpectrometer&, Runtime& r, SimModel&, const SimCommand&,
                                        Data& d) {
        if (!r.fileBegun || d.size() < kPathBlockSize) return kStatusRefused;
        std::u16string path;
        // UTF-16 characters from offset 4 to the end of the path block, ending at the first zero.
        for (std::size_t off = 4; off + 2 <= kPathBlockSize; off += 2) {
            const char16_t ch = DevGetU16(d.data(), off);
            if (ch == 0) break;
            path += ch;
        }
        // A path needs a leading '/' and at least one more character.
        if (path.size() < 2 || path[0] != u'/' || path.size() > kPathMaxChars)
            return kStatusRefused;
        r.path = path;
        r.pathSelected = true;
        r.kindSelected = false;
        return kReplyStatusOk;
    }

    static std::uint16_t fileSelectKind(SimSpectrometer&, Runtime& r, SimModel& m,
                                        const SimCommand& c, Data&) {
        // Only kinds listed in the model can be selected.
        if (!r.fileBegun || m.kinds.count(c.param(1)) == 0) return kStatusRefused;
        r.kind = c.param(1);
        r.kindSelected = true;
        r.pathSelected = false;
        return kReplyStatusOk;
    }

    static std::uint16_t fileInfo(SimSpectrometer&, Runtime& r, SimModel& m, const SimCommand&,
                                  Data& d) {
        if (!r.fileBegun || !(r.pathSelected || r.kindSelected)) return kStatusRefused;
        const std::vector<std::uint8_t>* f = nullptr;
        if (r.pathSelected) {
            auto it = m.files.find(r.path);
            // A selected path reads model_.files; a selected kind reads the runtime's kindFiles.
            if (it != m.files.end()) f = &it->second;
        } else {
            auto it = r.kindFiles.find(r.kind);
            if (it != r.kindFiles.end()) f = &it->second;
        }
        // Word at 4 tells whether the file exists, word at 8 its size.
        putU32At(d, 4, f ? 1 : 0);
        putU32At(d, 8, f ? static_cast<std::uint32_t>(f->size()) : 0);
        return kReplyStatusOk;
    }

    static std::uint16_t fileStart(SimSpectrometer& sp, Runtime& r, SimModel& m,
                                   const SimCommand& c, Data&) {
        if (!r.fileBegun || !(r.pathSelected || r.kindSelected)) return kStatusRefused;
        const std::uint32_t direction = c.param(1), size = c.param(2);
        if (direction == 1) {
            // Reading to the host needs a path, an existing file and the exact size of that file.
            if (!r.pathSelected) return kStatusRefused;
            auto it = m.files.find(r.path);
            if (it == m.files.end() || it->second.size() != size) return kStatusRefused;
        } else if (direction != 0 || size > (64u << 20)) {
            return kStatusRefused;
        }
        r.transferDirection = static_cast<int>(direction);
        r.transferSize = size;
        r.transferPos = 0;
        r.incoming.clear();
        // A write of zero bytes gets no pieces, so the file is emptied at once.
        if (direction == 0 && size == 0) {
            if (r.pathSelected)
                m.files[r.path].clear();
            else
                r.kindFiles[r.kind].clear();
        }
        sp.startOperationLocked();
        return kReplyStatusOk;
    }

    static std::uint16_t filePiece(SimSpectrometer& sp, Runtime& r, SimModel& m,
                                   const SimCommand& c, Data& d) {
        // The piece length is the command's own data length; the direction of that data was fixed
        // at arrival by the transfer direction.
        const std::uint32_t length = c.dataLength;
        // The limits keep transferPos at or below transferSize, so the unsigned subtraction never
        // wraps.
        if (r.transferDirection < 0 || length == 0 || length > m.pieceSize ||
            length > r.transferSize - r.transferPos)
            return kStatusRefused;
        if (r.transferDirection == 1) {
            const auto& f = m.files[r.path];
            if (r.transferPos + length > f.size()) return kStatusRefused;
            // The data phase to the host was sized to length, so the copy fits d exactly.
            std::copy(f.begin() + r.transferPos, f.begin() + r.transferPos + length, d.begin());
        } else {
            r.incoming.insert(r.incoming.end(), d.begin(), d.begin() + length);
        }
        r.transferPos += length;
        // Until the last piece the file keeps its old content; a write left unfinished never
        // replaces it.
        if (r.transferDirection == 0 && r.transferPos == r.transferSize) {
            // Complete: the file is written.
            if (r.pathSelected)
                m.files[r.path] = r.incoming;
            else
                r.kindFiles[r.kind] = r.incoming;
            r.incoming.clear();
        }
        sp.startOperationLocked();
        return kReplyStatusOk;
    }

    static std::uint16_t fileEnd(SimSpectrometer&, Runtime& r, SimModel&, const SimCommand&,
                                 Data&) {
        r.fileBegun = false;
        r.pathSelected = r.kindSelected = false;
        r.transferDirection = -1;
        // Discards the bytes of an unfinished write.
        r.incoming.clear();
        return kReplyStatusOk;
    }

    // Firmware and boot images: the status polls end in the configured
    // final state.
    static std::uint16_t image(SimSpectrometer& sp, Runtime& r, SimModel& m, const SimCommand& c,
                               Data& d) {
        // The image handler runs only after every piece was accepted; a refused piece ends the
        // transaction first, so the previous image stays.
        r.image = d;
        r.imageCode = c.code;
        sp.startOperationLocked();
        r.finalState = m.imageFinalState;
        // Firmware is the code of the firmware row at the model's level; a boot image never
        // counts.
        const bool firmware =
            c.code == DevCommandCode(DevProtocolLevel(m.wire.protocolVersion), kRowFirmwareImage);
        std::array<std::uint8_t, 4> version{};
        // An image without a readable version still marks the instrument updated: it restarts but
        // reports its old version.
        if (firmware && r.finalState == kStateFinished && SimImageVersion(d, &version))
            r.takenFirmware = version;
        if (firmware && r.finalState == kStateFinished) r.updated = true;
        return kReplyStatusOk;
    }
};

// The order is free; install registers each row for which the level has a code. Piece and Image
// rows get the extra wiring of handlerFor.
const SimSpectrometer::Operations::Operation SimSpectrometer::Operations::kOperations[] = {
    {kRowReadInfo, SimDataDirection::ToHost, readInfo},
    {kRowReadSensorConfig, SimDataDirection::ToHost, readSensorConfig},
    {kRowReadSpectrum, SimDataDirection::ToHost, readSpectrum},
    {kRowReadValues, SimDataDirection::ToHost, readValues},
    {kRowReadRawCounts, SimDataDirection::ToHost, readRawCounts},
    {kRowReadTemperature, SimDataDirection::ToHost, readTemperature},
    {kRowSetClock, SimDataDirection::ToInstrument, setClock},
    {kRowMeasure, SimDataDirection::None, measure},
    {kRowMeasureQF, SimDataDirection::None, measureQF},
    {kRowMeasureEx, SimDataDirection::None, measureEx},
    {kRowDark, SimDataDirection::None, startOperation},
    {kRowDarkFast, SimDataDirection::None, startOperation},
    {kRowReadStatus, SimDataDirection::ToHost, readStatus},
    {kRowParamByte, SimDataDirection::ToHost, readParamByte},
    {kRowFlickerStart, SimDataDirection::None, flickerStart},
    {kRowFlickerRead, SimDataDirection::ToHost, flickerRead},
    {kRowShutter, SimDataDirection::None, shutter},
    {kRowWriteGains, SimDataDirection::ToInstrument, writeGains},
    {kRowReadGains, SimDataDirection::ToHost, readGains},
    {kRowWriteMaxExposure, SimDataDirection::ToInstrument, writeMaxExposure},
    {kRowReadMaxExposure, SimDataDirection::ToHost, readMaxExposure},
    {kRowReadMatrix, SimDataDirection::ToHost, readMatrix},
    {kRowSelectMatrix, SimDataDirection::ToInstrument, selectMatrix},
    {kRowReadMatrixNumber, SimDataDirection::ToHost, readMatrixNumber},
    {kRowReadFastMode, SimDataDirection::ToHost, readFastMode},
    {kRowSetup81, SimDataDirection::None, startOperation},
    {kRowSeriesStart, SimDataDirection::None, seriesStart},
    {kRowSeries2Start, SimDataDirection::None, series2Start},
    {kRowSeriesRead, SimDataDirection::ToHost, seriesRead},
    {kRowSeries2Read, SimDataDirection::ToHost, series2Read},
    // File system.
    {kRowFileBegin, SimDataDirection::ToHost, fileBegin},
    {kRowFileSelectPath, SimDataDirection::ToInstrument, fileSelectPath},
    {kRowFileSelectKind, SimDataDirection::None, fileSelectKind},
    {kRowFileInfo, SimDataDirection::ToHost, fileInfo},
    {kRowFileStart, SimDataDirection::None, fileStart},
    {kRowFilePiece, SimDataDirection::None, filePiece, Shape::Piece},
    {kRowFileEnd, SimDataDirection::None, fileEnd},
    // Images.
    {kRowFirmwareImage, SimDataDirection::ToInstrument, image, Shape::Image},
    {kRowBootImage, SimDataDirection::ToInstrument, image, Shape::Image},
};

bool SimSpectrometer::Operations::updateWork(int row) {
    switch (row) {
        case kRowFileBegin:
        case kRowFileSelectPath:
        case kRowFileSelectKind:
        case kRowFileInfo:
        case kRowFileStart:
        case kRowFilePiece:
        case kRowFileEnd:
        case kRowFirmwareImage:
        case kRowBootImage:
        // Status polls count as update work, so an instrument polled during an update does not
        // restart in between.
        case kRowReadStatus:
            return true;
        default:
            return false;
    }
}

// Wraps one operation as a SimHandler: the run lambda takes the state lock after the instrument's
// lock, stamps update work, tells the observer of Plain commands with piece -1 and calls the
// operation.
SimHandler SimSpectrometer::Operations::handlerFor(const Operation& op) {
    const Handler run = op.run;
    const bool observed = op.shape == Shape::Plain;
    const bool work = updateWork(op.row);
    SimHandler h;
    h.direction = op.direction;
    h.run = [run, observed, work](SimInstrument& s, const SimCommand& c, Data& d) -> std::uint16_t {
        SimSpectrometer& sp = static_cast<SimSpectrometer&>(s);
        std::lock_guard<std::mutex> g(sp.stateMutex_);
        if (work) sp.run_->lastUpdateWork = std::chrono::steady_clock::now();
        if (observed && sp.observer_) sp.observer_(c.code, -1);
        return run(sp, *sp.run_, sp.model_, c, d);
    };
    if (op.shape == Shape::Piece) {
        // The direction follows the transfer started by fileStart, decided when the command
        // arrives; none while no transfer runs.
        h.directionOf = [](SimInstrument& s, const SimCommand&) {
            SimSpectrometer& sp = static_cast<SimSpectrometer&>(s);
            std::lock_guard<std::mutex> g(sp.stateMutex_);
            return sp.run_->transferDirection == 1   ? SimDataDirection::ToHost
                   : sp.run_->transferDirection == 0 ? SimDataDirection::ToInstrument
                                                     : SimDataDirection::None;
        };
    } else if (op.shape == Shape::Image) {
        // One reply per 1024-byte piece, then the final reply.
        h.replyEvery = 1024;
        h.pieceStatus = [](SimInstrument& s, const SimCommand& c,
                           std::uint32_t piece) -> std::uint16_t {
            SimSpectrometer& sp = static_cast<SimSpectrometer&>(s);
            std::lock_guard<std::mutex> g(sp.stateMutex_);
            sp.run_->lastUpdateWork = std::chrono::steady_clock::now();
            if (sp.observer_) sp.observer_(c.code, static_cast<int>(piece));
            // A refused piece ends the transaction on the wire, and image() is never called for
            // that transfer.
            return static_cast<int>(piece) == sp.run_->imageFailPiece ? kStatusRefused
                                                                      : kReplyStatusOk;
        };
    }
    return h;
}

// Accepts the first kSimImageVersionSize bytes only when they hold the tag, three or four
// dot-separated decimal parts of 0–255, then only zero bytes. E.g. the tag, "1.2.3" and zeros give
// {1, 2, 3, 0}.
bool SimImageVersion(const std::vector<std::uint8_t>& image, std::array<std::uint8_t, 4>* version) {
    constexpr std::string_view kTag = "FWVer:";
    if (image.size() < kSimImageVersionSize) return false;
    const std::string_view text(reinterpret_cast<const char*>(image.data()), kSimImageVersionSize);
    if (text.substr(0, kTag.size()) != kTag) return false;
    std::array<std::uint8_t, 4> parts{};
    int part = 0;
    unsigned value = 0;
    bool digits = false;
    // One step past the field reads as a zero, so a text filling the whole field still ends its
    // last part.
    for (std::size_t i = kTag.size(); i <= text.size(); ++i) {
        const char ch = i < text.size() ? text[i] : '\0';
        if (ch >= '0' && ch <= '9') {
            value = value * 10 + unsigned(ch - '0');
            if (value > 255) return false;
            digits = true;
        } else if (ch == '.' || ch == '\0') {
            // An empty part, as in "1..2", or a fifth part is refused.
            if (!digits || part >= 4) return false;
            parts[std::size_t(part++)] = std::uint8_t(value);
            value = 0;
            digits = false;
            if (ch == '\0') break;
        } else {
            return false;
        }
    }
    if (part < 3) return false;
    // With no zero in the field find gives npos and the loop does not run.
    for (std::size_t i = text.find('\0'); i < text.size(); ++i)
        if (text[i] != '\0') return false;  // zero bytes after the text
    *version = parts;
    return true;
}

void SimPutImageVersion(std::vector<std::uint8_t>* image, const std::string& version) {
    const std::string text = "FWVer:" + version;
    // Nothing changes when the image is shorter than the field or the text would leave no room for
    // a closing zero.
    if (image->size() < kSimImageVersionSize || text.size() >= kSimImageVersionSize) return;
    std::fill(image->begin(), image->begin() + kSimImageVersionSize, 0);
    std::copy(text.begin(), text.end(), image->begin());
}

// A row is answered only from the protocol level that supports it.
void SimSpectrometer::install() {
    // The level is read once at construction; a later protocol change through configure does not
    // reinstall handlers.
    const int level = DevProtocolLevel(model_.wire.protocolVersion);
    for (const Operations::Operation& op : Operations::kOperations) {
        const std::uint16_t code = DevCommandCode(level, op.row);
        // Rows without a code at this level get no handler, so they are answered with the
        // unknown-command status.
        if (code != kCodeUnsupported) setHandler(code, Operations::handlerFor(op));
    }
}

std::shared_ptr<SimSpectrometer> SimAttachSpectrometer(SimDriver& driver, SimModel model) {
    auto instrument = std::make_shared<SimSpectrometer>(std::move(model));
    driver.attach(instrument);
    return instrument;
}

bool SimCoverSensor(SimDriver& driver, const std::string& usbSerial, bool covered) {
    const auto spectrometer = std::dynamic_pointer_cast<SimSpectrometer>(driver.find(usbSerial));
    // False when no instrument with that serial is a spectrometer.
    if (!spectrometer) return false;
    spectrometer->setCovered(covered);
    return true;
}

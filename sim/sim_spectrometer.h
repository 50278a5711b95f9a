// A simulated spectrometer: the command set of the instruments by protocol
// level on top of the wire-level SimInstrument, with its device information,
// detector model, corrections, a file system under "/SYS1/", images, and a
// busy model for the status polls.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sim/sim_instrument.h"
#include "sim/sim_light.h"

class SimDriver;
struct SimSensorPhysics;

// Everything that makes one simulated instrument.
struct SimModel {
    SimProfile wire;   // USB serial, model code, protocol version, probe answer
    std::string name;  // the profile's name ("RX410N", "RX610T@0x106" ...)

    // Device information block.
    float valueCount = 401.0f;
    float startNm = 380.0f;
    float endNm = 780.0f;
    float fourth = 0.0f;
    std::uint8_t hwFirst = 3, hwSecond = 5;
    std::uint16_t hwLetter1 = 0, hwLetter2 = 2;
    std::uint8_t fwMajor = 2, fwMinor = 3, fwPatch = 4, fwBuild = 0;
    std::string serial = "SIM00001";  // at most 20 characters reach the block

    // Sensor configuration and detector model.
    std::int32_t sensorType = 1;
    std::int32_t pixelCount = 1024;
    float pixelFirstNm = 340.0f;  // wavelength of pixel 0
    float pixelLastNm = 820.0f;   // wavelength of the last pixel
    float darkLevel = 800.0f;     // counts at zero exposure
    float darkPerUnit = 0.2f;     // dark counts per unit of exposure
    float sensitivity = 40.0f;    // counts per mW/(m^2 nm) per unit of exposure
    std::uint32_t minExposure = 6;
    float temperature = 25.0f;

    // Light falling on the instrument: mW/(m^2 nm) on a 1-nm grid from
    // lightStartNm; modulated in time by flickerDepth at flickerHz with the
    // waveform. Each frame integrates it over its exposure window on the
    // instrument's clock.
    std::vector<float> light;
    float lightStartNm = 300.0f;
    // A sample in the light path: its transmission (0..1) on a 1-nm grid
    // from filterStartNm multiplies the light; beyond the grid its end
    // values hold. Empty: nothing in the path.
    std::vector<float> filter;
    float filterStartNm = 300.0f;
    float flickerHz = 0.0f;
    float flickerDepth = 0.0f;
    SimWaveform flickerWaveform = SimWaveform::Sine;

    // Corrections kept by the instrument.
    float gains[3] = {1.0f, 1.0f, 1.0f};
    float spdGain = 1.0f;
    std::array<std::array<double, 9>, 20> matrices{};  // identity unless set
    std::array<std::string, 20> matrixNames{};
    std::uint32_t selectedMatrix = 0;
    std::uint32_t fastMode = 0;
    std::uint32_t maxExposure = 1000;
    std::map<std::uint32_t, std::uint8_t> paramBytes;  // parameter 21: sub-model kind

    // Behaviour.
    std::uint32_t busyPolls = 1;       // status polls answered busy after a started operation
    std::uint32_t pieceSize = 4096;    // file piece size announced by the begin command
    std::set<std::uint32_t> kinds{4};  // file slots accepted by kind
    std::map<std::u16string, std::vector<std::uint8_t>> files;
    std::uint32_t imageFinalState = 0x8000;  // state after an image transfer
    // An instrument that took a firmware image restarts by itself once its
    // update has been idle this long (no file, image or status command).
    std::uint32_t restartIdleMs = 3000;

    // Detector model with calibration files (SimInstallPhysics); none: the
    // plain model above.
    std::shared_ptr<const SimSensorPhysics> physics;
};

// The device-computed values block (164 bytes) of the instrument's own
// measurement. By default it comes from the light through the engine's colour
// computations (SimEngineValues: chromaticities, CCT, the differences from
// the Planckian point, illuminance, foot-candles, CRI, dominant wavelength
// and purity, the photon fluxes of the plant-light bands, percent flicker).
using SimValuesFunction = std::function<void(const SimModel& model, std::uint8_t* block)>;
void SimEngineValues(const SimModel& model, std::uint8_t* block);
// Replaces the computation for every simulated instrument (tests); null
// restores SimEngineValues.
void SimSetValuesFunction(SimValuesFunction function);

// The profiles of the model table, by name. A suffix "@VVV" or "@0xVVV" sets
// the protocol version, in hexadecimal (1 to FFFF; another suffix is no
// known name). Known names: "RX410N" (0x102), "RX410D" (firmware 1.2.0),
// "RX410D-OLD" (firmware 1.1.6), "RX410S PREMIUM", "HT300N", "HT500N", "VK800N",
// "VS900N", "WN004", "RX610T" (193), "TS140N" (194), "TS140N-197" (197), all
// three family profiles at 0x107 with the sub-model information file, and "UNKNOWN"
// (code 199). The USB serial and the serial text are SimSerial(number).
// False for an unknown name.
bool SimModelFor(const std::string& name, int number, SimModel* model);
// The serial of simulated instrument `number` (1..99999): "SIM" and five
// digits, "SIM00001". Instruments report serials of 8 characters, and the
// program keeps and shows 8 of them with each measurement.
std::string SimSerial(int number);
// The names SimModelFor knows, in the order above.
const std::vector<std::string>& SimModelNames();
// The light used by the profiles: a Planckian radiator of 2856 K scaled to
// a peak of 50 mW/(m^2 nm) on 300..1100 nm.
std::vector<float> SimDefaultLight(float* startNm);

class SimSpectrometer : public SimInstrument {
public:
    explicit SimSpectrometer(SimModel model);

    // Copies and changes of the state, safe from any thread.
    SimModel model() const;
    void setLight(std::vector<float> light, float startNm);
    // Puts a sample of the transmission into the light path; clearFilter
    // takes it out again.
    void setFilter(std::vector<float> transmission, float startNm);
    void clearFilter();
    void setBusyPolls(std::uint32_t polls);
    void setPieceSize(std::uint32_t size);
    void setImageFinalState(std::uint32_t state);
    // Called on the instrument's thread at every command it answers and at
    // every image piece it replies to (code, piece number or -1).
    void setObserver(std::function<void(std::uint16_t code, int piece)> observer);
    // The reply to image piece k (0-based) carries a failure status; -1: none.
    void setImagePieceFailure(int piece);
    void setMatrix(std::uint32_t number, const std::array<double, 9>& values,
                   const std::string& name);
    void putFile(const std::u16string& path, std::vector<std::uint8_t> data);
    bool hasFile(const std::u16string& path) const;
    std::vector<std::uint8_t> file(const std::u16string& path) const;
    std::vector<std::uint8_t> kindFile(std::uint32_t kind) const;
    // The last image received completely, and its command code (0: none).
    std::vector<std::uint8_t> image(std::uint16_t* code = nullptr) const;
    // The clock last set (second, minute, hour, day, month, year).
    std::array<std::int32_t, 6> clockSet() const;
    bool shutterOpen() const;
    // The user's hand over the sensor: while covered, no light reaches the
    // detector (its frames are the dark alone, as with the shutter closed).
    void setCovered(bool covered);
    std::uint32_t lastExposure() const;

    // The instrument's clock (seconds): a single frame starts at it and moves
    // it on by its exposure and the read-out time; a series moves it by its
    // frames, a flicker sampling by its samples. Nothing else moves it, so
    // tests set the light's phase with it and never wait.
    double clockSeconds() const;
    void setClockSeconds(double seconds);
    void setFlicker(float hz, float depth, SimWaveform waveform);
    void setTemperature(float degrees);

    // The raw counts of a frame whose exposure window starts at timeSeconds
    // (nothing moves the clock).
    std::vector<std::uint16_t> rawFrame(std::uint32_t exposure, double timeSeconds) const;
    // The exposure the instrument's own auto-exposure chooses now.
    std::uint32_t autoExposure() const;

protected:
    // At every enumeration of the bus: an instrument that took a firmware
    // image restarts (SimInstrument::restart) once its update has been idle
    // for the model's restartIdleMs, as a real one restarts after its update.
    // Never waits: an instrument busy with a command is not idle.
    void enumerated() override;

private:
    struct Runtime;
    struct Operations;  // the command set's handlers and their table
    void install();
    std::vector<std::uint16_t> rawFrameLocked(std::uint32_t exposure, double timeSeconds) const;
    double darkLocked(int pixel, std::uint32_t exposure) const;
    std::uint32_t autoExposureLocked() const;
    void startOperationLocked();
    void measureLocked(std::uint32_t exposure, bool autoExposure);
    void startSeriesLocked(std::uint32_t rate, std::uint32_t frames, std::uint32_t exposure);

    mutable std::mutex stateMutex_;  // guards model_ and run_ (handlers run under the
                                     // instrument's lock and then take this one)
    SimModel model_;
    std::shared_ptr<Runtime> run_;
    std::function<void(std::uint16_t, int)> observer_;  // guarded by stateMutex_
};

// Time of one exposure unit in seconds: microseconds for the long-exposure
// sensors (types 4 and 5), milliseconds for the others.
double SimExposureUnitSeconds(std::int32_t sensorType);
// Read-out time between two frames of a series in seconds: 800 us for
// sensor type 5, 340 us for type 4, none for the others.
double SimFrameOverheadSeconds(std::int32_t sensorType);
// Target of the instrument's own auto-exposure: the brightest pixel's raw
// count lands within kSimAutoExposureTolerance of it (or the exposure hits
// a limit).
constexpr std::uint32_t kSimAutoExposureTarget = 40000;
constexpr std::uint32_t kSimAutoExposureTolerance = 1000;

// A simulated instrument's firmware image names its version in its first
// 20 bytes (before the byte sum of the image check): "FWVer:" and three or
// four numbers of 0 to 255 with points between them ("FWVer:2.4.0"), zero
// bytes after the text. An instrument that took such an image reports that
// version when it is opened again (its device information is read at the
// open), as after the restart that follows an update (an instrument that
// took a firmware image restarts by itself once its update has been idle for
// SimModel::restartIdleMs); other images leave its version as it was.
constexpr std::size_t kSimImageVersionSize = 20;
// The version an image names (major, minor, patch, build); false when it
// names none.
bool SimImageVersion(const std::vector<std::uint8_t>& image, std::array<std::uint8_t, 4>* version);
// Writes the version text ("2.4.0") into the first 20 bytes of an image of
// at least 20 bytes.
void SimPutImageVersion(std::vector<std::uint8_t>* image, const std::string& version);

// Plugs a new simulated spectrometer into the driver.
std::shared_ptr<SimSpectrometer> SimAttachSpectrometer(SimDriver& driver, SimModel model);
// Covers (or uncovers) the sensor of the simulated spectrometer plugged in
// with that USB serial (SimSpectrometer::setCovered); false when there is none.
bool SimCoverSensor(SimDriver& driver, const std::string& usbSerial, bool covered);

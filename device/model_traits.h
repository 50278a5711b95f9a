// What each instrument model can do and how the program treats it, in one
// table: the wavelength range, the quantities it measures or lacks, the
// illuminance or luminance family, its capture route, what the window offers
// for it and its report. Looked up by the model name an instrument reports
// or a file holds, compared exactly (case and blanks count); a name the
// table does not know has none of the traits. Every decision that depends on
// the model asks this table instead of comparing names.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Groups of quantities a model does not provide: the masking option writes
// kNotAvailable into them.
enum TMissingQuantity : std::uint32_t {
    kMissDuv = 1u << 0,
    kMissDominantWl = 1u << 1,
    kMissPurity = 1u << 2,
    kMissR9ToR15 = 1u << 3,
    kMissPfdBands = 1u << 4,  // PPFD and the five PFD bands
    kMissDeltas = 1u << 5,    // delta x, delta y, delta u', delta v'
    kMissFlicker = 1u << 6,
    kMissGai = 1u << 7,
    kMissCqs = 1u << 8,
    kMissXyz = 1u << 9,
    kMissSpRatio = 1u << 10,
    kMissTlci = 1u << 11,
};

// The unit every integration time of a model's measurements counts in, where
// all its instruments count in one; Unknown: as the file's own title says.
enum class TTimeUnit : std::uint8_t {
    Unknown,
    Microseconds,
    Milliseconds,
};

struct TModelTraits {
    std::string_view Name;

    // ---- Wavelengths ----
    // A spectrum read from a table file without its range runs 360..760 nm
    // (else 380..780 nm).
    bool SpectrumFrom360 = false;
    // 350..800 nm: the PFD-custom band's first default and the per-nm
    // quantities the column setup offers (else 380..780 and 360..780 nm).
    bool WideRange = false;

    // ---- Quantities ----
    // Measures percent flicker: the files' "Pct Flicker" column and line,
    // the measurement report's flicker pair.
    bool Flicker = false;
    // A plant-light meter: the PFD quantities in the log table's columns and
    // in the column setup's lists.
    bool PfdQuantities = false;
    // The plant-light lines of the measurement file (the plant-light meters,
    // and an LQM800 whose name carries a trailing blank).
    bool PfdFileLines = false;
    // The measurement file carries a second table of PPFD per nm.
    bool PpfdSpectrum = false;
    // TMissingQuantity groups the model does not provide.
    std::uint32_t Missing = 0;

    // ---- Illuminance (LUX) or luminance (Lv) ----
    // Its instruments measure luminance (Lv, in nits): the RX610T family
    // under every name it shows (the edition's names, the sub-model names).
    // Every other model measures illuminance (LUX, in lx).
    bool Luminance = false;
    // The unit of its integration times (us or ms) in the files that hold
    // each measurement's time in its own unit (measurement files and tables).
    TTimeUnit Times = TTimeUnit::Unknown;

    // ---- Capture ----
    // Captured with the instrument's own measure command, not averaged by
    // the program.
    bool InstrumentMeasure = false;
    // With old firmware: the plain measure command and the single capture.
    bool PlainCaptureOnOldFirmware = false;
    // Reports its temperature with each frame even without the engine's
    // temperature compensation.
    bool ReadsTemperature = false;
    // Starts a capture with the QF measure command.
    bool QfMeasure = false;

    // ---- Window ----
    // Counts for the flag the main window hands to the pages (an RX410D or
    // an LQM800 is connected).
    bool SpecialModel = false;
    // The device tree shows the SPD gain at any protocol version.
    bool SpdGainRow = false;
    // The device tree's gain commands at any protocol version.
    bool GainCommands = false;
    // A newer firmware is offered for download.
    bool FirmwareDownload = false;
    // The product picture follows the sub-model kind.
    bool SubModelPictures = false;
    // The product pictures in images/, not connected and connected; none:
    // the picture on show stays.
    std::string_view Picture{};
    std::string_view ConnectedPicture{};
    // What the connected picture sets for the photon (plant-light) controls
    // the view and log pages offer: 1 offered, 0 not, -1 unchanged.
    std::int8_t PhotonPages = -1;
    // The name an edition shows for the model (in ShownAsIn, or in every
    // edition when that is -1); empty: its own name.
    std::string_view ShownAs{};
    std::int8_t ShownAsIn = -1;
    // The edition (1 to 3) whose device list keeps an instrument shown under
    // this name; 0: only the maker's edition, which keeps every model.
    std::int8_t ListedIn = 0;

    // ---- Report ----
    // The one-page PPFD report instead of the two-page measurement report.
    bool PpfdReport = false;
    int ReportPages() const { return PpfdReport ? 1 : 2; }
};

// The traits of a model name; a default (no traits, empty name) for a name
// the table does not know.
const TModelTraits& ModelTraitsOf(std::string_view name);
const TModelTraits& ModelTraitsOf(std::u16string_view name);
inline const TModelTraits& ModelTraitsOf(const char* name) {
    return ModelTraitsOf(std::string_view(name ? name : ""));
}

// The units a file reader gives a measurement of a model (the traits of
// the model name the file holds; ModelTraitsOf("") when it holds none), so
// that every file reads back with the units it was written with.
// The unit flag (1 luminance, Lv in nits; 0 illuminance, LUX in lx): what
// the file's own titles say where they tell it (luminanceTitle; the
// temporary log's "LUX(lx)" or "MEL(nits)"), else the model's.
std::uint8_t ReadUnitFlag(const TModelTraits& model, std::optional<bool> luminanceTitle);
// The microseconds flag (1 us, 0 ms) of a file that holds each
// measurement's time in its own unit: the model's own unit where it has
// one, else what the file's title says (microsecondsTitle: "I-Time(us)" or
// "I-Time(ms)"), else milliseconds.
std::int16_t ReadTimeFlag(const TModelTraits& model, std::optional<bool> microsecondsTitle);

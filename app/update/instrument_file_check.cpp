/*
 * Decides whether a named calibration file may be sent, by running its bytes through the
 * measurement engine's parser for that name. layoutOf matches the name exactly and
 * case-sensitively against the table. Names it does not know pass. For a known name, empty or
 * oversized input is refused; otherwise the bytes are parsed into a scratch engine, which is
 * cleared first, sized to the largest sensor, and freed afterwards.
 */
#include "app/update/instrument_file_check.h"

#include <limits>
#include <memory>

#include "device/measure_engine.h"

namespace {

using TParse = bool (*)(TMeasureEngine*, const std::uint8_t*, std::uint32_t);

// One checked file: its exact name, the engine parser that accepts or refuses its bytes, and the
// text given on refusal.
struct TLayout {
    const char* Name;
    TParse Parse;
    const char* Refusal;
};

// The calibration files the engine reads at every dark calibration, each
// checked by the engine's own parser.
const TLayout kLayouts[] = {
    {"CALWAV.CFG", &EngParseWavelengthCoefficients, "not six finite float coefficients (24 bytes)"},
    {"LINEAR.CFG", &EngParseLinearity, "not a table of at most 65536 finite float values"},
    {"CALPOINT.CFG", &EngParsePixelGains, "not a table of at most 1024 finite float values"},
    {"WaveLengthShift.CFG", &EngParseWavelengthShift,
     "not at most 8 lines of a rising wavelength and a shift, both float numbers"},
    {"StrayLight.CFG", &EngParseStrayLight, "not lines of one float number each"},
    {"matrixC.txt", &EngParseMatrix,
     "not a square matrix of float numbers, TAB-separated, rows ending CR LF"},
    {"mgain.txt", &EngParseBandGain,
     "not at most 32 lines of low, high, a 32-bit whole number and a factor (float numbers)"},
};

// Linear search by exact, case-sensitive name; for example "calwav.cfg" finds no layout and yields
// null.
const TLayout* layoutOf(std::string_view name) {
    for (const TLayout& layout : kLayouts)
        if (name == layout.Name) return &layout;
    return nullptr;
}

// Stores the text only when a reason string was given, and always yields false so callers can
// return it directly.
bool fail(std::string* reason, const char* text) {
    if (reason) *reason = text;
    return false;
}

}  // namespace

bool HasInstrumentFileLayout(std::string_view name) { return layoutOf(name) != nullptr; }

bool CheckInstrumentFile(std::string_view name, const std::uint8_t* data, std::size_t size,
                         std::string* reason) {
    const TLayout* layout = layoutOf(name);
    // Unknown names pass unchecked, so only the listed files can ever be refused.
    if (!layout) return true;
    if (data == nullptr || size == 0) return fail(reason, "empty file");
    // The parsers take a 32-bit length, so a larger size is refused before the narrowing cast
    // below.
    if (size > std::numeric_limits<std::uint32_t>::max())
        return fail(reason, "larger than an instrument file");
    // A scratch engine of the largest sensor: the file passes exactly when
    // the instrument's engine would load it.
    auto engine = std::make_unique<TMeasureEngine>();
    // Clearing before setting PixelCount gives the parser a known starting state; EngFreeBuffers
    // runs whether the parse succeeded or not, before the result is returned.
    EngClear(engine.get());
    engine->PixelCount = kEngMaxPixels;
    const bool ok = layout->Parse(engine.get(), data, static_cast<std::uint32_t>(size));
    EngFreeBuffers(engine.get());
    return ok ? true : fail(reason, layout->Refusal);
}

// Checks of instrument calibration files before they are written to an
// instrument: each file the measurement engine reads (binary coefficient,
// linearity and gain tables; the shift, stray-light, crosstalk matrix and
// band-gain texts) goes through the engine's own parser, so a download that
// the engine would refuse never replaces a working calibration on the
// instrument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// True when the file may be sent. Names without a defined layout pass.
// reason (when given) receives a short English text on refusal.
bool CheckInstrumentFile(std::string_view name, const std::uint8_t* data, std::size_t size,
                         std::string* reason);
// Whether a layout is defined (and checked) for the name.
bool HasInstrumentFileLayout(std::string_view name);

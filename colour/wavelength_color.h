// Display colour of a wavelength, with which spectrum charts and report
// pictures paint each nanometre of a spectrum.
#pragma once

#include <cstdint>

// A colour value: red in bits 0-7, green in bits 8-15, blue in bits 16-23,
// the top byte 0.
using TColor = std::uint32_t;

// The colour of a wavelength in nm: a hue by band, dimmed towards 300 and
// 1000 nm; black outside 300 to 1000 nm and for a not-a-number.
TColor WavelengthToColor(float wavelength);

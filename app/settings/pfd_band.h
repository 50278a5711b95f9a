// The PFD-custom band in force: the first and last wavelength (whole nm) of
// the user's photon-flux band, set by the band dialog (or, while unset, by
// the measurement view from its first instrument) and read by every capture
// and every load that computes a measurement's PFD-custom. The two ends are
// kept and read as one value, so that a reader beside a change never pairs
// an old first wavelength with a new last one.
#pragma once

#include <cstdint>

struct TMeasureResult;

// Aligned to its size, so that the one atomic word holding it needs no lock.
struct alignas(8) TPfdBand {
    std::int32_t FirstNm = 0;  // 0: no band set yet
    std::int32_t LastNm = 0;
    bool operator==(const TPfdBand&) const = default;
};

// The band in force, both ends from one store.
TPfdBand PfdBandInForce();
void SetPfdBandInForce(TPfdBand band);
// Sets the band unless one is set already (its first wavelength is not 0);
// true when this call set it.
bool SetPfdBandInForceIfUnset(TPfdBand band);

// PFD-custom of a record that holds its spectrum over the band first..last
// nm, the band kept in the record (PfdCustomStart, PfdCustomEnd) so that a
// file of it names the band of its value.
void ApplyCustomPfdBand(TMeasureResult* result, int firstNm, int lastNm);
// The same over the band in force (380~780 nm, the band dialog's own, while
// none was set): what a capture and a measurement loaded with its spectrum
// carry.
void ApplyCustomPfdInForce(TMeasureResult* result);

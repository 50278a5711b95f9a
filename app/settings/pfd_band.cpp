/*
 * Holds the band in force in one lock-free atomic, so its first and last wavelength are always
 * stored and loaded together. It also applies a band to measurement records through
 * SpcComputeCustomPfd. A FirstNm of 0 means no band is set, and ApplyCustomPfdInForce then uses
 * 380 to 780 nm.
 */
#include "app/settings/pfd_band.h"

#include <atomic>

#include "colour/photometry.h"
#include "colour/records.h"

namespace {

// Both ends in one atomic word.
std::atomic<TPfdBand> gBand{TPfdBand{}};
// The build fails where the 8-byte struct would need a lock.
static_assert(std::atomic<TPfdBand>::is_always_lock_free);

}  // namespace

TPfdBand PfdBandInForce() { return gBand.load(); }

void SetPfdBandInForce(TPfdBand band) { gBand.store(band); }

bool SetPfdBandInForceIfUnset(TPfdBand band) {
    TPfdBand current = gBand.load();
    // A failed compare_exchange_weak reloads current and the loop retries only while it is still
    // unset. If another thread set a band meanwhile, the call returns false and leaves that band.
    while (current.FirstNm == 0)
        if (gBand.compare_exchange_weak(current, band)) return true;
    return false;
}

void ApplyCustomPfdBand(TMeasureResult* result, int firstNm, int lastNm) {
    if (result == nullptr) return;
    // The ends are stored in the record before the value is computed from them.
    result->PfdCustomStart = firstNm;
    result->PfdCustomEnd = lastNm;
    SpcComputeCustomPfd(result, firstNm, lastNm);
}

void ApplyCustomPfdInForce(TMeasureResult* result) {
    const TPfdBand band = PfdBandInForce();
    if (band.FirstNm == 0)
        ApplyCustomPfdBand(result, 380, 780);
    else
        ApplyCustomPfdBand(result, band.FirstNm, band.LastNm);
}

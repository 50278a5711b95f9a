/*
 * Keeps process-wide counts, per USB serial, of update claims and of capture uses, in two maps
 * guarded by one mutex. A constructor checks the other side's map and bumps its own in one locked
 * step. Its destructor gives back a count only if it took one. Because these are counts and not
 * flags, several captures (or claims) of one serial may overlap. The serial leaves its map when
 * its count reaches zero.
 */
#include "app/capture/update_claim.h"

#include <map>
#include <mutex>

namespace {

struct TUses {
    std::mutex Mutex;  // guards Updating and Capturing
    std::map<std::string, int, std::less<>> Updating;
    std::map<std::string, int, std::less<>> Capturing;
};

TUses& uses() {
    // Function-local static, so it is built once on first use and shared by every claim, use and
    // query.
    static TUses u;
    return u;
}

using TCounts = std::map<std::string, int, std::less<>>;

bool counted(const TCounts& counts, std::string_view serial) {
    const auto it = counts.find(serial);
    return it != counts.end() && it->second > 0;
}

// Counts one more use of `mine` unless `other` uses the instrument.
bool take(TCounts& mine, const TCounts& other, const std::string& serial) {
    std::lock_guard<std::mutex> g(uses().Mutex);
    // The check and the increment sit under the same lock, so an update and a capture cannot both
    // pass it for one serial.
    if (counted(other, serial)) return false;
    ++mine[serial];
    return true;
}

void give(TCounts& mine, const std::string& serial) {
    std::lock_guard<std::mutex> g(uses().Mutex);
    const auto it = mine.find(serial);
    // Two captures of "A" give a count of 2; the first release leaves 1 (still counted), and the
    // second erases the entry.
    if (it != mine.end() && --it->second <= 0) mine.erase(it);
}

}  // namespace

TUpdateClaim::TUpdateClaim(std::string usbSerial) : usbSerial_(std::move(usbSerial)) {
    taken_ = take(uses().Updating, uses().Capturing, usbSerial_);
}

TUpdateClaim::~TUpdateClaim() {
    if (taken_) give(uses().Updating, usbSerial_);
}

TCaptureUse::TCaptureUse(std::string usbSerial) : usbSerial_(std::move(usbSerial)) {
    begun_ = take(uses().Capturing, uses().Updating, usbSerial_);
}

TCaptureUse::~TCaptureUse() {
    if (begun_) give(uses().Capturing, usbSerial_);
}

bool InstrumentTakesUpdate(std::string_view usbSerial) {
    TUses& u = uses();
    std::lock_guard<std::mutex> g(u.Mutex);
    return counted(u.Updating, usbSerial);
}

bool InstrumentCaptures(std::string_view usbSerial) {
    TUses& u = uses();
    std::lock_guard<std::mutex> g(u.Mutex);
    return counted(u.Capturing, usbSerial);
}

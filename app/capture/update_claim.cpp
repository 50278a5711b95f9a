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
    static TUses u;
    return u;
}

bool counted(const std::map<std::string, int, std::less<>>& counts, std::string_view serial) {
    const auto it = counts.find(serial);
    return it != counts.end() && it->second > 0;
}

void release(std::map<std::string, int, std::less<>>& counts, const std::string& serial) {
    const auto it = counts.find(serial);
    if (it != counts.end() && --it->second <= 0) counts.erase(it);
}

}  // namespace

TUpdateClaim::TUpdateClaim(std::string usbSerial) : usbSerial_(std::move(usbSerial)) {
    TUses& u = uses();
    std::lock_guard<std::mutex> g(u.Mutex);
    if (counted(u.Capturing, usbSerial_)) return;
    ++u.Updating[usbSerial_];
    taken_ = true;
}

TUpdateClaim::~TUpdateClaim() {
    if (!taken_) return;
    TUses& u = uses();
    std::lock_guard<std::mutex> g(u.Mutex);
    release(u.Updating, usbSerial_);
}

TCaptureUse::TCaptureUse(std::string usbSerial) : usbSerial_(std::move(usbSerial)) {
    TUses& u = uses();
    std::lock_guard<std::mutex> g(u.Mutex);
    if (counted(u.Updating, usbSerial_)) return;
    ++u.Capturing[usbSerial_];
    begun_ = true;
}

TCaptureUse::~TCaptureUse() {
    if (!begun_) return;
    TUses& u = uses();
    std::lock_guard<std::mutex> g(u.Mutex);
    release(u.Capturing, usbSerial_);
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

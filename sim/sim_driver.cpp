/*
 * Implements the simulated USB driver as a list of shared instruments and a map from handle ids to
 * the instrument and the session recorded when the handle was opened, both guarded by one shared
 * bus lock. Enumeration, serial lookup and open count positions over plugged-in instruments only,
 * so positions shift as instruments are pulled out. Transfers copy the handle under the shared
 * lock and then call the instrument without the bus lock. purgeLocked drops stale instruments and
 * handles, and attach, detach, open and close run it.
 */
#include "sim/sim_driver.h"

#include <algorithm>
#include <cstring>
#include <mutex>

SimDriver::~SimDriver() { detachAll(); }

std::shared_ptr<SimInstrument> SimDriver::attach(SimProfile profile) {
    auto instrument = std::make_shared<SimInstrument>(std::move(profile));
    attach(instrument);
    return instrument;
}

void SimDriver::attach(std::shared_ptr<SimInstrument> instrument) {
    if (!instrument) return;
    std::unique_lock<std::shared_mutex> g(bus_);
    purgeLocked();
    // An instrument already on the list is not added twice and keeps its position.
    if (std::find(busList_.begin(), busList_.end(), instrument) != busList_.end()) return;
    // The instrument is given the driver's clock before it joins the list.
    instrument->attach(&clock_);
    busList_.push_back(std::move(instrument));
}

bool SimDriver::detach(const std::string& usbSerial) {
    std::unique_lock<std::shared_mutex> g(bus_);
    purgeLocked();
    for (auto it = busList_.begin(); it != busList_.end(); ++it) {
        if ((*it)->usbSerial() == usbSerial) {
            (*it)->detach();
            busList_.erase(it);
            purgeLocked();
            return true;
        }
    }
    return false;
}

void SimDriver::detachAll() {
    std::unique_lock<std::shared_mutex> g(bus_);
    for (auto& i : busList_) i->detach();
    busList_.clear();
    handles_.clear();
}

void SimDriver::purgeLocked() {
    // A restarting instrument stays on the list and keeps its place. It is not counted or found
    // until it reports plugged again.
    busList_.erase(std::remove_if(busList_.begin(), busList_.end(),
                                  [](const auto& i) { return !i->plugged() && !i->restarting(); }),
                   busList_.end());
    // A handle dies when its instrument is unplugged or when the instrument's session differs from
    // the one recorded at open. A handle from an earlier plug therefore never reaches a replugged
    // instrument.
    for (auto it = handles_.begin(); it != handles_.end();) {
        if (!it->second.instrument->plugged() ||
            it->second.instrument->session() != it->second.session) {
            it = handles_.erase(it);
        } else {
            ++it;
        }
    }
}

std::shared_ptr<SimInstrument> SimDriver::find(const std::string& usbSerial) const {
    std::shared_lock<std::shared_mutex> g(bus_);
    for (const auto& i : busList_) {
        if (i->plugged() && i->usbSerial() == usbSerial) return i;
    }
    return nullptr;
}

std::vector<std::shared_ptr<SimInstrument>> SimDriver::instruments() const {
    std::shared_lock<std::shared_mutex> g(bus_);
    std::vector<std::shared_ptr<SimInstrument>> out;
    for (const auto& i : busList_) {
        if (i->plugged()) out.push_back(i);
    }
    return out;
}

// Takes no lock itself: productString calls it under the shared bus lock and open under the
// exclusive one. Only plugged instruments are counted. With A plugged, B unplugged and C plugged,
// position 1 is C.
std::shared_ptr<SimInstrument> SimDriver::atPosition(std::uint32_t position) const {
    std::uint32_t n = 0;
    for (const auto& i : busList_) {
        if (!i->plugged()) continue;
        if (n++ == position) return i;
    }
    return nullptr;
}

int SimDriver::deviceCount(std::uint32_t* count) {
    if (!count) return kUsbInvalidParameter;
    if (enumerationFails_) return kUsbSystemError;
    std::shared_lock<std::shared_mutex> g(bus_);
    for (const auto& i : busList_) {
        // Plugged instruments are told they were enumerated, and restarting ones that they were
        // enumerated while restarting. Only plugged ones enter the count.
        if (i->plugged()) i->enumerated();
        if (i->restarting()) i->enumeratedWhileRestarting();
    }
    *count = static_cast<std::uint32_t>(std::count_if(busList_.begin(), busList_.end(),
                                                      [](const auto& i) { return i->plugged(); }));
    return kUsbOk;
}

int SimDriver::productString(std::uint32_t position, char* buffer, int option) {
    if (!buffer || option != kUsbSerialOption) return kUsbInvalidParameter;
    if (enumerationFails_) return kUsbSystemError;
    std::shared_lock<std::shared_mutex> g(bus_);
    std::shared_ptr<SimInstrument> i = atPosition(position);
    if (!i) return kUsbDeviceNotFound;
    // The serial is fixed for the life of the instrument, so no instrument lock.
    std::size_t n = std::min<std::size_t>(i->usbSerial().size(), kUsbProductStringSize - 1);
    std::memcpy(buffer, i->usbSerial().data(), n);
    buffer[n] = '\0';
    return kUsbOk;
}

int SimDriver::open(std::uint32_t position, UsbHandleId* handle) {
    if (!handle) return kUsbInvalidParameter;
    std::unique_lock<std::shared_mutex> g(bus_);
    purgeLocked();
    std::shared_ptr<SimInstrument> i = atPosition(position);
    if (!i) return kUsbDeviceNotFound;
    // Each instrument allows one open handle. A second open returns busy until close or a purge
    // drops the first handle.
    for (const auto& [id, h] : handles_) {
        if (h.instrument == i) return kUsbDeviceBusy;
    }
    UsbHandleId id = nextHandle_++;
    // Ids wrap past the maximum back to 1, so 0 is never handed out.
    if (nextHandle_ == 0) nextHandle_ = 1;
    handles_[id] = OpenHandle{i, i->session()};
    *handle = id;
    return kUsbOk;
}

int SimDriver::close(UsbHandleId handle) {
    std::shared_ptr<SimInstrument> i;
    std::uint64_t session = 0;
    {
        std::unique_lock<std::shared_mutex> g(bus_);
        auto it = handles_.find(handle);
        if (it == handles_.end()) return kUsbInvalidHandle;
        i = it->second.instrument;
        session = it->second.session;
        handles_.erase(it);
        purgeLocked();
    }
    // A closed handle leaves the instrument waiting for a fresh command.
    std::lock_guard<std::mutex> g(i->mutex_);
    // The stream is reset only while the instrument is still in the session the handle was opened
    // under, so a replug's new stream is left alone.
    if (i->session_ == session) i->resetStreamLocked();
    return kUsbOk;
}

bool SimDriver::lookup(UsbHandleId handle, OpenHandle* out) const {
    std::shared_lock<std::shared_mutex> g(bus_);
    auto it = handles_.find(handle);
    if (it == handles_.end()) return false;
    *out = it->second;
    return true;
}

int SimDriver::read(UsbHandleId handle, void* buffer, std::uint32_t count, std::uint32_t* bytesRead,
                    std::uint32_t timeoutMs) {
    if (bytesRead) *bytesRead = 0;
    if (!buffer && count > 0) return kUsbInvalidParameter;
    OpenHandle h;
    if (!lookup(handle, &h)) return kUsbInvalidHandle;
    // The transfer runs outside the bus lock, with the session recorded at open. Transfers to
    // different instruments proceed in parallel.
    return h.instrument->hostRead(h.session, static_cast<std::uint8_t*>(buffer), count, bytesRead,
                                  timeoutMs);
}

int SimDriver::write(UsbHandleId handle, const void* buffer, std::uint32_t count,
                     std::uint32_t* bytesWritten, std::uint32_t timeoutMs) {
    if (bytesWritten) *bytesWritten = 0;
    if (!buffer && count > 0) return kUsbInvalidParameter;
    OpenHandle h;
    if (!lookup(handle, &h)) return kUsbInvalidHandle;
    return h.instrument->hostWrite(h.session, static_cast<const std::uint8_t*>(buffer), count,
                                   bytesWritten, timeoutMs);
}

// These values are only stored and returned by getTimeouts; read and write use the timeout passed
// with each call.
int SimDriver::setTimeouts(std::uint32_t readMs, std::uint32_t writeMs) {
    readTimeoutMs_ = readMs;
    writeTimeoutMs_ = writeMs;
    return kUsbOk;
}

int SimDriver::getTimeouts(std::uint32_t* readMs, std::uint32_t* writeMs) {
    if (!readMs || !writeMs) return kUsbInvalidParameter;
    *readMs = readTimeoutMs_;
    *writeMs = writeTimeoutMs_;
    return kUsbOk;
}

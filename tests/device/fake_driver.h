// A scripted USB driver that records every call, for the transport and
// protocol tests.
#pragma once

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "device/usb_driver.h"

// Tests set the public fields before making calls. Every override appends to calls_, which is
// readable through the copy calls() takes under the lock.
class FakeDriver : public UsbDriver {
public:
    struct Call {
        std::string op;
        std::uint32_t count = 0;
        std::uint32_t timeoutMs = 0;
    };

    std::vector<std::string> serials;   // attached instruments
    // Reads and writes share one transfer counter. Only clearCalls resets it, so this number
    // counts from the last clearCalls.
    std::uint32_t pieceToFail = 0;      // 1-based read/write call that fails; 0: none
    std::uint32_t shortPiece = 0;       // 1-based read call that delivers one byte less
    std::deque<std::uint8_t> input;     // what reads deliver (zeros when it runs dry)
    std::vector<std::uint8_t> written;  // everything written

    std::vector<Call> calls() {
        std::lock_guard<std::mutex> g(m);
        return calls_;
    }
    int countOf(const std::string& op) {
        std::lock_guard<std::mutex> g(m);
        int n = 0;
        for (auto& c : calls_) n += c.op == op;
        return n;
    }
    // This resets the log and the transfer counter, but leaves input and written as they are.
    void clearCalls() {
        std::lock_guard<std::mutex> g(m);
        calls_.clear();
        transfers_ = 0;
    }

    // The enumeration and open/close calls are logged with a zero count and do not advance the
    // transfer counter.
    int deviceCount(std::uint32_t* count) override {
        record("count");
        *count = static_cast<std::uint32_t>(serials.size());
        return 0;
    }
    int productString(std::uint32_t position, char* buffer, int option) override {
        record("serial");
        if (position >= serials.size()) return kUsbDeviceNotFound;
        // strncpy does not terminate a source that fills the buffer, so the last byte is set
        // explicitly. The option argument is ignored.
        std::strncpy(buffer, serials[position].c_str(), kUsbProductStringSize - 1);
        buffer[kUsbProductStringSize - 1] = '\0';
        return 0;
    }
    int open(std::uint32_t position, UsbHandleId* handle) override {
        // Handles are 100 plus the position. There is no busy check, so the same position can be
        // opened twice.
        record("open");
        *handle = 100 + position;
        return 0;
    }
    int close(UsbHandleId) override {
        record("close");
        return 0;
    }
    int read(UsbHandleId, void* buffer, std::uint32_t count, std::uint32_t* n,
             std::uint32_t timeoutMs) override {
        std::lock_guard<std::mutex> g(m);
        calls_.push_back({"read", count, timeoutMs});
        ++transfers_;
        if (transfers_ == pieceToFail) {
            *n = 0;
            return kUsbReadError;
        }
        std::uint32_t give = transfers_ == shortPiece ? count - 1 : count;
        auto* p = static_cast<std::uint8_t*>(buffer);
        for (std::uint32_t i = 0; i < give; ++i) {
            // Once input runs dry the rest is filled with zeros, so a read here always delivers
            // the asked-for count, or count - 1 on shortPiece.
            p[i] = input.empty() ? 0 : input.front();
            if (!input.empty()) input.pop_front();
        }
        *n = give;
        return 0;
    }
    int write(UsbHandleId, const void* buffer, std::uint32_t count, std::uint32_t* n,
              std::uint32_t timeoutMs) override {
        std::lock_guard<std::mutex> g(m);
        calls_.push_back({"write", count, timeoutMs});
        ++transfers_;
        if (transfers_ == pieceToFail) {
            *n = 0;
            return kUsbWriteError;
        }
        auto* p = static_cast<const std::uint8_t*>(buffer);
        written.insert(written.end(), p, p + count);
        *n = count;
        return 0;
    }
    // The stored time-outs are only handed back by getTimeouts. read and write log the time-out
    // passed to them instead.
    int setTimeouts(std::uint32_t r, std::uint32_t w) override {
        std::lock_guard<std::mutex> g(m);
        calls_.push_back({"set", 0, 0});
        readMs = r;
        writeMs = w;
        return 0;
    }
    int getTimeouts(std::uint32_t* r, std::uint32_t* w) override {
        std::lock_guard<std::mutex> g(m);
        calls_.push_back({"get", 0, 0});
        *r = readMs;
        *w = writeMs;
        return 0;
    }

    std::uint32_t readMs = 5000;
    std::uint32_t writeMs = 5000;

private:
    void record(const char* op) {
        std::lock_guard<std::mutex> g(m);
        calls_.push_back({op, 0, 0});
    }
    std::mutex m;  // guards calls_, transfers_ and the time-outs
    std::vector<Call> calls_;
    std::uint32_t transfers_ = 0;
};

// Installs a driver for the length of a test.
class DriverScope {
public:
    explicit DriverScope(UsbDriver* d);
    ~DriverScope();
    DriverScope(const DriverScope&) = delete;
    DriverScope& operator=(const DriverScope&) = delete;

private:
    UsbDriver* previous_;
};

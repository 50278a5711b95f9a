// A simulated instrument at the wire level: it parses the command messages
// written to it, runs the command, answers with the data phase and the
// 16-byte reply, logs its recent transactions and can be told to misbehave.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class SimDriver;

// Time of the simulated world in microseconds; only tests move it.
class SimClock {
public:
    std::int64_t nowUs() const { return now_.load(); }
    void advanceUs(std::int64_t us) { now_ += us; }
    void setUs(std::int64_t us) { now_ = us; }

private:
    std::atomic<std::int64_t> now_{0};
};

// What an instrument is: its identity and protocol. The command set adds to it.
struct SimProfile {
    std::string usbSerial = "SIM0001";  // the driver's serial text
    std::uint16_t modelCode = 162;
    std::uint16_t protocolVersion = 0x107;
    std::uint32_t probeAnswer = 1;  // word at 4 of the probe's answer (0: "not me")
};

// Injectable misbehaviour. Several faults can be active at once.
enum class SimFaultKind {
    NoReply,             // the command runs, but no reply is sent
    WrongMagic,          // the reply's magic is not 0x55443311
    StaleId,             // the reply carries the id of the command before
    BadStatus,           // the reply's status is value (0x8000 is replaced by it)
    PartialData,         // only value bytes of a data phase to the host are sent, then nothing
    WriteFailsAtPiece,   // the value-th write call (1-based, counted from arming) fails
    ReadFailsAtPiece,    // the value-th read call fails
    NothingToRead,       // every read times out at once, whatever is pending
    UnplugAfterCommand,  // the instrument vanishes once the command message arrived
    UnplugAfterData,     // ... once the data phase is done, before the reply
    UnplugAfterReply,    // ... once the reply is queued
};

struct SimFault {
    SimFaultKind kind;
    std::uint32_t value = 0;
    int count = -1;          // transactions (or pieces) it still applies to; -1 until cleared
    int code = -1;           // only for this command code; -1 for every command (piece faults
                             // and NothingToRead ignore it)
    std::uint32_t seen = 0;  // calls counted so far by a piece fault
};

enum class SimDataDirection { None, ToHost, ToInstrument };

// One transaction as the instrument saw it.
struct SimTransaction {
    enum class Outcome {
        Done,        // reply queued
        NoReply,     // ran, reply withheld by a fault
        BadMagic,    // the bytes were not a command message: discarded
        BadLength,   // impossible lengths in the header: discarded
        Unplugged,   // the instrument vanished during it
        Incomplete,  // the host stopped before the message or data phase was complete
    };
    std::uint16_t code = 0;
    std::uint32_t id = 0;
    std::vector<std::uint32_t> params;  // P1, P2 ... as far as the parameter length reaches
    std::uint32_t paramLength = 0;
    std::uint32_t totalLength = 0;
    std::uint32_t dataLength = 0;
    SimDataDirection direction = SimDataDirection::None;
    std::uint16_t status = 0;  // status sent in the reply
    Outcome outcome = Outcome::Incomplete;
    std::vector<std::uint8_t> commandBytes;  // the message as written
    std::vector<std::uint8_t> dataBytes;     // the data phase, either direction
    std::vector<std::uint8_t> replyBytes;    // the reply as queued
};

// One driver call on the instrument (a transport piece).
struct SimPiece {
    bool write = false;
    std::uint32_t requested = 0;
    std::uint32_t transferred = 0;
    int status = 0;
    std::uint32_t timeoutMs = 0;
};

// A decoded command, as a handler gets it.
struct SimCommand {
    std::uint16_t code = 0;
    std::uint32_t id = 0;
    std::uint32_t dataLength = 0;
    std::uint32_t paramLength = 0;
    std::vector<std::uint32_t> params;
    std::uint32_t param(int n) const {  // 1-based; 0 when not sent
        return n >= 1 && static_cast<std::size_t>(n) <= params.size() ? params[n - 1] : 0;
    }
};

class SimInstrument;

// A command of the instrument's command set. For ToHost the data vector
// holds dataLength zero bytes for the handler to fill; for ToInstrument it
// holds what the host sent. The result is the reply's status.
struct SimHandler {
    SimDataDirection direction = SimDataDirection::None;
    std::function<std::uint16_t(SimInstrument&, const SimCommand&, std::vector<std::uint8_t>&)> run;
    // For data sent to the instrument in pieces that each get their own
    // reply (image transfers): the piece size; the final reply follows the
    // reply of the last piece. 0: one reply at the end only.
    std::uint32_t replyEvery = 0;
    // Optional, with replyEvery: the status of the reply to piece k (0-based;
    // 0x8000 when not set). A piece answered with another status ends the
    // transaction, as the host then stops sending.
    std::function<std::uint16_t(SimInstrument&, const SimCommand&, std::uint32_t piece)>
        pieceStatus{};
    // Optional: the data direction decided by the instrument's state when the
    // command arrives (in place of direction).
    std::function<SimDataDirection(SimInstrument&, const SimCommand&)> directionOf{};
};

constexpr std::uint16_t kSimStatusUnknownCommand = 0x8001;

class SimInstrument {
public:
    explicit SimInstrument(SimProfile profile);
    virtual ~SimInstrument() = default;
    SimInstrument(const SimInstrument&) = delete;
    SimInstrument& operator=(const SimInstrument&) = delete;

    // Fixed for the life of the instrument (later profile changes keep it).
    const std::string& usbSerial() const { return usbSerial_; }
    // Profile access for handlers (they run under the instrument's lock).
    SimProfile& profile() { return profile_; }
    // Changes the profile from outside a handler, under the instrument's lock.
    void configure(const std::function<void(SimProfile&)>& change);
    // The world's clock, when the instrument sits on a bus.
    SimClock* clock() const { return clock_; }

    // Adds or replaces a command (not from inside a handler: the
    // instrument's lock is not re-entrant). A command whose data direction
    // follows the instrument's state uses SimHandler::directionOf.
    void setHandler(std::uint16_t code, SimHandler handler);

    void addFault(SimFault fault);
    void clearFaults();

    // Copies of the logs, oldest first; clearLog empties both. The logs are
    // rings: they keep the newest kSimLogTransactions transactions and
    // kSimLogPieces pieces, so a long run does not grow without end.
    static constexpr std::size_t kSimLogTransactions = 16384;
    static constexpr std::size_t kSimLogPieces = 65536;
    std::vector<SimTransaction> transactions() const;
    std::vector<SimPiece> pieces() const;
    void clearLog();
    // Logging on (the default) or off; the program's simulated instruments
    // and the benchmarks switch it off.
    void setLogging(bool on);

    bool plugged() const { return plugged_.load(); }
    // Restarts the instrument, as it does after a firmware update: it leaves
    // the bus (every open handle dies) and comes back by itself after the bus
    // was enumerated kRestartEnumerations times without it, to be opened
    // afresh. Nothing when it is not plugged in.
    void restart() { restart(kRestartEnumerations); }
    // The same, back only after `enumerations` enumerations without it (a
    // test holds it off the bus until the program has seen it gone).
    void restart(int enumerations);
    // A restarting instrument comes back after `enumerations` more
    // enumerations (at least one).
    void returnAfter(int enumerations);
    // Off the bus for a restart; it comes back by itself.
    bool restarting() const { return restarting_.load(); }
    // The host's next hot-plug pass finds a restarting instrument gone, a
    // later one finds it back.
    static constexpr int kRestartEnumerations = 3;

    // Driver side (SimDriver): the byte stream of one open session.
    int hostWrite(std::uint64_t session, const std::uint8_t* data, std::uint32_t count,
                  std::uint32_t* written, std::uint32_t timeoutMs);
    int hostRead(std::uint64_t session, std::uint8_t* data, std::uint32_t count,
                 std::uint32_t* read, std::uint32_t timeoutMs);
    std::uint64_t session() const { return session_.load(); }

protected:
    // The bus was enumerated with the instrument plugged in (the bus lock
    // held, the instrument's not): what it does by itself over time happens
    // here. Nothing by default.
    virtual void enumerated() {}
    // Runs one decoded command; the default looks the code up among the
    // handlers. Called under the instrument's lock.
    virtual std::uint16_t execute(const SimCommand& command, const SimHandler& handler,
                                  std::vector<std::uint8_t>& data);

private:
    friend class SimDriver;
    enum class State { Header, DataFromHost };

    // All under mutex_.
    void consumeInput();
    void startTransaction();
    void finishCommand();
    void queueReply();
    // A reply to the current command with the faults that apply to it;
    // false when a fault withholds it.
    bool makeReply(std::uint16_t status, std::uint8_t* reply);
    void unplugLocked();
    void resetStreamLocked();
    bool takeFault(SimFaultKind kind, int code, SimFault* out);  // code -1: any fault of the kind
    bool takePieceFault(SimFaultKind kind);
    void logTransaction();
    void logPiece(const SimPiece& piece);

    // Bus side: attached to / removed from a bus.
    void attach(SimClock* clock);
    void detach();
    // Bus side: the bus was enumerated while the instrument restarts; it is
    // back on the bus when its restart has taken its time.
    void enumeratedWhileRestarting();

    const std::string usbSerial_;
    mutable std::mutex mutex_;  // guards everything below except the atomics
    SimProfile profile_;
    std::map<std::uint16_t, SimHandler> handlers_;
    std::vector<SimFault> faults_;
    std::deque<SimTransaction> log_;
    std::deque<SimPiece> pieceLog_;
    bool logging_ = true;
    State state_ = State::Header;
    std::vector<std::uint8_t> input_;  // bytes written and not yet consumed
    std::deque<std::uint8_t> output_;  // bytes waiting for the host to read
    SimTransaction current_;           // the transaction in progress
    SimHandler currentHandler_;
    SimCommand currentCommand_;
    std::uint32_t previousId_ = 0xFFFFFFFF;
    bool unplugWhenDrained_ = false;   // vanish once the host has read what is queued
    int restartEnumerationsLeft_ = 0;  // while restarting
    SimClock* clock_ = nullptr;

    std::atomic<bool> plugged_{false};
    std::atomic<bool> restarting_{false};
    std::atomic<std::uint64_t> session_{0};  // changes on every attach and detach
};

/*
 * Simulates the instrument end of a USB byte stream. hostWrite appends bytes to input_ and calls
 * consumeInput, which parses each command header, gathers any data the host sends, runs the
 * handler for the code and queues the data phase and 16-byte reply in output_ for hostRead to
 * drain. Everything but the atomics is guarded by mutex_. Faults in faults_ are used up per
 * transaction (takeFault) or per driver call (takePieceFault) to bend replies, cut data or unplug.
 * attach, detach, restart and enumeratedWhileRestarting bump session_, so a handle opened in an
 * earlier session gets kUsbDeviceNotFound.
 */
#include "sim/sim_instrument.h"

#include <algorithm>
#include <cstring>

#include "device/protocol.h"
#include "device/wire.h"

namespace {

// Longest data phase the instrument accepts (a firmware image fits easily).
constexpr std::uint32_t kMaxDataPhase = 16u << 20;

// Puts value as the 32-bit word at offset 4 only when the host asked for at least 8 bytes; a
// shorter data phase stays zeroed, yet the status is still OK.
std::uint16_t answerWord(std::vector<std::uint8_t>& data, std::uint32_t value) {
    if (data.size() >= 8) putU32(data.data() + 4, value);
    return kReplyStatusOk;
}

}  // namespace

// usbSerial_ is declared before profile_, so it is initialised from profile.usbSerial before
// profile is moved into profile_.
SimInstrument::SimInstrument(SimProfile profile)
    : usbSerial_(profile.usbSerial), profile_(std::move(profile)) {
    // The two commands every instrument answers before its level is known.
    handlers_[kCodeProbe] = {SimDataDirection::ToHost,
                             [](SimInstrument& s, const SimCommand&, std::vector<std::uint8_t>& d) {
                                 // The lambda reads the profile each time it runs, so a later
                                 // configure change shows in the next probe answer.
                                 return answerWord(d, s.profile_.probeAnswer);
                             }};
    handlers_[kCodeProtocolVersion] = {
        SimDataDirection::ToHost,
        [](SimInstrument& s, const SimCommand&, std::vector<std::uint8_t>& d) {
            return answerWord(d, s.profile_.protocolVersion);
        }};
}

void SimInstrument::setHandler(std::uint16_t code, SimHandler handler) {
    std::lock_guard<std::mutex> g(mutex_);
    handlers_[code] = std::move(handler);
}

// The change runs under the instrument's lock, so it must not call back into any method of this
// instrument that locks it.
void SimInstrument::configure(const std::function<void(SimProfile&)>& change) {
    std::lock_guard<std::mutex> g(mutex_);
    change(profile_);
}

void SimInstrument::addFault(SimFault fault) {
    std::lock_guard<std::mutex> g(mutex_);
    // A piece fault counts driver calls from the moment it is added: with value 3, the third
    // matching call after addFault fails.
    fault.seen = 0;
    faults_.push_back(fault);
}

void SimInstrument::clearFaults() {
    std::lock_guard<std::mutex> g(mutex_);
    faults_.clear();
    // Also cancels an unplug still pending from an UnplugAfterData or UnplugAfterReply fault.
    unplugWhenDrained_ = false;
}

std::vector<SimTransaction> SimInstrument::transactions() const {
    std::lock_guard<std::mutex> g(mutex_);
    return {log_.begin(), log_.end()};
}

std::vector<SimPiece> SimInstrument::pieces() const {
    std::lock_guard<std::mutex> g(mutex_);
    return {pieceLog_.begin(), pieceLog_.end()};
}

void SimInstrument::clearLog() {
    std::lock_guard<std::mutex> g(mutex_);
    log_.clear();
    pieceLog_.clear();
}

void SimInstrument::setLogging(bool on) {
    std::lock_guard<std::mutex> g(mutex_);
    logging_ = on;
}

// Takes the first fault of the kind whose code matches; a code of -1 on either side matches
// anything. A positive count is decremented and the fault removed at zero, so count 2 fires twice;
// a count of zero or below never runs out.
bool SimInstrument::takeFault(SimFaultKind kind, int code, SimFault* out) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->kind != kind || (code >= 0 && it->code >= 0 && it->code != code)) continue;
        if (out) *out = *it;
        // The function returns right after the erase, so the invalidated iterator is never used
        // again.
        if (it->count > 0 && --it->count == 0) faults_.erase(it);
        return true;
    }
    return false;
}

// Every fault of the kind counts the call until one reaches its value; the call then returns, so
// faults further down the list do not count it. Since seen is incremented before the comparison,
// value counts from 1.
bool SimInstrument::takePieceFault(SimFaultKind kind) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->kind != kind) continue;
        if (++it->seen == it->value) {
            faults_.erase(it);  // a piece fault strikes once
            return true;
        }
    }
    return false;
}

void SimInstrument::logTransaction() {
    if (logging_) {
        if (log_.size() >= kSimLogTransactions) log_.pop_front();
        log_.push_back(std::move(current_));
    }
    // current_ is reset even with logging off, so the next transaction never inherits fields from
    // this one.
    current_ = SimTransaction{};
}

void SimInstrument::logPiece(const SimPiece& piece) {
    if (!logging_) return;
    if (pieceLog_.size() >= kSimLogPieces) pieceLog_.pop_front();
    pieceLog_.push_back(piece);
}

// The new session number is in place before plugged_ turns true, so no caller sees the instrument
// plugged under the old session.
void SimInstrument::attach(SimClock* clock) {
    std::lock_guard<std::mutex> g(mutex_);
    clock_ = clock;
    resetStreamLocked();
    ++session_;
    plugged_ = true;
}

void SimInstrument::detach() {
    std::lock_guard<std::mutex> g(mutex_);
    // Cleared even when the instrument is unplugged, so a restarting instrument is simply dropped
    // and never comes back.
    restarting_ = false;
    if (plugged_) unplugLocked();
}

void SimInstrument::restart(int enumerations) {
    std::lock_guard<std::mutex> g(mutex_);
    if (!plugged_) return;
    // The bus purges what is neither plugged in nor restarting, reading both
    // without this lock: restarting first, so that it never sees neither.
    restartEnumerationsLeft_ = std::max(1, enumerations);
    restarting_ = true;
    unplugLocked();
}

void SimInstrument::returnAfter(int enumerations) {
    std::lock_guard<std::mutex> g(mutex_);
    // Has no effect unless a restart is under way.
    if (restarting_) restartEnumerationsLeft_ = std::max(1, enumerations);
}

void SimInstrument::enumeratedWhileRestarting() {
    std::lock_guard<std::mutex> g(mutex_);
    // Each enumeration counts down one: after restart(3) the first two calls return here and the
    // third brings the instrument back with a fresh session.
    if (!restarting_ || --restartEnumerationsLeft_ > 0) return;
    resetStreamLocked();
    ++session_;
    // Plugged in before the restart ends, for the same reason.
    plugged_ = true;
    restarting_ = false;
}

void SimInstrument::unplugLocked() {
    // Any open handle dies because hostWrite and hostRead compare its session with session_, which
    // changes here.
    plugged_ = false;
    ++session_;
    resetStreamLocked();
}

void SimInstrument::resetStreamLocked() {
    // Only a transaction caught in its host data phase is logged as Incomplete; a partial header
    // in input_ is dropped without a log entry.
    if (state_ == State::DataFromHost) {
        current_.outcome = SimTransaction::Outcome::Incomplete;
        logTransaction();
    }
    state_ = State::Header;
    input_.clear();
    output_.clear();
    unplugWhenDrained_ = false;
}

std::uint16_t SimInstrument::execute(const SimCommand& command, const SimHandler& handler,
                                     std::vector<std::uint8_t>& data) {
    // A code with no handler still gets a reply, with the unknown-command status; its SimHandler{}
    // has no data direction.
    return handler.run ? handler.run(*this, command, data) : kSimStatusUnknownCommand;
}

// Runs until the input is used up, the instrument unplugs or a message is still incomplete. In
// Header state it checks and starts one command; in DataFromHost it moves host data into
// current_.dataBytes, cut at piece boundaries when the handler replies per piece.
void SimInstrument::consumeInput() {
    while (plugged_) {
        if (state_ == State::Header) {
            if (input_.size() < static_cast<std::size_t>(kCommandHeaderSize)) return;
            const std::uint8_t* h = input_.data();
            // Everything held is dropped, including any valid command that followed in the same
            // buffer.
            if (getU32(h + kMsgMagic) != kCommandMagic) {
                // Not a command: the instrument drops what it holds and waits for the next.
                current_ = SimTransaction{};
                current_.outcome = SimTransaction::Outcome::BadMagic;
                current_.commandBytes = input_;
                input_.clear();
                logTransaction();
                return;
            }
            std::uint32_t total = getU32(h + kMsgTotalLength);
            std::uint32_t paramLength = getU32(h + kMsgParamLength);
            std::uint32_t dataLength = getU32(h + kMsgDataLength);
            // The lengths are checked before the whole message has arrived, so a header with
            // impossible lengths is discarded without waiting for more bytes.
            if (paramLength < kParamLengthCodeOnly || paramLength > kCommandParamCapacity ||
                total != kCommandHeaderSize + paramLength || dataLength > kMaxDataPhase) {
                current_ = SimTransaction{};
                current_.outcome = SimTransaction::Outcome::BadLength;
                current_.commandBytes = input_;
                current_.totalLength = total;
                current_.paramLength = paramLength;
                current_.dataLength = dataLength;
                input_.clear();
                logTransaction();
                return;
            }
            // The header is sound; wait for the rest of the parameters.
            if (input_.size() < total) return;
            startTransaction();
            // An UnplugAfterCommand fault in startTransaction leaves the instrument unplugged;
            // nothing more is parsed.
            if (!plugged_) return;
            // Still Header means no data comes from the host (none, or a phase to the host), so
            // the command runs now.
            if (state_ == State::Header) finishCommand();
            continue;
        }
        // State::DataFromHost
        std::size_t need = current_.dataLength - current_.dataBytes.size();
        const std::uint32_t every = currentHandler_.replyEvery;
        // E.g. every 1024, dataLength 2500, 1500 bytes held: 1024 - 476 = 548, so this round stops
        // at byte 2048. A short last piece gets its reply when the data ends.
        if (every > 0)
            need = std::min<std::size_t>(need, every - current_.dataBytes.size() % every);
        std::size_t take = std::min(need, input_.size());
        current_.dataBytes.insert(current_.dataBytes.end(), input_.begin(),
                                  input_.begin() + static_cast<std::ptrdiff_t>(take));
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(take));
        if (take == need && every > 0) {
            // One piece complete: its own reply.
            std::uint8_t reply[kReplySize];
            std::uint16_t status = kReplyStatusOk;
            if (currentHandler_.pieceStatus) {
                // Index of the piece just completed: with 2048 bytes held, (2047) / 1024 = 1, the
                // second piece.
                const auto piece =
                    static_cast<std::uint32_t>((current_.dataBytes.size() - 1) / every);
                status = currentHandler_.pieceStatus(*this, currentCommand_, piece);
            }
            // A withheld piece reply ends the transaction; later host bytes are then parsed as a
            // new header.
            if (!makeReply(status, reply)) {
                current_.outcome = SimTransaction::Outcome::NoReply;
                state_ = State::Header;
                logTransaction();
                continue;
            }
            output_.insert(output_.end(), reply, reply + kReplySize);
            if (status != kReplyStatusOk) {
                // A piece the instrument refused ends the transaction.
                current_.outcome = SimTransaction::Outcome::Done;
                current_.replyBytes.assign(reply, reply + kReplySize);
                state_ = State::Header;
                logTransaction();
                continue;
            }
        }
        if (current_.dataBytes.size() < current_.dataLength) {
            // Stopping at a piece boundary may leave input to go on with; otherwise the input is
            // used up and the next write brings more.
            if (take == need) continue;
            return;
        }
        state_ = State::Header;
        // The data phase is complete: the handler runs with everything the host sent.
        finishCommand();
    }
}

// Copies the header fields into current_ and currentCommand_, removes the message from input_,
// picks the handler and decides the data direction. Only a phase to the instrument moves the state
// to DataFromHost.
void SimInstrument::startTransaction() {
    const std::uint8_t* h = input_.data();
    current_ = SimTransaction{};
    current_.id = getU32(h + kMsgId);
    current_.dataLength = getU32(h + kMsgDataLength);
    current_.totalLength = getU32(h + kMsgTotalLength);
    current_.paramLength = getU32(h + kMsgParamLength);
    current_.code = getU16(h + kMsgCode);
    // Parameters are read as whole 32-bit words up to the total length; a trailing part word
    // shorter than 4 bytes is not read.
    for (std::uint32_t off = kMsgParam1; off + 4 <= current_.totalLength; off += 4) {
        current_.params.push_back(getU32(h + off));
    }
    current_.commandBytes.assign(input_.begin(), input_.begin() + current_.totalLength);
    input_.erase(input_.begin(), input_.begin() + current_.totalLength);

    currentCommand_ = SimCommand{};
    currentCommand_.code = current_.code;
    currentCommand_.id = current_.id;
    currentCommand_.dataLength = current_.dataLength;
    currentCommand_.paramLength = current_.paramLength;
    currentCommand_.params = current_.params;

    auto it = handlers_.find(current_.code);
    // A copy, so the whole transaction, data phase included, keeps the handler it started with
    // even if setHandler replaces it between writes.
    currentHandler_ = it != handlers_.end() ? it->second : SimHandler{};
    const SimDataDirection direction = currentHandler_.directionOf
                                           ? currentHandler_.directionOf(*this, currentCommand_)
                                           : currentHandler_.direction;
    // A zero data length means no data phase, whatever the handler declares.
    current_.direction = current_.dataLength == 0 ? SimDataDirection::None : direction;

    if (takeFault(SimFaultKind::UnplugAfterCommand, current_.code, nullptr)) {
        current_.outcome = SimTransaction::Outcome::Unplugged;
        logTransaction();
        unplugLocked();
        return;
    }
    if (current_.direction == SimDataDirection::ToInstrument) state_ = State::DataFromHost;
}

void SimInstrument::finishCommand() {
    std::vector<std::uint8_t> data;
    if (current_.direction == SimDataDirection::ToHost) {
        // The handler gets dataLength zero bytes to fill; what it leaves unset goes out as zeros.
        data.assign(current_.dataLength, 0);
    } else if (current_.direction == SimDataDirection::ToInstrument) {
        data = current_.dataBytes;
    }
    current_.status = execute(currentCommand_, currentHandler_, data);
    if (current_.direction == SimDataDirection::ToHost) {
        SimFault partial;
        std::size_t send = data.size();
        bool cut = takeFault(SimFaultKind::PartialData, current_.code, &partial);
        // E.g. a fault value of 100 on a 512-byte phase sends 100 bytes and then neither the rest
        // nor a reply.
        if (cut) send = std::min<std::size_t>(send, partial.value);
        output_.insert(output_.end(), data.begin(),
                       data.begin() + static_cast<std::ptrdiff_t>(send));
        // The log keeps only the bytes actually sent.
        current_.dataBytes.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(send));
        if (cut) {
            // The instrument stalls part-way through the data phase.
            current_.outcome = SimTransaction::Outcome::NoReply;
            logTransaction();
            return;
        }
    }
    // Applies to every direction, also to commands without a data phase.
    if (takeFault(SimFaultKind::UnplugAfterData, current_.code, nullptr)) {
        current_.outcome = SimTransaction::Outcome::Unplugged;
        logTransaction();
        // Data on its way to the host is read first; the reply never comes.
        if (!output_.empty()) {
            // Unplugging now would discard the queued data phase; hostRead unplugs once output_ is
            // empty.
            unplugWhenDrained_ = true;
        } else {
            unplugLocked();
        }
        return;
    }
    queueReply();
}

// Builds the 16-byte reply with zeros in every unused byte, then applies the reply faults in
// order; each matching fault is used up, even when a later NoReply fault withholds the reply.
bool SimInstrument::makeReply(std::uint16_t status, std::uint8_t* reply) {
    std::memset(reply, 0, kReplySize);
    std::uint32_t magic = kReplyMagic;
    std::uint32_t id = current_.id;
    SimFault f;
    if (takeFault(SimFaultKind::WrongMagic, current_.code, &f)) {
        // A fault value of 0 or the right magic would not be wrong, so the command magic is sent
        // in its place.
        magic = f.value != 0 && f.value != kReplyMagic ? f.value : kCommandMagic;
    }
    if (takeFault(SimFaultKind::StaleId, current_.code, nullptr)) {
        // The id before is used when it lies within 0x7FFF and differs; otherwise id + 1 masked,
        // so the first command (previousId_ still 0xFFFFFFFF) with id 5 is answered with 6.
        id = previousId_ <= 0x7FFF && previousId_ != id ? previousId_ : ((id + 1) & 0x7FFF);
    }
    if (takeFault(SimFaultKind::BadStatus, current_.code, &f)) {
        status = static_cast<std::uint16_t>(f.value);
    }
    putU32(reply + kReplyMagicOffset, magic);
    putU32(reply + kReplyIdOffset, id);
    putU16(reply + kReplyStatusOffset, status);
    // The log records the status actually sent, not the handler's.
    current_.status = status;
    return !takeFault(SimFaultKind::NoReply, current_.code, nullptr);
}

void SimInstrument::queueReply() {
    std::uint8_t reply[kReplySize];
    bool send = makeReply(current_.status, reply);
    // Updated even when the reply is withheld, so a later StaleId fault refers to this command.
    previousId_ = current_.id;
    if (!send) {
        current_.outcome = SimTransaction::Outcome::NoReply;
        logTransaction();
        return;
    }
    output_.insert(output_.end(), reply, reply + kReplySize);
    current_.replyBytes.assign(reply, reply + kReplySize);
    current_.outcome = SimTransaction::Outcome::Done;
    if (takeFault(SimFaultKind::UnplugAfterReply, current_.code, nullptr)) {
        // The reply stays queued; the instrument vanishes once the host has read it.
        unplugWhenDrained_ = true;
    }
    logTransaction();
}

// All count bytes are accepted in one call and parsed at once; the timeout is only logged, since
// nothing here waits.
int SimInstrument::hostWrite(std::uint64_t session, const std::uint8_t* data, std::uint32_t count,
                             std::uint32_t* written, std::uint32_t timeoutMs) {
    std::lock_guard<std::mutex> g(mutex_);
    int status = kUsbOk;
    std::uint32_t n = 0;
    if (!plugged_ || session != session_) {
        status = kUsbDeviceNotFound;
    } else if (takePieceFault(SimFaultKind::WriteFailsAtPiece)) {
        status = kUsbWriteError;
    } else {
        input_.insert(input_.end(), data, data + count);
        n = count;
        consumeInput();
    }
    if (written) *written = n;
    // The piece is logged with the requested count whatever happened to it.
    logPiece({true, count, n, status, timeoutMs});
    return status;
}

int SimInstrument::hostRead(std::uint64_t session, std::uint8_t* data, std::uint32_t count,
                            std::uint32_t* read, std::uint32_t timeoutMs) {
    std::lock_guard<std::mutex> g(mutex_);
    int status = kUsbOk;
    std::uint32_t n = 0;
    if (!plugged_ || session != session_) {
        status = kUsbDeviceNotFound;
    } else if (takePieceFault(SimFaultKind::ReadFailsAtPiece)) {
        status = kUsbReadError;
    } else if (takeFault(SimFaultKind::NothingToRead, -1, nullptr)) {
        status = kUsbTimeout;  // at once: nothing here ever waits for real time
    } else {
        n = static_cast<std::uint32_t>(std::min<std::size_t>(count, output_.size()));
        std::copy(output_.begin(), output_.begin() + n, data);
        output_.erase(output_.begin(), output_.begin() + n);
        // A short read hands over what was queued and reports a timeout, as a real read that ran
        // out of time would.
        if (n < count) status = kUsbTimeout;
        // The unplug asked for by an UnplugAfterData or UnplugAfterReply fault happens once the
        // last queued byte has been read.
        if (unplugWhenDrained_ && output_.empty()) unplugLocked();
    }
    if (read) *read = n;
    logPiece({false, count, n, status, timeoutMs});
    return status;
}

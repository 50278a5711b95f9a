/*
 * Builds and runs device command transactions. A command is picked by table row and protocol
 * level, or by fixed code. runCommand resolves the row through DevCommandCode and hands the code
 * to runCode. runCode checks the parameter words, builds the header with DevBuildHeader and
 * setParamWord, and calls sendCommand. sendCommand writes the message, runs the optional data
 * phase, reads the 16-byte reply and passes it to checkReply. Failures are recorded through the
 * CommandLink's error fields by fail.
 */
#include "device/protocol.h"

#include <atomic>
#include <cstring>
#include <random>

#include "device/wire.h"

namespace {

// Each row: its code and the lowest level that supports it (-1: none).
// Support, once present, continues to the highest level.
struct RowEntry {
    std::uint16_t code;
    int fromLevel;
};

// Each row's index is its CommandRow value. Rows 59 and 60 are unsupported at every level. For
// example, DevCommandCode(0, 8) is kCodeUnsupported while DevCommandCode(1, 8) is 0x0010.
constexpr RowEntry kCommandTable[kCommandRows] = {
    {0x0002, 0},  {0x0003, 0}, {0x0004, 0}, {0x0005, 0}, {0x0006, 0},   // 0-4
    {0x0007, 0},  {0x0008, 0}, {0x0009, 0}, {0x0010, 1}, {0x0011, 1},   // 5-9
    {0x1001, 0},  {0x1002, 0}, {0x1003, 0}, {0x1004, 0}, {0x1005, 1},   // 10-14
    {0x2001, 0},  {0x2002, 0}, {0x2003, 0}, {0x2004, 0}, {0x2010, 0},   // 15-19
    {0x2011, 0},  {0x2012, 0}, {0x3001, 0}, {0x3002, 0}, {0x3003, 0},   // 20-24
    {0x3004, 0},  {0x3005, 0}, {0x3006, 0}, {0x3007, 0}, {0x3008, 0},   // 25-29
    {0x3010, 0},  {0x3011, 0}, {0x3012, 0}, {0x3013, 0}, {0x4000, 0},   // 30-34
    {0x4001, 0},  {0x4002, 0}, {0x4003, 0}, {0x4010, 0}, {0x4011, 0},   // 35-39
    {0x4012, 0},  {0x4013, 0}, {0x4014, 0}, {0x5000, 2}, {0x3009, 2},   // 40-44
    {0x5001, 3},  {0x5002, 3}, {0x5003, 3}, {0x5004, 3}, {0x5005, 3},   // 45-49
    {0x5006, 3},  {0x1007, 3}, {0x1006, 3}, {0x6000, 4}, {0x6001, 4},   // 50-54
    {0x1008, 4},  {0x5010, 4}, {0x0013, 4}, {0x0014, 4}, {0xFFFF, -1},  // 55-59
    {0xFFFF, -1}, {0x0017, 6}, {0x0018, 6}, {0x0019, 6}, {0x0020, 6},   // 60-64
    {0x0021, 6},  {0x0022, 6}, {0x0023, 6}, {0x0024, 6}, {0x0025, 6},   // 65-69
    {0x9000, 6},  {0x9001, 6}, {0x6010, 6}, {0x6011, 6}, {0x9002, 6},   // 70-74
    {0x9003, 6},  {0x9004, 6}, {0x4015, 6}, {0x4016, 6}, {0x4017, 6},   // 75-79
    {0x5007, 6},  {0x1008, 6}, {0x6020, 6}, {0x6021, 6}, {0x5011, 3},   // 80-84
    {0x9005, 6},  {0x9006, 6}, {0x9007, 6}, {0x9100, 6},                // 85-88
};

// Either error pointer may be null and is then skipped. The failed code is read back from the
// built message's code field at offset 24.
void fail(const CommandLink& link, const std::uint8_t* message, std::uint32_t error) {
    if (link.lastError) *link.lastError = error;
    if (link.failedCommand) *link.failedCommand = getU16(message + kMsgCode);
}

}  // namespace

// Versions 0x101..0x106 map to levels 0..5; for example, 0x104 gives 3. Any other version,
// including 0x100 and 0, is treated as the highest level, 6.
int DevProtocolLevel(std::uint16_t version) {
    if (version >= 0x101 && version <= 0x106) return version - 0x101;
    return 6;
}

// A row or level outside the table yields kCodeUnsupported rather than an out-of-range read.
std::uint16_t DevCommandCode(int level, int row) {
    if (row < 0 || row >= kCommandRows || level < 0 || level >= kProtocolLevels) {
        return kCodeUnsupported;
    }
    const RowEntry& e = kCommandTable[row];
    if (e.fromLevel < 0 || level < e.fromLevel) return kCodeUnsupported;
    return e.code;
}

int commandFromLevel(int row) {
    if (row < 0 || row >= kCommandRows) return -1;
    return kCommandTable[row].fromLevel;
}

std::uint32_t newTransactionId() {
    // The last id handed out by any thread: consecutive commands never share
    // one, so a stale reply is always told apart.
    static std::atomic<std::uint32_t> previous{0xFFFFFFFF};
    // Each thread seeds its own generator once from random_device, so threads do not share
    // generator state.
    thread_local std::minstd_rand generator{std::random_device{}()};
    std::uint32_t id;
    do {
        // The mask keeps ids in 0..32767. The starting value of previous lies outside that range,
        // so the first call never loops.
        id = static_cast<std::uint32_t>(generator()) & 0x7FFF;
    } while (id == previous.load(std::memory_order_relaxed));
    previous.store(id, std::memory_order_relaxed);
    return id;
}

// The area is cleared before the length check, so a rejected build leaves zeros. Offset 12 stays
// zero. The parameter block starts with the 2-byte code, which is why its length is at least 2.
// With two words the parameter length is 12 and the total is 36.
bool DevBuildHeader(std::uint8_t* area, std::uint16_t code, std::uint32_t paramLength,
                    std::uint32_t dataLength) {
    std::memset(area, 0, kCommandAreaSize);
    if (paramLength < kParamLengthCodeOnly || paramLength > kCommandParamCapacity) return false;
    putU32(area + kMsgMagic, kCommandMagic);
    putU32(area + kMsgId, newTransactionId());
    putU32(area + kMsgDataLength, dataLength);
    putU32(area + kMsgTotalLength, kCommandHeaderSize + paramLength);
    putU32(area + kMsgParamLength, paramLength);
    putU16(area + kMsgCode, code);
    return true;
}

// Word n ends at 28 + 4n, so n runs from 1 to 15; any other n is silently ignored.
void setParamWord(std::uint8_t* area, int n, std::uint32_t value) {
    if (n < 1 || kMsgParam1 + 4 * n > kCommandAreaSize) return;
    putU32(area + kMsgParam1 + 4 * (n - 1), value);
}

// The checks run in order magic, id, status, and the first one that fails decides the error code.
// A wrong status does not mark the handle, since the reply did belong to this command.
bool checkReply(const CommandLink& link, const std::uint8_t* message, const std::uint8_t* reply) {
    // A reply that is not this command's (another protocol's bytes, an
    // earlier command's late reply) says the pipe may hold more of them.
    if (getU32(reply + kReplyMagicOffset) != kReplyMagic) {
        fail(link, message, kErrReplyMagic);
        if (link.handle) UsbMarkLostStep(*link.handle);
        return false;
    }
    if (getU32(reply + kReplyIdOffset) != getU32(message + kMsgId)) {
        fail(link, message, kErrReplyId);
        if (link.handle) UsbMarkLostStep(*link.handle);
        return false;
    }
    if (getU16(reply + kReplyStatusOffset) != kReplyStatusOk) {
        fail(link, message, kErrReplyStatus);
        return false;
    }
    return true;
}

bool sendCommand(const CommandLink& link, std::uint8_t* message, std::uint8_t* reply, void* data,
                 int direction) {
    // Cleared so that a success leaves no error from an earlier transaction.
    if (link.lastError) *link.lastError = 0;
    if (link.failedCommand) *link.failedCommand = 0;
    const std::uint32_t total = getU32(message + kMsgTotalLength);
    const std::uint32_t dataLength = getU32(message + kMsgDataLength);
    // A message that does not fit its area is not sent at all.
    if (total < kCommandHeaderSize + kParamLengthCodeOnly || total > kCommandAreaSize) {
        fail(link, message, kErrCommandWrite);
        return false;
    }
    // A data phase with nowhere to go would leave the instrument mid-transaction.
    if (dataLength != 0 && (!data || (direction != kDataToHost && direction != kDataToDevice))) {
        fail(link, message, kErrDataPhase);
        return false;
    }
    // What an earlier transaction that lost step left in the pipe goes
    // first, so that this command reads its own answer.
    if (link.handle) UsbResync(link.handle);
    std::uint32_t n = 0;
    if (!UsbWrite(link.handle, message, total, &n, kUsbTimeoutMs)) {
        fail(link, message, kErrCommandWrite);
        return false;
    }
    if (dataLength != 0) {
        // Moves exactly the header's data length in the chosen direction, into or out of the
        // caller's buffer.
        bool ok = direction == kDataToHost
                      ? UsbRead(link.handle, data, dataLength, &n, kUsbTimeoutMs)
                      : UsbWrite(link.handle, data, dataLength, &n, kUsbTimeoutMs);
        if (!ok) {
            fail(link, message, kErrDataPhase);
            return false;
        }
    }
    // Cleared so that the checks cannot see bytes of an earlier reply in this buffer.
    std::memset(reply, 0, kReplySize);
    if (!UsbRead(link.handle, reply, kReplySize, &n, kUsbTimeoutMs)) {
        fail(link, message, kErrReplyRead);
        return false;
    }
    return checkReply(link, message, reply);
}

bool runCode(const CommandLink& link, std::uint8_t* area, std::uint8_t* reply, std::uint16_t code,
             const std::uint32_t* params, int count, std::uint32_t paramLength, void* data,
             std::uint32_t dataLength, int direction) {
    // At most (64 - 4) / 4 = 15 words fit after the code. A rejection here sends nothing and
    // leaves the error fields as they were.
    if (count < 0 || count > (kCommandParamCapacity - 4) / 4 || (count > 0 && !params)) {
        return false;
    }
    // With no explicit length, no words give 2 (code only) and three words give 4 + 12 = 16.
    if (paramLength == 0)
        paramLength = count == 0 ? kParamLengthCodeOnly : paramLengthForWords(count);
    // The words must lie inside the declared parameter block.
    if (count > 0 && paramLength < paramLengthForWords(count)) return false;
    if (!DevBuildHeader(area, code, paramLength, dataLength)) return false;
    for (int i = 0; i < count; ++i) setParamWord(area, i + 1, params[i]);
    // Blocks the program writes begin with the command code.
    if (direction == kDataToDevice && data && dataLength >= 4) {
        // The code overwrites the block's first four bytes, so a caller's data there is replaced.
        putU32(static_cast<std::uint8_t*>(data), code);
    }
    return sendCommand(link, area, reply, data, direction);
}

bool runCommand(const CommandLink& link, std::uint8_t* area, std::uint8_t* reply, int level,
                int row, const std::uint32_t* params, int count, std::uint32_t paramLength,
                void* data, std::uint32_t dataLength, int direction) {
    // An unsupported row returns before anything is built, so the area and the error fields stay
    // untouched.
    std::uint16_t code = DevCommandCode(level, row);
    if (code == kCodeUnsupported) return false;
    return runCode(link, area, reply, code, params, count, paramLength, data, dataLength,
                   direction);
}

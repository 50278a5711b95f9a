// Command protocol: the message and reply formats, one command transaction
// with its checks and error codes, the protocol level and the command table.
#pragma once

#include <cstdint>

#include "device/transport.h"

constexpr std::uint32_t kCommandMagic = 0x55443322;
constexpr std::uint32_t kReplyMagic = 0x55443311;
constexpr std::uint16_t kReplyStatusOk = 0x8000;

constexpr int kCommandHeaderSize = 24;
constexpr int kCommandParamCapacity = 64;
constexpr int kCommandAreaSize = kCommandHeaderSize + kCommandParamCapacity;  // 88
constexpr int kReplySize = 16;

// Offsets in the command message.
constexpr int kMsgMagic = 0;
constexpr int kMsgId = 4;
constexpr int kMsgDataLength = 8;
constexpr int kMsgTotalLength = 16;
constexpr int kMsgParamLength = 20;
constexpr int kMsgCode = 24;
constexpr int kMsgParam1 = 28;  // parameter word n (1-based) at 28 + 4 * (n - 1)
// Offsets in the reply.
constexpr int kReplyMagicOffset = 0;
constexpr int kReplyIdOffset = 4;
constexpr int kReplyStatusOffset = 12;

// Parameter lengths: only the code, and n parameter words.
constexpr std::uint32_t kParamLengthCodeOnly = 2;
constexpr std::uint32_t paramLengthForWords(int words) { return 4 + 4 * words; }

// Errors kept in the device object.
constexpr std::uint32_t kErrCommandWrite = 0x5001;  // the command message could not be written
constexpr std::uint32_t kErrDataPhase = 0x5002;     // the data phase failed (either direction)
constexpr std::uint32_t kErrReplyStatus = 0x5003;   // reply status other than 0x8000
constexpr std::uint32_t kErrReplyMagic = 0x5004;    // reply magic other than 0x55443311
constexpr std::uint32_t kErrReplyId = 0x5005;       // reply id differs from the command's
constexpr std::uint32_t kErrReplyRead = 0x5006;     // the reply could not be read (none, or short)

// Data-phase direction of DevSendCommand.
constexpr int kDataToHost = 1;    // the instrument sends the data
constexpr int kDataToDevice = 0;  // the program sends it

// Fixed codes sent before the protocol level is known.
constexpr std::uint16_t kCodeProbe = 0x0101;
constexpr std::uint16_t kCodeProtocolVersion = 0x0102;

constexpr std::uint16_t kCodeUnsupported = 0xFFFF;
constexpr int kCommandRows = 89;
constexpr int kProtocolLevels = 7;

// Rows of the command table that the system sends.
enum CommandRow : int {
    kRowReadInfo = 0,
    kRowReadSpectrum = 1,
    kRowReadValues = 2,
    kRowReadSensorConfig = 3,
    kRowReadRawCounts = 4,
    kRowReadTemperature = 5,
    kRowSetClock = 7,
    kRowMeasure = 10,
    kRowDark = 11,
    kRowReadStatus = 12,
    kRowDarkFast = 13,
    kRowMeasureQF = 14,
    kRowFileBegin = 34,
    kRowFileSelectPath = 36,
    kRowFileSelectKind = 37,
    kRowFileInfo = 38,
    kRowFileStart = 39,
    kRowFilePiece = 41,
    kRowFileEnd = 42,
    kRowParamByte = 46,
    kRowMeasureEx = 51,
    kRowFlickerStart = 53,
    kRowFlickerRead = 54,
    kRowShutter = 56,
    kRowWriteGains = 57,
    kRowReadGains = 58,
    kRowWriteMaxExposure = 61,
    kRowReadMaxExposure = 62,
    kRowReadMatrix = 64,
    kRowSelectMatrix = 65,
    kRowReadMatrixNumber = 66,
    kRowReadFastMode = 68,
    kRowFirmwareImage = 70,
    kRowBootImage = 71,
    kRowSeriesStart = 72,
    kRowSeriesRead = 73,
    kRowSetup81 = 81,
    kRowSeries2Start = 82,
    kRowSeries2Read = 83,
};

// What one transaction touches of its device object: the transport handle
// and the two error fields. The caller holds the device's lock.
struct CommandLink {
    UsbHandleId* handle;
    std::uint32_t* lastError;
    std::uint32_t* failedCommand;
};

// Link of any device record with the fields UsbHandle, LastError and FailedCommand.
template <class Device>
CommandLink commandLinkOf(Device* device) {
    return CommandLink{&device->UsbHandle, &device->LastError, &device->FailedCommand};
}

// Level 0..5 for versions 0x101..0x106, 6 for every other version.
int DevProtocolLevel(std::uint16_t version);
// Code of a row at a level; kCodeUnsupported when the row is not supported
// there or the row or level is outside the table.
std::uint16_t DevCommandCode(int level, int row);
// Lowest level that supports a row, -1 when none does.
int commandFromLevel(int row);

// Fresh transaction id, 0..32767, different from the id handed out just before.
std::uint32_t newTransactionId();

// Clears the 88-byte area and writes magic, a fresh id, the data-phase
// length, the lengths and the code. False (area left cleared) when the
// parameter length is below 2 or beyond the 64 bytes of the area.
bool DevBuildHeader(std::uint8_t* area, std::uint16_t code, std::uint32_t paramLength,
                    std::uint32_t dataLength);
// Puts parameter word n (1-based) of a built message.
void setParamWord(std::uint8_t* area, int n, std::uint32_t value);

// One transaction: the message, the data phase of the header's length in
// the given direction, the 16-byte reply and its checks. Clears the error
// fields first; on failure sets LastError (0x5001..0x5006) and
// FailedCommand (the message's code) and returns false. A message whose
// lengths do not fit the area, or a data phase without a buffer, fails
// before anything is sent. On a handle that lost step (UsbLostStep) it first
// drains what an earlier transaction left in the pipe (UsbResync).
bool sendCommand(const CommandLink& link, std::uint8_t* message, std::uint8_t* reply, void* data,
                 int direction);
// The three reply checks alone (magic 0x5004, id 0x5005, status 0x5003).
// A wrong magic or id marks the handle's lost step.
bool checkReply(const CommandLink& link, const std::uint8_t* message, const std::uint8_t* reply);

template <class Device>
bool DevSendCommand(Device* device, std::uint8_t* message, std::uint8_t* reply, void* data,
                    int direction) {
    return sendCommand(commandLinkOf(device), message, reply, data, direction);
}
template <class Device>
bool DevCheckReply(Device* device, const std::uint8_t* message, const std::uint8_t* reply) {
    return checkReply(commandLinkOf(device), message, reply);
}

// A whole command by table row: looks the row's code up at the level and
// sends nothing (false, error fields untouched) when it is not supported
// there; else builds the message with the parameter words (count words
// from params, parameter length paramLength, or the words' own length when
// 0 is given) and runs the transaction with a data phase of dataLength
// bytes in the direction given.
bool runCommand(const CommandLink& link, std::uint8_t* area, std::uint8_t* reply, int level,
                int row, const std::uint32_t* params, int count, std::uint32_t paramLength,
                void* data, std::uint32_t dataLength, int direction);
// The same for a fixed code (the probe and the protocol-version command).
bool runCode(const CommandLink& link, std::uint8_t* area, std::uint8_t* reply, std::uint16_t code,
             const std::uint32_t* params, int count, std::uint32_t paramLength, void* data,
             std::uint32_t dataLength, int direction);

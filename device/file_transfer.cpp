/*
 * Moves files between the instrument's file system and the host, one command transaction per step.
 * Every transfer runs in the same order: Begin learns the piece size, a select by path or by kind
 * follows, then Info (presence and size), Start with the direction and size, the pieces each
 * followed by a ready wait, and End. The PieceSize that Begin stores in the device sizes every
 * later loop, so Begin must come first in each sequence. A failed transfer still sends the end
 * command but keeps the failure's LastError and FailedCommand. Firmware and boot images skip the
 * file commands and go as raw USB writes under one hold of the device lock.
 */
#include "device/file_transfer.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// Out-of-range instrument data is reported in the same two error fields a failed transaction sets.
// FailedCommand holds the code of the row whose reply carried the bad value.
void badData(TDevice* d, int row) {
    d->LastError = kErrBadDeviceData;
    d->FailedCommand = DevCommandCode(d->ProtocolLevel, row);
}

// Runs one complete transaction under the device lock. The initializer list supplies the command's
// parameters, and direction says whether the data block travels to the host or to the instrument.
bool fileCommand(TDevice* d, int row, std::initializer_list<std::uint32_t> params, void* data,
                 std::uint32_t length, int direction) {
    TSpcLockGuard guard(&d->Lock);
    return runCommand(commandLinkOf(d), d->CommandArea, d->ReplyArea, d->ProtocolLevel, row,
                      params.begin(), static_cast<int>(params.size()), 0, data, length, direction);
}

// A file piece: its bytes are file data from the first byte on (no code word).
bool pieceCommand(TDevice* d, void* data, std::uint32_t length, int direction) {
    // An unsupported protocol level is caught before the lock is taken, so it fails without any
    // transaction.
    const std::uint16_t code = DevCommandCode(d->ProtocolLevel, kRowFilePiece);
    if (code == kCodeUnsupported) return false;
    TSpcLockGuard guard(&d->Lock);
    // The header announces length data bytes. A zero length also passes no data pointer to the
    // send.
    if (!DevBuildHeader(d->CommandArea, code, kParamLengthCodeOnly, length)) return false;
    return sendCommand(commandLinkOf(d), d->CommandArea, d->ReplyArea, length ? data : nullptr,
                       direction);
}

// Open local file, closed on every exit.
struct LocalFile {
    std::FILE* f = nullptr;
    ~LocalFile() {
        if (f) std::fclose(f);
    }
    // Reports whether fclose succeeded. After writing, that is where buffered data reaches the
    // disk. Clearing f keeps the destructor from closing the file a second time.
    bool close() {
        bool ok = true;
        if (f) ok = std::fclose(f) == 0;
        f = nullptr;
        return ok;
    }
};

// Work buffer of one piece.
struct PieceBuffer {
    std::uint8_t* p;
    // Callers test p before the first piece is moved.
    explicit PieceBuffer(std::uint32_t size) : p(static_cast<std::uint8_t*>(SpcAlloc(size))) {}
    ~PieceBuffer() { SpcFree(p); }
};

// The end command after a failed transfer keeps the failure's error fields
// (its own success would clear them).
void endKeepingError(TDevice* d) {
    // Both fields are copied before DevFileEnd, whose success would clear them. They are put back
    // only when the failure left something in them.
    const std::uint32_t error = d->LastError, command = d->FailedCommand;
    DevFileEnd(d);
    if (error != 0 || command != 0) {
        d->LastError = error;
        d->FailedCommand = command;
    }
}

// The progress is written as one atomic store: the window may read it
// (through std::atomic_ref) while the transfer runs.
void putProgress(float* progress, float value) {
    // Relaxed order: the reader gets a whole float, but no ordering with any other data.
    if (progress) std::atomic_ref<float>(*progress).store(value, std::memory_order_relaxed);
}

// A size of 0 writes nothing, which avoids a division by zero. For example, 3072 of 4096 bytes
// gives 0.75.
void setProgress(float* progress, std::uint64_t done, std::uint64_t size) {
    if (size > 0)
        putProgress(progress,
                    static_cast<float>(static_cast<double>(done) / static_cast<double>(size)));
}

}  // namespace

bool DevFileBegin(TDevice* d) {
    std::uint8_t block[kWordBlockSize] = {};
    if (!fileCommand(d, kRowFileBegin, {}, block, sizeof block, kDataToHost)) return false;
    // The instrument's piece size sits at offset 4 of the reply block.
    const std::uint32_t piece = DevGetU32(block, 4);
    // A piece size of 0 would never finish a transfer; the work buffer holds 1 MiB.
    if (piece == 0 || piece > kMaxPieceSize) {
        badData(d, kRowFileBegin);
        return false;
    }
    // Every later loop cuts its file into pieces of this many bytes.
    d->PieceSize = piece;
    return true;
}

bool DevFileSelectPath(TDevice* d, const char16_t* path) {
    std::uint8_t block[kPathBlockSize];
    // A path the block builder refuses fails here, before any transaction is sent.
    if (!DevBuildPathBlock(block, 0, path)) return false;
    return fileCommand(d, kRowFileSelectPath, {}, block, sizeof block, kDataToDevice);
}

bool DevFileSelectKind(TDevice* d, std::uint32_t kind) {
    // The kind travels as the command's only parameter, with no data block.
    return fileCommand(d, kRowFileSelectKind, {kind}, nullptr, 0, kDataToHost);
}

bool DevFileInfo(TDevice* d, TFileInfo* info) {
    std::uint8_t block[kFileInfoBlockSize] = {};
    if (!fileCommand(d, kRowFileInfo, {}, block, sizeof block, kDataToHost)) return false;
    // The presence flag and the size sit at offsets 4 and 8 of the reply.
    info->Present = DevGetU32(block, 4);
    info->Size = DevGetU32(block, 8);
    return true;
}

bool DevFileStart(TDevice* d, std::uint32_t direction, std::uint32_t size) {
    return fileCommand(d, kRowFileStart, {direction, size}, nullptr, 0, kDataToHost);
}

bool DevFileReadPiece(TDevice* d, std::uint8_t* buffer, std::uint32_t length) {
    return pieceCommand(d, buffer, length, kDataToHost);
}

bool DevFileWritePiece(TDevice* d, const std::uint8_t* buffer, std::uint32_t length) {
    // The transaction only reads the buffer when the data goes to the instrument.
    return pieceCommand(d, const_cast<std::uint8_t*>(buffer), length, kDataToDevice);
}

bool DevFileEnd(TDevice* d) { return fileCommand(d, kRowFileEnd, {}, nullptr, 0, kDataToHost); }

// The target is chosen by kind, not by path. Info is read, but the size sent comes from the local
// file.
bool DevUploadFileByKind(TDevice* d, const char16_t* localPath, std::uint32_t kind) {
    bool ok = false;
    LocalFile file;
    TFileInfo info{};
    if (DevFileBegin(d) && DevFileSelectKind(d, kind) && DevFileInfo(d, &info)) {
        file.f = localPath ? SpcOpenFileW(localPath, u"rb") : nullptr;
        long long size = -1;
        // The size is learnt by seeking to the end. A failed open or seek leaves -1, so no
        // transfer starts.
        if (file.f && std::fseek(file.f, 0, SEEK_END) == 0) {
            size = std::ftell(file.f);
            std::rewind(file.f);
        }
        // The start command carries a 32-bit size, so larger local files are not sent.
        if (size >= 0 && size <= 0xFFFFFFFFLL) {
            PieceBuffer buffer(d->PieceSize);
            auto remaining = static_cast<std::uint32_t>(size);
            ok = buffer.p && DevFileStart(d, 0, remaining) && DevWaitReady(d, kWaitFilePiece);
            while (ok && remaining > 0) {
                // For example, 2500 bytes with a PieceSize of 1024 go as 1024, 1024 and 452.
                const std::uint32_t n = remaining < d->PieceSize ? remaining : d->PieceSize;
                ok = std::fread(buffer.p, 1, n, file.f) == n && DevFileWritePiece(d, buffer.p, n) &&
                     DevWaitReady(d, kWaitFilePiece);
                // remaining drops only after a piece succeeds; the loop test ends on the first
                // failure.
                remaining -= ok ? n : 0;
            }
        }
    }
    // The local file is closed before the end command, on both paths.
    file.close();
    if (ok)
        DevFileEnd(d);
    else
        endKeepingError(d);
    return ok;
}

bool DevDownloadFileEx(TDevice* d, const char16_t* localPath, const char16_t* devicePath,
                       float* progress) {
    bool ok = false;
    LocalFile file;
    TFileInfo info{};
    // The instrument must report the file as present. The start command then uses the size the
    // instrument gave.
    if (DevFileBegin(d) && DevFileSelectPath(d, devicePath) && DevFileInfo(d, &info) &&
        info.Present != 0 && DevFileStart(d, 1, info.Size) && DevWaitReady(d, kWaitFilePiece)) {
        // The local file is created only after the instrument has agreed to send.
        file.f = localPath ? SpcOpenFileW(localPath, u"wb") : nullptr;
        PieceBuffer buffer(d->PieceSize);
        ok = file.f && buffer.p;
        std::uint32_t done = 0;
        while (ok && done < info.Size) {
            const std::uint32_t rest = info.Size - done;
            const std::uint32_t n = rest < d->PieceSize ? rest : d->PieceSize;
            ok = DevFileReadPiece(d, buffer.p, n) && std::fwrite(buffer.p, 1, n, file.f) == n;
            if (!ok) break;
            done += n;
            setProgress(progress, done, info.Size);
            ok = DevWaitReady(d, kWaitFilePiece);
        }
        // A failed close, where buffered data did not reach the disk, turns a finished transfer
        // into a failure.
        if (!file.close()) ok = false;
    }
    if (ok)
        DevFileEnd(d);
    else
        endKeepingError(d);
    return ok;
}

bool DevDownloadFile(TDevice* d, const char16_t* localPath, const char16_t* devicePath) {
    return DevDownloadFileEx(d, localPath, devicePath, nullptr);
}

bool DevReadDeviceFileEx(TDevice* d, std::uint8_t* buffer, std::uint32_t capacity,
                         std::uint32_t* outSize, const char16_t* devicePath, float* progress) {
    TFileInfo info{};
    bool ok = DevFileBegin(d) && DevFileSelectPath(d, devicePath) && DevFileInfo(d, &info) &&
              info.Present != 0;
    // The size is checked against capacity before Start, so no data moves. The error is recorded
    // as bad data of the info row.
    if (ok && info.Size > capacity) {
        badData(d, kRowFileInfo);
        ok = false;
    }
    // A null buffer is accepted only for an empty file.
    ok = ok && (info.Size == 0 || buffer) && DevFileStart(d, 1, info.Size) &&
         DevWaitReady(d, kWaitFilePiece);
    std::uint32_t done = 0;
    while (ok && done < info.Size) {
        const std::uint32_t rest = info.Size - done;
        const std::uint32_t n = rest < d->PieceSize ? rest : d->PieceSize;
        // Pieces land back to back at buffer + done.
        ok = DevFileReadPiece(d, buffer + done, n);
        if (!ok) break;
        done += n;
        setProgress(progress, done, info.Size);
        ok = DevWaitReady(d, kWaitFilePiece);
    }
    if (!ok) {
        endKeepingError(d);
        return false;
    }
    // outSize gets the file's own size, which may be below capacity.
    if (outSize) *outSize = info.Size;
    return true;
}

bool DevReadDeviceFile(TDevice* d, std::uint8_t* buffer, std::uint32_t capacity,
                       std::uint32_t* outSize, const char16_t* devicePath) {
    return DevReadDeviceFileEx(d, buffer, capacity, outSize, devicePath, nullptr);
}

// Returns 0 both for an empty file and for any failed command. The presence flag is not consulted.
std::uint32_t DevDeviceFileSize(TDevice* d, const char16_t* devicePath) {
    TFileInfo info{};
    if (DevFileBegin(d) && DevFileSelectPath(d, devicePath) && DevFileInfo(d, &info))
        return info.Size;
    return 0;
}

bool DevWriteDeviceFileObj(TDevice* d, const std::uint8_t* data, std::uint32_t size,
                           const char16_t* devicePath, float* progress) {
    TFileInfo info{};
    // Null data is accepted only together with a size of 0.
    bool ok = (size == 0 || data) && DevFileBegin(d) && DevFileSelectPath(d, devicePath);
    if (ok) DevFileInfo(d, &info);  // read, not used
    // This transfer waits with kWaitDeviceFileWrite, where the other transfers use the piece wait.
    ok = ok && DevFileStart(d, 0, size) && DevWaitReady(d, kWaitDeviceFileWrite);
    std::uint32_t done = 0;
    while (ok && done < size) {
        const std::uint32_t rest = size - done;
        const std::uint32_t n = rest < d->PieceSize ? rest : d->PieceSize;
        ok = DevFileWritePiece(d, data + done, n) && DevWaitReady(d, kWaitDeviceFileWrite);
        if (!ok) break;
        done += n;
        setProgress(progress, done, size);
    }
    if (!ok) {
        endKeepingError(d);
        return false;
    }
    return true;
}

bool DevSendImage(TDevice* d, const std::uint8_t* image, std::uint32_t length, float* progress,
                  int* status, int row) {
    int statusWord = kImageStatusNone;
    putProgress(progress, 0.0f);
    if (status) *status = kImageStatusNone;
    const std::uint16_t code = DevCommandCode(d->ProtocolLevel, row);
    // Only the firmware and boot rows are accepted. On these early returns, status stays
    // kImageStatusNone.
    if (code == kCodeUnsupported || (row != kRowFirmwareImage && row != kRowBootImage))
        return false;
    if (length > 0 && !image) return false;

    // The lock is held from the first message to the last reply; the status
    // polls of the final wait take it again (it is re-entrant).
    TSpcLockGuard guard(&d->Lock);
    const CommandLink link = commandLinkOf(d);
    // Both fields are cleared first. fail() with an error of 0, used for a reply that does not
    // check, then leaves LastError as it is at that moment.
    d->LastError = 0;
    d->FailedCommand = 0;
    auto fail = [&](std::uint32_t error, int st) {
        if (error) d->LastError = error;
        d->FailedCommand = code;
        if (status) *status = st;
        return false;
    };
    if (!DevBuildHeader(d->CommandArea, code, kParamLengthCodeOnly, length)) return false;
    std::uint32_t n = 0;
    // The total length is read back from the header just built, so the whole command goes out in
    // one write.
    const std::uint32_t total = DevGetU32(d->CommandArea, kMsgTotalLength);
    UsbResync(&d->UsbHandle);  // as every command: nothing an earlier one left behind
    if (!UsbWrite(&d->UsbHandle, d->CommandArea, total, &n, kUsbTimeoutMs))
        return fail(kErrCommandWrite, 0);

    // The DevTiming sleeps are loaded afresh at each use, so a change from another thread takes
    // effect mid-transfer.
    DevSleepMs(DevTiming().ImageStartSleepMs.load());
    std::uint32_t done = 0;
    while (done < length) {
        const std::uint32_t rest = length - done;
        // Pieces are 1024 bytes, for example 1024, 1024 and 452 for 2500 bytes. Each piece is
        // answered by a reply that is checked against the command.
        const std::uint32_t piece = rest < kImagePieceSize ? rest : kImagePieceSize;
        DevSleepMs(DevTiming().ImagePieceSleepMs.load());
        if (!UsbWrite(&d->UsbHandle, image + done, piece, &n, kUsbTimeoutMs))
            return fail(kErrDataPhase, kImageStatusPieceFailed);
        std::memset(d->ReplyArea, 0, kReplySize);
        if (!UsbRead(&d->UsbHandle, d->ReplyArea, kReplySize, &n, kUsbTimeoutMs))
            return fail(kErrReplyRead, kImageStatusPieceFailed);
        if (!checkReply(link, d->CommandArea, d->ReplyArea))
            return fail(0, kImageStatusPieceFailed);
        done += piece;
        // Progress counts against twice the length, so the piece phase reaches only 0.5 (2500 of
        // 5000). The value jumps to 1.0 after the final wait.
        setProgress(progress, done, 2ull * length);
    }
    // One more reply follows the last piece, before the state wait.
    std::memset(d->ReplyArea, 0, kReplySize);
    if (!UsbRead(&d->UsbHandle, d->ReplyArea, kReplySize, &n, kUsbTimeoutMs))
        return fail(kErrReplyRead, kImageStatusPieceFailed);
    if (!checkReply(link, d->CommandArea, d->ReplyArea)) return fail(0, kImageStatusPieceFailed);

    std::uint32_t state = 0;
    // The final state decides the outcome even when the wait itself succeeded. Any state other
    // than kStateFinished fails with its own status word.
    bool ok = DevWaitReadyStatus(d, kWaitMeasure, &state);
    if (state != kStateFinished) {
        statusWord = state == 0x1002   ? kImageStatusState1002
                     : state == 0x1003 ? kImageStatusState1003
                                       : kImageStatusOtherState;
        ok = false;
    }
    if (status) *status = statusWord;
    putProgress(progress, 1.0f);
    return ok;
}

bool DevReadSubModelInfo(TDevice* d) {
    auto defaults = [d] {
        d->SubModel.Ver = 0;
        d->SubModel.ID = 1;
        std::snprintf(d->SubModel.SN, sizeof d->SubModel.SN, "%s", "00001");
    };
    // A size of 0, meaning no file or no answer, gives the defaults and returns true.
    const std::uint32_t size = DevDeviceFileSize(d, kSubModelInfoPath);
    if (size == 0) {
        defaults();
        return true;
    }
    // An oversized file sets the bad-data fields for the info row, gives the defaults and returns
    // false.
    if (size > kMaxSubModelInfoSize) {
        badData(d, kRowFileInfo);
        defaults();
        return false;
    }
    auto* text = static_cast<std::uint8_t*>(SpcAlloc(size));
    std::uint32_t got = 0;
    // The parser gets the byte count actually received, not the size queried before.
    const bool ok = text && DevReadDeviceFile(d, text, size, &got, kSubModelInfoPath) &&
                    DevParseSubModelInfo(reinterpret_cast<const char*>(text), got, &d->SubModel);
    SpcFree(text);
    if (!ok) defaults();
    return ok;
}

// File transfer with the instrument: the file commands, transfers between
// the instrument's file system and local files or memory, firmware and boot
// images, and the sub-model information file.
#pragma once

#include <cstdint>

#include "device/device.h"

// Error of an operation whose instrument data is out of range (a piece size
// of 0 or above 1 MiB, a file larger than the caller's buffer ...), kept in
// LastError like the transaction errors.
constexpr std::uint32_t kErrBadDeviceData = 0x5007;

// Image transfer status word.
constexpr int kImageStatusNone = 0;
constexpr int kImageStatusPieceFailed = 1;
constexpr int kImageStatusState1002 = 2;
constexpr int kImageStatusState1003 = 3;
constexpr int kImageStatusOtherState = 128;
constexpr std::uint32_t kImagePieceSize = 1024;

constexpr char16_t kSubModelInfoPath[] = u"/SYS1/KX2774_Info.CFG";
// Largest device information file that is read (its lines are at most 139 characters).
constexpr std::uint32_t kMaxSubModelInfoSize = 4096;

// File information block.
struct TFileInfo {
    std::uint32_t Present;  // not 0 when the file exists
    std::uint32_t Size;     // bytes
};

// The file commands; each one transaction under the device lock.
bool DevFileBegin(TDevice* device);  // sets PieceSize; refuses 0 and above 1 MiB
bool DevFileSelectPath(TDevice* device, const char16_t* path);  // at most 63 characters
bool DevFileSelectKind(TDevice* device, std::uint32_t kind);
bool DevFileInfo(TDevice* device, TFileInfo* info);
bool DevFileStart(TDevice* device, std::uint32_t direction,
                  std::uint32_t size);  // 0 to the instrument, 1 from it
bool DevFileReadPiece(TDevice* device, std::uint8_t* buffer, std::uint32_t length);
bool DevFileWritePiece(TDevice* device, const std::uint8_t* buffer, std::uint32_t length);
bool DevFileEnd(TDevice* device);

// Transfers. Progress (0..1) is written when a pointer is given, each time
// as one atomic store: another thread may read it through std::atomic_ref.
bool DevUploadFileByKind(TDevice* device, const char16_t* localPath, std::uint32_t kind);
bool DevDownloadFile(TDevice* device, const char16_t* localPath, const char16_t* devicePath);
bool DevDownloadFileEx(TDevice* device, const char16_t* localPath, const char16_t* devicePath,
                       float* progress);
// The device file into a buffer of capacity bytes; a file larger than that
// fails before any data moves. outSize receives the file's size on success.
bool DevReadDeviceFile(TDevice* device, std::uint8_t* buffer, std::uint32_t capacity,
                       std::uint32_t* outSize, const char16_t* devicePath);
bool DevReadDeviceFileEx(TDevice* device, std::uint8_t* buffer, std::uint32_t capacity,
                         std::uint32_t* outSize, const char16_t* devicePath, float* progress);
// Size of a device file in bytes; 0 when it cannot be learnt.
std::uint32_t DevDeviceFileSize(TDevice* device, const char16_t* devicePath);
bool DevWriteDeviceFileObj(TDevice* device, const std::uint8_t* data, std::uint32_t size,
                           const char16_t* devicePath, float* progress);
// Firmware (row 70) or boot image (row 71) under the device lock for the
// whole transfer; status gets one of the kImageStatus values.
bool DevSendImage(TDevice* device, const std::uint8_t* image, std::uint32_t length, float* progress,
                  int* status, int row);
// Fills SubModel from the device information file; without the file (or
// with one that cannot be read) SubModel is Ver 0, ID 1, SN "00001" and
// the result is false.
bool DevReadSubModelInfo(TDevice* device);

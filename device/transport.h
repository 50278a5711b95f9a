// USB transport: listing, opening and closing instruments, and moving byte
// blocks in pieces of at most 1024 bytes, over the installed UsbDriver.
#pragma once

#include <cstdint>

#include "device/usb_driver.h"

constexpr std::uint32_t kUsbPieceSize = 1024;
constexpr std::uint32_t kUsbTimeoutMs = 5000;     // every caller's transfer time-out
constexpr int kUsbLockWaitMs = 3000;              // longest wait for the transport lock
constexpr int kUsbSerialBufferSize = 32;          // the callers' serial buffers
constexpr std::uint32_t kUsbDrainTimeoutMs = 50;  // each read of UsbResync
// The most UsbResync reads and drops at once: more than the longest data
// phase an instrument sends (a frame series) with its reply.
constexpr std::uint32_t kUsbDrainLimit = 4u << 20;

// Installs the driver every transport call goes to (the caller keeps
// ownership and must keep it alive while calls may run); null removes it,
// after which every call fails. Returns the previous driver. Another driver
// starts with no handle lost and none out of step.
UsbDriver* UsbSetDriver(UsbDriver* driver);
UsbDriver* UsbGetDriver();

// Wait limit for the transport lock (kUsbLockWaitMs unless a test changes it).
void UsbSetLockWait(int milliseconds);

// Takes the process-wide transport lock, waiting at most the lock wait;
// false when it was not obtained. Re-entrant for the thread holding it.
bool UsbLock();
void UsbUnlock();

// Sets both driver time-outs to 5000 ms and creates the transport lock.
bool UsbInit();
// Number of attached instruments, -1 on failure (also when the lock is not obtained).
int UsbDeviceCount();
// Serial text of the instrument at a position, copied with its terminator
// only when it fits (at most size - 1 characters); nothing is truncated.
bool UsbGetSerial(int position, char* buffer, int size);
bool UsbOpen(UsbHandleId* handle, int position);
// False without calling the driver when no instrument is attached.
bool UsbClose(UsbHandleId* handle);
// True when a transfer on the handle found it gone (the driver no longer
// knows it, or its instrument went away): the instrument was unplugged,
// perhaps plugged back between two hot-plug passes under the same serial.
// The hot-plug pass closes such a device and opens it afresh.
bool UsbHandleLost(UsbHandleId handle);
// Forgets a handle's loss and its lost step (the handle was closed or opened).
void UsbForgetHandle(UsbHandleId handle);

// A transfer that stopped part-way (a time-out, a failed or short piece) may
// leave what the instrument still had to say in the pipe: its late reply,
// the rest of a data block. The next command would take those bytes for its
// own answer, and every command after it would stay one answer behind. Such
// a handle has lost step until UsbResync drains it. UsbRead and UsbWrite mark
// it themselves; the protocol marks it when a reply proves to be another's.
bool UsbLostStep(UsbHandleId handle);
void UsbMarkLostStep(UsbHandleId handle);
// For a handle that lost step (nothing otherwise): reads and drops what the
// instrument still sends, in pieces with kUsbDrainTimeoutMs, until a read
// brings less than a piece, at most kUsbDrainLimit bytes. The handle is in
// step again when the pipe was found empty; a failed read leaves it marked.
// Writes nothing. Returns the number of bytes dropped.
std::uint32_t UsbResync(UsbHandleId* handle);

// Both transfer in pieces of at most kUsbPieceSize and stop at the first
// failed piece; the count word receives the bytes of the pieces that went
// through. The driver's time-out setting is the same after the call as before.
// A transfer that fails marks the handle's lost step.
bool UsbWrite(UsbHandleId* handle, const void* data, std::uint32_t length,
              std::uint32_t* bytesWritten, std::uint32_t timeoutMs);
bool UsbRead(UsbHandleId* handle, void* buffer, std::uint32_t length, std::uint32_t* bytesRead,
             std::uint32_t timeoutMs);

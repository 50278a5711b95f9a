// USB transport: listing, opening and closing instruments, and moving byte
// blocks in pieces of at most 1024 bytes, over the installed UsbDriver.
#pragma once

#include <cstdint>

#include "device/usb_driver.h"

constexpr std::uint32_t kUsbPieceSize = 1024;
constexpr std::uint32_t kUsbTimeoutMs = 5000;  // every caller's transfer time-out
constexpr int kUsbLockWaitMs = 3000;           // longest wait for the transport lock
constexpr int kUsbSerialBufferSize = 32;       // the callers' serial buffers

// Installs the driver every transport call goes to (the caller keeps
// ownership and must keep it alive while calls may run); null removes it,
// after which every call fails. Returns the previous driver.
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
// Both transfer in pieces of at most kUsbPieceSize and stop at the first
// failed piece; the count word receives the bytes of the pieces that went
// through. The driver's time-out setting is the same after the call as before.
// True when a transfer on the handle found it gone (the driver no longer
// knows it, or its instrument went away): the instrument was unplugged,
// perhaps plugged back between two hot-plug passes under the same serial.
// The hot-plug pass closes such a device and opens it afresh.
bool UsbHandleLost(UsbHandleId handle);
// Forgets a handle's loss (the handle was closed).
void UsbForgetHandle(UsbHandleId handle);

bool UsbWrite(UsbHandleId* handle, const void* data, std::uint32_t length,
              std::uint32_t* bytesWritten, std::uint32_t timeoutMs);
bool UsbRead(UsbHandleId* handle, void* buffer, std::uint32_t length, std::uint32_t* bytesRead,
             std::uint32_t timeoutMs);

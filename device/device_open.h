// Opening an attached instrument into a ready device object, and closing it.
// Both take the device-list lock themselves, only for the list change: the
// caller must not hold it (DevClose waits for the device's holds to end).
#pragma once

#include "device/device.h"

constexpr int kProbeTries = 5;

// Opens the instrument at a position of the driver's list, reads what the
// device object needs and appends it to the open-device list. Null when it
// could not be opened; nothing is left behind then.
TDevice* DevOpen(int position);
// Closes the open device with that USB serial: takes it out of the list
// and its index slot, waits until no call holds it any more (Busy is 0), then
// frees it. Nothing happens when none has it.
void DevClose(const char* usbSerial);
// The second half of DevClose, for a device the caller has already taken out
// of the list and its slot under the list lock (which it no longer holds).
void DevCloseDetached(TDevice* device);

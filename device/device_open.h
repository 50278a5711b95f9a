// Opening an attached instrument into a ready device object, and closing it.
// Both run with the device manager's list lock held by the caller.
#pragma once

#include "device/device.h"

constexpr int kProbeTries = 5;

// Opens the instrument at a position of the driver's list, reads what the
// device object needs and appends it to the open-device list. Null when it
// could not be opened; nothing is left behind then.
TDevice* DevOpen(int position);
// Closes the open device with that USB serial (waits while it is Busy);
// nothing happens when none has it.
void DevClose(const char* usbSerial);

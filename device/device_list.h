// The open-device list and the 16 index slots, guarded by the device-list
// lock: every function below except DevListMutex expects its caller to hold it.
#pragma once

#include <mutex>

#include "device/device.h"

// The device-list lock. Held only for short look-ups and changes of the list
// and the slots, never across a command transaction or a wait (the lock
// order is written down in device_manager.h).
std::mutex& DevListMutex();

constexpr int kDeviceSlots = 16;

// First device of the open-device list (linked through Next, in order of opening).
TDevice* DevGetFirst();
void DevListAppend(TDevice* device);  // at the tail
void DevListRemove(TDevice* device);  // unlinks it; nothing when it is not in the list
// The first device whose UsbSerial, respectively Serial, equals the text; null otherwise.
TDevice* DevFindByUsbSerial(const char* usbSerial);
TDevice* DevFindBySerial(const char* serial);

// Slot i holds the UsbSerial of the device whose index is i.
// DevSlotOf claims the first empty slot when the text has none; -1 when all
// 16 are taken (or the text is empty). DevFreeSlot clears the text's slot
// and returns its index, -1 when it had none.
int DevSlotOf(const char* usbSerial);
int DevFreeSlot(const char* usbSerial);
// The USB serial held by a slot; empty text for a free slot, null outside 0..15.
const char* DevSlotSerial(int index);

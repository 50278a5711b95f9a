/*
 * Keeps the open devices as a singly linked list threaded through each device's Next field, and a
 * table of kDeviceSlots 32-byte texts that ties an index to a USB serial. Append walks to the
 * tail, so the list stays in opening order. Removal and the look-ups walk from gHead. None of
 * these functions locks anything itself: callers hold DevListMutex() around each call.
 */
#include "device/device_list.h"

#include <cstring>

namespace {

std::mutex gListMutex;  // guards gHead, the Next links of listed devices and gSlots

TDevice* gHead = nullptr;
char gSlots[kDeviceSlots][32] = {};

}  // namespace

std::mutex& DevListMutex() { return gListMutex; }

TDevice* DevGetFirst() { return gHead; }

void DevListAppend(TDevice* device) {
    device->Next = nullptr;
    // Walking a pointer to the link rather than to the node treats the empty list and the tail
    // alike: on an empty list, link stays &gHead.
    TDevice** link = &gHead;
    while (*link) link = &(*link)->Next;
    *link = device;
}

void DevListRemove(TDevice* device) {
    for (TDevice** link = &gHead; *link; link = &(*link)->Next) {
        if (*link == device) {
            *link = device->Next;
            device->Next = nullptr;
            return;
        }
    }
}

TDevice* DevFindByUsbSerial(const char* usbSerial) {
    for (TDevice* d = gHead; d; d = d->Next)
        if (std::strncmp(d->UsbSerial, usbSerial, sizeof d->UsbSerial) == 0) return d;
    return nullptr;
}

TDevice* DevFindBySerial(const char* serial) {
    for (TDevice* d = gHead; d; d = d->Next)
        if (std::strncmp(d->Serial, serial, sizeof d->Serial) == 0) return d;
    return nullptr;
}

int DevSlotOf(const char* usbSerial) {
    if (!usbSerial || !usbSerial[0]) return -1;
    for (int i = 0; i < kDeviceSlots; ++i)
        if (std::strncmp(gSlots[i], usbSerial, sizeof gSlots[i]) == 0) return i;
    for (int i = 0; i < kDeviceSlots; ++i) {
        if (gSlots[i][0] == '\0') {
            std::strncpy(gSlots[i], usbSerial, sizeof gSlots[i] - 1);
            gSlots[i][sizeof gSlots[i] - 1] = '\0';
            return i;
        }
    }
    return -1;
}

int DevFreeSlot(const char* usbSerial) {
    if (!usbSerial || !usbSerial[0]) return -1;
    for (int i = 0; i < kDeviceSlots; ++i) {
        if (std::strncmp(gSlots[i], usbSerial, sizeof gSlots[i]) == 0) {
            // Clearing only the first byte frees the slot, because DevSlotOf's second loop looks
            // at nothing else.
            gSlots[i][0] = '\0';
            return i;
        }
    }
    return -1;
}

const char* DevSlotSerial(int index) {
    if (index < 0 || index >= kDeviceSlots) return nullptr;
    return gSlots[index];
}

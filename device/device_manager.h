// The device manager (TDeviceManager): start and end of the instrument
// library, and the hot-plug thread that keeps the open-device list in step
// with what is plugged in. The main window's device tree (TOmlexDevMgr,
// app/window/device_tree.h) only shows that list.
//
// Lock order. Every thread takes these in this order and never the other way:
//   1. the scan lock: one hot-plug pass at a time;
//   2. the device-list lock (DevListMutex): short look-ups and changes of the
//      list and the index slots; never held across a command, a probe, an
//      open, a close of the transport or a wait;
//   3. a device's Lock: one command transaction (or a short change of its
//      settings and corrections);
//   4. the transport lock (enumeration, open, close), then the driver's own.
// Waiting for a device's holds to end (DevClose) happens with none of 2..4
// held, so a call that holds a device and looks it up again (the engine
// measurement reads the temperature by index) never waits for the scan.
#pragma once

#include <cstdint>

// Interval of the hot-plug thread, milliseconds.
constexpr int kHotPlugMinIntervalMs = 300;
constexpr int kHotPlugMaxIntervalMs = 2000;
constexpr int kHotPlugIntervalMs = 300;  // what the main window passes

// Starts the library: prepares the transport, starts the computation library
// and, when startThread is not 0 and no hot-plug thread runs yet, starts one
// with the interval. A second call keeps the running manager. Returns true.
bool DevInitialize(int startThread, int intervalMs);
// Ends the library: stops the hot-plug thread and joins it (also when it is
// in the middle of a pass), then closes every open device.
void DevShutdown();

// The list-changed flag; returns it and clears it.
bool DevListChanged();
// Sets the flag for a change of what the list shows of an open device (the
// application renamed it), so that its views are built again.
void DevNoteListChanged();

// One pass of the hot-plug thread: closes the devices whose instrument is no
// longer attached, opens the attached instruments that no open device has,
// and sets the list-changed flag on every close and every open attempt. A
// pass whose driver count or serial reads fail closes nothing; positions
// whose serial cannot be read are not opened.
void DevScanHotPlug();
// The thread body: passes every interval (clamped to 300..2000 ms) until
// DevShutdown tells it to stop. The library's own thread runs it on the
// manager handed to the thread; called directly, it runs for the current
// manager, and the library must then not be shut down from another thread.
void DevHotPlugThread(int intervalMs);
int DevClampInterval(int intervalMs);
// Starts the next pass of the running thread at once (tests, and a caller
// that wants the list refreshed without waiting for the interval).
void DevWakeHotPlug();
// Passes the thread has completed since DevInitialize; whether it is inside its loop.
std::uint64_t DevHotPlugPasses();
bool DevHotPlugRunning();

// True when one of the driver's attached instruments reports that serial text.
bool DevIsAttached(const char* usbSerial);
// True when no open device has that USB serial (takes the list lock).
bool DevIsNew(const char* usbSerial);

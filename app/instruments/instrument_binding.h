// The instrument library the program runs on: the simulator with the given
// model codes, or the USB backend, both under the device manager.
#pragma once

#include <QStringList>

class TDeviceControl;
class TInstrumentLibrary;

// The library for this run (lives until the program ends).
TInstrumentLibrary& ProgramInstrumentLibrary(const QStringList& simulatedModels);
// The per-index device control on the library of ProgramInstrumentLibrary
// (call that first; without it the control has no instruments).
TDeviceControl& ProgramDeviceControl();

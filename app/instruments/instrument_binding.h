// The instrument library the program runs on: the simulator with the given
// model codes, or the USB backend, both under the device manager.
#pragma once

#include <QStringList>

class SimDriver;
class TDeviceControl;
class TDeviceManagerLibrary;
class TInstrumentLibrary;

// The library for this run (lives until the program ends). With simulated
// models, the simulator holds the known ones; the others are left out and
// named in `unknownModels`.
TInstrumentLibrary& ProgramInstrumentLibrary(const QStringList& simulatedModels,
                                             QStringList* unknownModels = nullptr);

// The names of `models` that the simulator knows, in order; the others are
// appended to `unknown`.
QStringList KnownSimulatedModels(const QStringList& models, QStringList* unknown);
// The model names the simulator knows.
QStringList SimulatedModelNames();
// The message about simulated models left out, with the names that are known.
QString UnknownSimulatedModelsText(const QStringList& unknown);
// Lets the simulator stand in for the user's hand over the sensors of the
// library's instruments (TInstrumentLibrary::CoverSensors).
void LendSimulatedHand(TDeviceManagerLibrary& library, SimDriver& simulator);
// The per-index device control on the library of ProgramInstrumentLibrary
// (call that first; without it the control has no instruments).
TDeviceControl& ProgramDeviceControl();

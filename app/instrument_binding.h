// The instrument library the program runs on: the simulator with the given
// model codes, or the USB backend.
#pragma once

#include <QStringList>

class TInstrumentLibrary;

// The library for this run (lives until the program ends).
TInstrumentLibrary& ProgramInstrumentLibrary(const QStringList& simulatedModels);

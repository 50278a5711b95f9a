// The names the data-logging page gives the files it writes, from the name
// chosen in the save dialog (used as given otherwise: any characters, any
// length).
#pragma once

#include <QString>

// The temporary log file: ".xls" appended, whatever the name ends in.
QString TemporaryLogFileName(const QString& chosen);
// A text save: the file name's extension (from its last ".") replaced by
// ".txt", or ".txt" appended when it has none.
QString LogTextFileName(const QString& chosen);
// The report: a final ".pdf" (any case) dropped, then ".pdf" added.
QString LogReportFileName(const QString& chosen);

// Spectrum kind of a text save: 0 without the spectrum; with it 1 in
// mW/(m^2 nm) while the page shows the mW/m2 half, else 2 in umol.
int LogSaveKind(bool withSpectrum, bool milliWatts);

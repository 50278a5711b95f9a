// The names the data-logging page gives the files it writes, from the name
// chosen in the save dialog (used as given otherwise: any characters, any
// length).
#pragma once

#include <QString>
#include <cstdint>

#include "files/log_table.h"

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

// The stages of loading a log file on the page: the reader's steps, then
// the chart's points of the loaded rows.
enum class TLogLoadStage { Reading, Splitting, Rows, ChartPoints };
TLogLoadStage LogLoadStageOf(TLogReadStep step);
// The progress bar's value (0..100) with `done` of `total` of a stage done:
// each stage fills its own part of the bar, in order (the rows most of it).
int LogLoadPercent(TLogLoadStage stage, std::int64_t done, std::int64_t total);

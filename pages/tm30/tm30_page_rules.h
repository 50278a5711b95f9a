// The texts of the TM-30 page's save and report, without widgets. The bars
// and labels it shows of a measurement are draw/tm30_bars.h, which the
// report draws too.
#pragma once

#include <QString>

// The measurement file Save writes: the chosen name with the extension
// ".xls" in place of its own.
QString Tm30SavePath(const QString& chosen);
// The question before a report replaces its page files: `overwriteText`
// (the text of "M_BIN_SAVE_OVERWRITE") naming both files.
QString Tm30OverwriteQuestion(const QString& overwriteText, const QString& page1,
                              const QString& page2);
// The message after a save or report: "M_BIN_SAVE_DONE" or "M_BIN_SAVE_FAIL".
QString Tm30SaveOutcomeKey(bool ok);

// What the TM-30 page shows, without widgets: the bars and labels made from
// a measurement, and the texts of its save and report.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

#include "pages/shared/colour_bar.h"

struct TMeasureResult;

// "(Rf, Rg)" with both rounded to whole numbers.
QString RfRgLabel(float rf, float rg);
// One decimal ("0.0"); a value that rounds to zero shows without a sign.
QString OneDecimal(double v);
// The 99 sample bars at x 0..98, labelled "CES1".."CES99".
std::vector<TBar> SampleBars(const TMeasureResult& result);
// The 16 Rf,hj bars at x 1..16 labelled "0.0".
std::vector<TBar> RfHueBars(const TMeasureResult& result);
// The 16 chroma-shift bars at x 1..16, in percent, labelled "0.0%".
std::vector<TBar> ChromaShiftBars(const TMeasureResult& result);

// The measurement file Save writes: the chosen name with the extension
// ".xls" in place of its own.
QString Tm30SavePath(const QString& chosen);
// The question before a report replaces its page files: `overwriteText`
// (the text of "M_BIN_SAVE_OVERWRITE") naming both files.
QString Tm30OverwriteQuestion(const QString& overwriteText, const QString& page1,
                              const QString& page2);
// The message after a save or report: "M_BIN_SAVE_DONE" or "M_BIN_SAVE_FAIL".
QString Tm30SaveOutcomeKey(bool ok);

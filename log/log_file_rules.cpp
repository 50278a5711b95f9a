/*
 * Derives the page's file names, spectrum save kind and loading progress from plain values,
 * without touching any file.
 */
#include "log/log_file_rules.h"

#include <algorithm>
#include <cstddef>

#include "reports/report_texts.h"

QString TemporaryLogFileName(const QString& chosen) { return chosen + QStringLiteral(".xls"); }

QString LogTextFileName(const QString& chosen) {
    const qsizetype slash = chosen.lastIndexOf(u'/');
    const qsizetype dot = chosen.lastIndexOf(u'.');
    // A dot only counts when it follows the last slash (neither found gives -1 > -1, false), so
    // "dir.v2/log" becomes "dir.v2/log.txt".
    const QString base = dot > slash ? chosen.left(dot) : chosen;
    return base + QStringLiteral(".txt");
}

QString LogReportFileName(const QString& chosen) { return ReportPageFileName(chosen, QString()); }

int LogSaveKind(bool withSpectrum, bool milliWatts) {
    return !withSpectrum ? 0 : milliWatts ? 1 : 2;
}

TLogLoadStage LogLoadStageOf(TLogReadStep step) {
    switch (step) {
        case TLogReadStep::Reading:
            return TLogLoadStage::Reading;
        case TLogReadStep::Splitting:
            return TLogLoadStage::Splitting;
        case TLogReadStep::Rows:
            // Rows, and any value outside the enum, falls through to the return below.
            break;
    }
    return TLogLoadStage::Rows;
}

int LogLoadPercent(TLogLoadStage stage, std::int64_t done, std::int64_t total) {
    // Where each stage starts on the bar (the next one's start is its end).
    static constexpr int kFrom[] = {0, 15, 16, 97, 100};
    const auto s = static_cast<std::size_t>(stage);
    // With no total the stage's start is shown; for example Rows with 50 of 100 done gives 16 +
    // int(0.5 * 81) = 56.
    const double part =
        total > 0 ? std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0)
                  : 0.0;
    return kFrom[s] + static_cast<int>(part * (kFrom[s + 1] - kFrom[s]));
}

// The names of the data-logging page's files.
#include "log/log_file_rules.h"

#include <gtest/gtest.h>

#include "reports/report_test_support.h"

// Each case pairs a naming rule with the path the user chose and the path the rule must give back.
// TemporaryLogFileName appends ".xls" even to a name already ending in ".xls", and leaves spaces
// and shell characters as they are. LogTextFileName replaces only the last suffix of the file name
// with ".txt" and ignores a dot in a folder name. LogReportFileName lower-cases a final ".PDF" but
// appends ".pdf" when ".pdf" is not the last suffix.
TEST(LogFileNames, TemporaryTextAndReport) {
    const struct {
        // A plain function pointer, so all three rules can be driven by one loop over one table.
        QString (*rule)(const QString&);
        const char* chosen;
        const char* written;
    } cases[] = {
        {TemporaryLogFileName, "/data/run1", "/data/run1.xls"},
        {TemporaryLogFileName, "/data/run1.xls", "/data/run1.xls.xls"},
        {TemporaryLogFileName, "/data/a b;$(x)", "/data/a b;$(x).xls"},
        {LogTextFileName, "/data/log.csv", "/data/log.txt"},
        {LogTextFileName, "/data/log", "/data/log.txt"},
        {LogTextFileName, "/data/log.txt", "/data/log.txt"},
        {LogTextFileName, "/data/v1.2/log", "/data/v1.2/log.txt"},
        {LogTextFileName, "/data/log.tar.gz", "/data/log.tar.txt"},
        {LogReportFileName, "/data/rep", "/data/rep.pdf"},
        {LogReportFileName, "/data/rep.PDF", "/data/rep.pdf"},
        {LogReportFileName, "/data/rep.pdf", "/data/rep.pdf"},
        {LogReportFileName, "/data/rep.pdf.old", "/data/rep.pdf.old.pdf"},
    };
    // Streaming the chosen path names the failing case in the test output.
    for (const auto& c : cases)
        EXPECT_EQ(c.rule(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.written)) << c.chosen;
}

// The load's progress bar: each stage fills its own part in order, the
// rows most of it, from 0 to 100.
TEST(LogLoadProgress, StagesFillTheBarInOrder) {
    EXPECT_EQ(LogLoadPercent(TLogLoadStage::Reading, 0, 100), 0);
    EXPECT_EQ(LogLoadPercent(TLogLoadStage::ChartPoints, 10, 10), 100);
    // before carries the last percent across stage boundaries, so the check also covers the jump
    // from one stage's end to the next stage's start.
    int before = 0;
    for (const TLogReadStep step :
         {TLogReadStep::Reading, TLogReadStep::Splitting, TLogReadStep::Rows}) {
        const TLogLoadStage stage = LogLoadStageOf(step);
        // Steps of 125 up to 1000 give nine samples per stage, with 0 and 1000 included.
        for (int done = 0; done <= 1000; done += 125) {
            const int p = LogLoadPercent(stage, done, 1000);
            EXPECT_GE(p, before) << static_cast<int>(step) << " " << done;
            before = p;
        }
    }
    // All three read steps must end at or below the point where the chart-points stage begins.
    EXPECT_LE(before, LogLoadPercent(TLogLoadStage::ChartPoints, 0, 10));
    // The rows stage spans at least half the bar, measured as its percent with everything done
    // minus its percent with nothing done.
    const int rows =
        LogLoadPercent(TLogLoadStage::Rows, 1, 1) - LogLoadPercent(TLogLoadStage::Rows, 0, 1);
    EXPECT_GE(rows, 50);
    // Nothing to do, or more done than there is: the stage's start and end.
    EXPECT_EQ(LogLoadPercent(TLogLoadStage::Rows, 5, 0), LogLoadPercent(TLogLoadStage::Rows, 0, 1));
    EXPECT_EQ(LogLoadPercent(TLogLoadStage::Reading, 9, 3),
              LogLoadPercent(TLogLoadStage::Splitting, 0, 1));
}

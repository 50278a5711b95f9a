// The names of the data-logging page's files.
#include "log/log_file_rules.h"

#include <gtest/gtest.h>

#include "reports/report_test_support.h"

TEST(LogFileNames, TemporaryTextAndReport) {
    const struct {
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
    for (const auto& c : cases)
        EXPECT_EQ(c.rule(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.written)) << c.chosen;
}

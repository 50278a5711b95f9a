#include "log/log_file_rules.h"

#include "reports/report_texts.h"

QString TemporaryLogFileName(const QString& chosen) { return chosen + QStringLiteral(".xls"); }

QString LogTextFileName(const QString& chosen) {
    const qsizetype slash = chosen.lastIndexOf(u'/');
    const qsizetype dot = chosen.lastIndexOf(u'.');
    const QString base = dot > slash ? chosen.left(dot) : chosen;
    return base + QStringLiteral(".txt");
}

QString LogReportFileName(const QString& chosen) { return ReportPageFileName(chosen, QString()); }

int LogSaveKind(bool withSpectrum, bool milliWatts) {
    return !withSpectrum ? 0 : milliWatts ? 1 : 2;
}

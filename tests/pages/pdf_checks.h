// Checks of a written report page with the PDF tools: version 1.4, one A4
// page, one 1587 x 2245 RGB JPEG.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

inline int RunTool(const QString& program, const QStringList& arguments, QString* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(60000)) return -1;
    *output = QString::fromLocal8Bit(p.readAll());
    return p.exitCode();
}

inline void ExpectOnePageA2JpegPdf(const QString& path) {
    SCOPED_TRACE(path.toStdString());
    QString info;
    ASSERT_EQ(RunTool("pdfinfo", {path}, &info), 0) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("PDF version:\\s+1\\.4"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595 x 841 pts")));
    QString list;
    ASSERT_EQ(RunTool("pdfimages", {"-list", path}, &list), 0);
    EXPECT_TRUE(list.contains(QRegularExpression("image\\s+1587\\s+2245\\s+rgb\\s+3\\s+8\\s+jpeg")))
        << list.toStdString();
    EXPECT_EQ(list.count(QStringLiteral("image")), 1);
}

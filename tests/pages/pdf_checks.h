// Checks of a written report page with the PDF tools.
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

// A report page written as a document: PDF 1.4, one A4 page, its texts
// (the given ones among them) found by pdftotext, its fonts embedded, and no
// page-sized picture standing for the page.
inline void ExpectOnePageDocumentPdf(const QString& path, const QStringList& texts = {}) {
    SCOPED_TRACE(path.toStdString());
    QString info;
    ASSERT_EQ(RunTool("pdfinfo", {path}, &info), 0) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("PDF version:\\s+1\\.4"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n")));
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595 x 841 pts")));
    QString words;
    ASSERT_EQ(RunTool("pdftotext", {path, "-"}, &words), 0);
    for (const QString& text : texts)
        EXPECT_TRUE(words.contains(text)) << "missing " << text.toStdString();
    QString fonts;
    ASSERT_EQ(RunTool("pdffonts", {path}, &fonts), 0);
    const QStringList lines = fonts.split('\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_FALSE(lines.isEmpty()) << fonts.toStdString();
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains(
            QRegularExpression("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$")))
            << "not embedded: " << line.toStdString();
    QString list;
    ASSERT_EQ(RunTool("pdfimages", {"-list", path}, &list), 0);
    EXPECT_FALSE(list.contains(QRegularExpression("image\\s+(1587\\s+2245|1123\\s+1587)")))
        << list.toStdString();
}

// Helpers of the report-layer tests: a Qt application, the poppler tools and
// small JPEG fixtures.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// A widgets application: the report charts are graphics widgets.
inline void EnsureGuiApplication() {
    static int argc = 1;
    static char name[] = "test_reports";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

struct TToolRun {
    int ExitCode = -1;
    QString Output;
};

// Runs a command-line tool (no shell) and returns its exit code and output.
inline TToolRun RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    TToolRun run;
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) return run;
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Output = QString::fromLocal8Bit(process.readAll());
    return run;
}

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A report page written as a document: PDF 1.4, one page of the given size
// in points, no picture standing for the page (at most maxImages pictures:
// logos and diagram backgrounds), every given text found by pdftotext and
// every font embedded (pdffonts).
#include <gtest/gtest.h>

#include <QPointF>
#include <QRectF>
#include <QRegularExpression>
#include <QStringList>
#include <vector>

inline void ExpectDocumentPdf(const QString& path, const QStringList& texts,
                              const QString& pageSize = QStringLiteral("595 x 841 pts"),
                              int maxImages = 20) {
    SCOPED_TRACE(path.toStdString());
    const TToolRun info = RunTool("pdfinfo", {path});
    ASSERT_EQ(info.ExitCode, 0) << info.Output.toStdString();
    EXPECT_TRUE(info.Output.contains(QRegularExpression("PDF version:\\s+1\\.4")))
        << info.Output.toStdString();
    EXPECT_TRUE(info.Output.contains(QRegularExpression("Pages:\\s+1\\n")));
    EXPECT_TRUE(
        info.Output.contains(QRegularExpression(QStringLiteral("Page size:\\s+") + pageSize)))
        << info.Output.toStdString();
    const TToolRun words = RunTool("pdftotext", {path, "-"});
    for (const QString& text : texts)
        EXPECT_TRUE(words.Output.contains(text))
            << "missing " << text.toStdString() << " in " << words.Output.toStdString();
    const TToolRun fonts = RunTool("pdffonts", {path});
    const QStringList lines = fonts.Output.split('\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_FALSE(lines.isEmpty()) << fonts.Output.toStdString();
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains(
            QRegularExpression("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$")))
            << "not embedded: " << line.toStdString();
    const TToolRun images = RunTool("pdfimages", {"-list", path});
    EXPECT_LE(images.Output.count(QRegularExpression("\\n\\s*\\d+\\s+\\d+\\s+image")), maxImages)
        << images.Output.toStdString();
    EXPECT_FALSE(images.Output.contains(QRegularExpression("image\\s+1587\\s+2245")))
        << images.Output.toStdString();
}

// A word pdftotext finds on a page, its box in the pixels of a page drawn
// `pageWidth` pixels wide.
struct TPdfWord {
    QString Text;
    QRectF Box;
};

inline std::vector<TPdfWord> PdfWords(const QString& pdf, int pageWidth) {
    const TToolRun run = RunTool("pdftotext", {"-bbox", pdf, "-"});
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    const QRegularExpressionMatch size =
        QRegularExpression(R"re(<page width="([\d.]+)")re").match(run.Output);
    if (!size.hasMatch()) return {};
    const double scale = pageWidth / size.captured(1).toDouble();
    const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<TPdfWord> words;
    for (QRegularExpressionMatchIterator it = word.globalMatch(run.Output); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString text = m.captured(5);
        text.replace("&lt;", "<")
            .replace("&gt;", ">")
            .replace("&quot;", "\"")
            .replace("&amp;", "&");
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.push_back({text, QRectF(topLeft * scale, bottomRight * scale)});
    }
    return words;
}

// A text of exactly 300 characters: the head, then words "part1", "part2"
// ..., then the tail.
inline QString LongText(const QString& head, const QString& tail) {
    QString text = head;
    for (int k = 1; text.size() + tail.size() + 1 < 300; ++k)
        text += QStringLiteral(" part%1").arg(k);
    return text.left(300 - tail.size() - 1) + u' ' + tail;
}

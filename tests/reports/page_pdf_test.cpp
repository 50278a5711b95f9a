/*
 * Checks that a page painted through a QPainter callback is saved as a one-page A4 PDF that holds
 * real text in an embedded font rather than a picture. It also checks that saving replaces an
 * existing file and fails without leaving a file on bad input. Further tests cover the JPEG
 * encoder's baseline three-component frame, the blank page canvas and the report font substitutes.
 * The PDF is inspected by running the command-line tools through RunTool in the fixture's
 * temporary folder, so the tools must be installed and a GUI application object must exist.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFontInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "jpeg_fixtures.h"
#include "report_test_support.h"
#include "reports/jpeg_writer.h"
#include "reports/page_canvas.h"
#include "reports/save_page_as_pdf.h"

namespace {

using jpeg_fixtures::FindMarker;

// A page with four coloured quarters, so a rendering shows orientation, and
// a line of text.
void QuarteredPage(QPainter& p, QSize size = kA2PagePixels) {
    // Halves round down and the right and bottom parts take the remainder, so a width of 1587
    // gives 793 and 794 pixels and the fills meet with no gap. The bottom-right quarter keeps the
    // page background, which the render check expects to be white, and the text is drawn inside
    // it.
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    p.fillRect(0, 0, w, h, QColor(255, 0, 0));
    p.fillRect(w, 0, size.width() - w, h, QColor(0, 0, 255));
    p.fillRect(0, h, w, size.height() - h, QColor(0, 160, 0));
    p.setFont(ReportFont("Calibri", 20));
    p.setPen(Qt::black);
    p.drawText(QRect(w + 20, h + 20, w - 40, 60), Qt::AlignLeft,
               QStringLiteral("CCT 6504 K, test location"));
}

QImage QuarteredImage() {
    QImage page = NewPageImage();
    QPainter p(&page);
    QuarteredPage(p);
    return page;
}

// True when each channel is within tolerance of the expected colour, so anti-aliasing in the
// renderer does not fail the check; with 40, a green of 160 accepts 120 to 200.
bool Near(QRgb pixel, QColor expected, int tolerance = 40) {
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

class PdfTest : public ::testing::Test {
protected:
    // Painting and font lookup need the application object, and every path below depends on the
    // temporary folder being valid.
    void SetUp() override {
        EnsureGuiApplication();
        ASSERT_TRUE(dir.isValid());
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    // A non-zero exit is recorded as a failure without stopping the test, and the output is still
    // returned for the pattern checks.
    QString Tool(const QString& tool, const QString& pdf) {
        const TToolRun run = RunTool(tool, {pdf});
        EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
        return run.Output;
    }
    // pdftoppm's rendering of page 1 at the given resolution.
    QImage Render(const QString& pdf, int dpi) {
        // With -singlefile, pdftoppm writes exactly prefix.png with no page-number suffix, so the
        // file name is known; a failed run gives a null image that callers assert against.
        const QString prefix = Path("render");
        const TToolRun run =
            RunTool("pdftoppm", {"-png", "-r", QString::number(dpi), "-singlefile", pdf, prefix});
        EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
        return QImage(prefix + ".png");
    }

    QTemporaryDir dir;
};

// The page must come out at 595 x 841 points, A4, even though it was painted at the A2 pixel size.
void ExpectOneA4Page(const QString& info) {
    EXPECT_TRUE(info.contains(QRegularExpression("PDF version:\\s+1\\.4"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595 x 841 pts")))
        << info.toStdString();
}

TEST_F(PdfTest, PageIsDrawnAsADocumentOnOneA4Page) {
    const QString pdf = Path("rep_p1.pdf");
    ASSERT_TRUE(SavePageAsPdf(
        kA2PagePixels, [](QPainter& p) { QuarteredPage(p); }, pdf));
    ExpectOneA4Page(Tool("pdfinfo", pdf));
    // The text is text in an embedded font, and no picture stands for the page.
    EXPECT_TRUE(Tool("pdftotext", pdf).isEmpty());  // written to rep_p1.txt
    // Without an output name, pdftotext writes beside the PDF and prints nothing, so the text is
    // read from that file.
    EXPECT_TRUE(ReadAll(Path("rep_p1.txt")).contains("CCT 6504 K, test location"));
    const QString fonts = Tool("pdffonts", pdf);
    EXPECT_TRUE(fonts.contains("Carlito")) << fonts.toStdString();
    // The pdffonts row must show yes in the embedded column, then the subset and unicode columns,
    // an object number and generation 0.
    EXPECT_TRUE(
        fonts.contains(QRegularExpression("Carlito.*\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+0")))
        << "font not embedded: " << fonts.toStdString();
    const TToolRun images = RunTool("pdfimages", {"-list", pdf});
    // pdfimages -list gives one row per image whose type column says image, so a count of zero
    // means no raster picture.
    EXPECT_EQ(images.Output.count(QStringLiteral("image")), 0) << images.Output.toStdString();
    // The quarters fill the page the right way up.
    const QImage r = Render(pdf, 18);
    ASSERT_FALSE(r.isNull());
    EXPECT_TRUE(Near(r.pixel(5, 5), QColor(255, 0, 0)));
    EXPECT_TRUE(Near(r.pixel(r.width() - 5, 5), QColor(0, 0, 255)));
    EXPECT_TRUE(Near(r.pixel(5, r.height() - 5), QColor(0, 160, 0)));
    EXPECT_TRUE(Near(r.pixel(r.width() - 5, r.height() - 5), QColor(255, 255, 255)));
}

TEST_F(PdfTest, ExistingPdfIsReplacedAndFailuresLeaveNothing) {
    const QString pdf = Path("rep.pdf");
    // A 100000-byte file of x characters sits at the target first, so a PDF header at the start
    // shows it was replaced.
    ASSERT_TRUE(WriteAll(pdf, QByteArray(100000, 'x')));
    ASSERT_TRUE(SavePageAsPdf(
        kA2PagePixels, [](QPainter& p) { QuarteredPage(p); }, pdf));
    EXPECT_TRUE(ReadAll(pdf).startsWith("%PDF-1.4"));
    const auto paint = [](QPainter& p) { QuarteredPage(p); };
    // One failure per input: a page of zero width, a folder that does not exist, and an empty
    // path. The first must leave no partial file.
    EXPECT_FALSE(SavePageAsPdf(QSize(0, 10), paint, Path("a.pdf")));
    EXPECT_FALSE(SavePageAsPdf(kA2PagePixels, paint, Path("no/such/folder/b.pdf")));
    EXPECT_FALSE(SavePageAsPdf(kA2PagePixels, paint, QString()));
    EXPECT_FALSE(QFile::exists(Path("a.pdf")));
    // A folder in the file's place keeps its place.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.pdf"));
    EXPECT_FALSE(SavePageAsPdf(kA2PagePixels, paint, Path("taken.pdf")));
    EXPECT_TRUE(QFileInfo(Path("taken.pdf")).isDir());
}

TEST_F(PdfTest, EncodedPageIsBaselineRgbAtQuality90) {
    std::vector<unsigned char> data;
    ASSERT_TRUE(EncodeJpeg(QuarteredImage(), kPageJpegQuality, data));
    const QByteArray jpeg(reinterpret_cast<const char*>(data.data()),
                          static_cast<qsizetype>(data.size()));
    // After the 0xFF byte and the marker come two length bytes and a precision byte, so the height
    // is at +5, the width at +7 and the component count at +9.
    const qsizetype sof = FindMarker(jpeg, 0xC0);
    ASSERT_GE(sof, 0) << "no baseline frame header";
    EXPECT_EQ(static_cast<unsigned char>(jpeg[sof + 9]), 3);  // components
    EXPECT_EQ(FindMarker(jpeg, 0xC2), -1);
    // Height and width of the frame.
    EXPECT_EQ((static_cast<unsigned char>(jpeg[sof + 5]) << 8) |
                  static_cast<unsigned char>(jpeg[sof + 6]),
              2245);
    EXPECT_EQ((static_cast<unsigned char>(jpeg[sof + 7]) << 8) |
                  static_cast<unsigned char>(jpeg[sof + 8]),
              1587);
    // Quality 90 scales the standard luminance table's first entry (16) to 3.
    const qsizetype dqt = FindMarker(jpeg, 0xDB);
    ASSERT_GE(dqt, 0);
    // After the marker, two length bytes and one table-id byte, the first table entry sits at +5.
    EXPECT_EQ(static_cast<unsigned char>(jpeg[dqt + 5]), 3);
}

TEST(PageCanvas, WhitePageOfThePixelSizeAt96Dpi) {
    EnsureGuiApplication();
    const QImage page = NewPageImage();
    ASSERT_EQ(page.size(), QSize(1587, 2245));
    EXPECT_EQ(page.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(1586, 2244), qRgb(255, 255, 255));
    EXPECT_EQ(page.logicalDpiX(), 96);
    EXPECT_EQ(page.logicalDpiY(), 96);
    EXPECT_TRUE(NewPageImage(QSize(0, 10)).isNull());
}

TEST(PageCanvas, NamedFontsResolveToInstalledFamilies) {
    EnsureGuiApplication();
    const struct {
        const char* named;
        const char* installed;
    } cases[] = {{"Calibri", "Carlito"},
                 {"Tahoma", "DejaVu Sans"},
                 {"Droid Sans Fallback", "Droid Sans Fallback"}};
    // The check uses the family the font system actually resolved, so a missing substitute shows
    // up as a wrong family.
    for (const auto& c : cases) {
        const QFont font = ReportFont(c.named, 12);
        EXPECT_EQ(QFontInfo(font).family(), QString(c.installed)) << c.named;
    }
}

}  // namespace

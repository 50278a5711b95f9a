/*
 * Tests the JPEG-to-PDF wrapper, the page JPEG encoder and the page-saving path by running
 * pdfinfo, pdfimages and pdftoppm through RunTool on what they write. PdfTest gives each test a
 * fresh temporary folder, plus helpers that check pdfinfo's fields and render page 1 to a PNG. The
 * layout cases wrap gray, RGB and CMYK fixtures made directly with libjpeg. The bad cases each
 * spoil one valid JPEG and require false with no PDF left behind. SavePageTest checks that the
 * page image in the settings folder never outlives a save, and the PageCanvas tests pin the blank
 * page and the font substitutions.
 */
#include "reports/jpeg_to_pdf.h"

#include <gtest/gtest.h>

#include <QDir>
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
using jpeg_fixtures::UniformJpeg;

// A page with four coloured quarters, so a rendering shows orientation.
QImage QuarteredPage() {
    // The right and bottom quarters take the remainder of the halving, so an odd side such as 1587
    // leaves no unpainted column.
    QImage page = NewPageImage();
    QPainter p(&page);
    const int w = page.width() / 2;
    const int h = page.height() / 2;
    p.fillRect(0, 0, w, h, QColor(255, 0, 0));
    p.fillRect(w, 0, page.width() - w, h, QColor(0, 0, 255));
    p.fillRect(0, h, w, page.height() - h, QColor(0, 160, 0));
    return page;  // bottom right stays white
}

// Each channel is checked on its own against the tolerance. The default of 40 absorbs JPEG loss
// and rendering drift, and a caller can widen it.
bool Near(QRgb pixel, QColor expected, int tolerance = 40) {
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

class PdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        ASSERT_TRUE(dir.isValid());
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    // pdfinfo's fields of the file.
    QString PdfInfo(const QString& pdf) {
        // A non-zero exit fails the current test, but the output is still returned so the caller's
        // checks can print it.
        const TToolRun run = RunTool("pdfinfo", {pdf});
        EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
        return run.Output;
    }
    // pdftoppm's rendering of page 1 at the given resolution.
    QImage Render(const QString& pdf, int dpi) {
        // With -singlefile, pdftoppm writes prefix.png without a page-number suffix, and the load
        // below depends on that name. A failed run yields a null image.
        const QString prefix = Path("render");
        const TToolRun run =
            RunTool("pdftoppm", {"-png", "-r", QString::number(dpi), "-singlefile", pdf, prefix});
        EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
        return QImage(prefix + ".png");
    }

    QTemporaryDir dir;
};

// The newline after the page count keeps a count such as 10 or 12 from passing as 1.
void ExpectOneA4Page(const QString& info) {
    EXPECT_TRUE(info.contains(QRegularExpression("PDF version:\\s+1\\.4"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595 x 841 pts")))
        << info.toStdString();
}

TEST_F(PdfTest, A2PageWrapsUnchangedIntoOneA4Page) {
    const QString jpeg = Path("page.jpg");
    const QString pdf = Path("page.pdf");
    ASSERT_TRUE(WriteJpegFile(QuarteredPage(), jpeg));
    ASSERT_TRUE(ConvertJpegToPdf(jpeg, pdf));

    ExpectOneA4Page(PdfInfo(pdf));
    const TToolRun list = RunTool("pdfimages", {"-list", pdf});
    ASSERT_EQ(list.ExitCode, 0);
    const QStringList lines = list.Output.split('\n', Qt::SkipEmptyParts);
    // pdfimages -list prints two heading lines before one line per image, so exactly one image is
    // embedded. It must keep the page's 1587 x 2245 size, with 3 components of 8 bits, stored as
    // JPEG.
    ASSERT_EQ(lines.size(), 3) << list.Output.toStdString();  // two heading lines, one image
    EXPECT_TRUE(
        lines[2].contains(QRegularExpression("image\\s+1587\\s+2245\\s+rgb\\s+3\\s+8\\s+jpeg")))
        << list.Output.toStdString();

    ASSERT_EQ(RunTool("pdfimages", {"-j", pdf, Path("extracted")}).ExitCode, 0);
    // pdfimages -j writes the embedded stream back as extracted-000.jpg. Byte equality with the
    // input shows the wrapper embeds the JPEG without re-encoding it.
    EXPECT_EQ(ReadAll(Path("extracted-000.jpg")), ReadAll(jpeg));

    // The page fills the sheet, upright: quarters in place.
    const QImage png = Render(pdf, 36);
    // The render is at 36 dpi, so the 595 x 841 point sheet gives 297.5 x 420.5 pixels, expected
    // as 298 x 421. The probes at x 70 and 220 and y 100 and 320 fall on either side of the split
    // near (149, 210), one in each quarter.
    ASSERT_EQ(png.size(), QSize(298, 421));
    EXPECT_TRUE(Near(png.pixel(70, 100), QColor(255, 0, 0)));
    EXPECT_TRUE(Near(png.pixel(220, 100), QColor(0, 0, 255)));
    EXPECT_TRUE(Near(png.pixel(70, 320), QColor(0, 160, 0)));
    EXPECT_TRUE(Near(png.pixel(220, 320), QColor(255, 255, 255)));
}

TEST_F(PdfTest, EncodedPageIsBaselineRgbAtQuality90) {
    std::vector<unsigned char> data;
    ASSERT_TRUE(EncodeJpeg(QuarteredPage(), kPageJpegQuality, data));
    const QByteArray jpeg(reinterpret_cast<const char*>(data.data()),
                          static_cast<qsizetype>(data.size()));
    const qsizetype sof = FindMarker(jpeg, 0xC0);
    ASSERT_GE(sof, 0) << "no baseline frame header";
    // The components count sits 9 bytes after the frame marker, past the two marker bytes, the two
    // length bytes, the precision byte and the two bytes each of height and width.
    EXPECT_EQ(static_cast<unsigned char>(jpeg[sof + 9]), 3);  // components
    // No 0xC2 frame header means the data is not progressive.
    EXPECT_EQ(FindMarker(jpeg, 0xC2), -1);

    // Quality 90 scales the standard luminance table's first entry (16) to 3.
    const qsizetype dqt = FindMarker(jpeg, 0xDB);
    ASSERT_GE(dqt, 0);
    // The offset of 5 skips the marker, the length and the precision/table byte to reach the first
    // table entry. At quality 90 the scale is 200 - 2 * 90 = 20 percent, and (16 * 20 + 50) / 100
    // = 3.
    EXPECT_EQ(static_cast<unsigned char>(jpeg[dqt + 5]), 3);
    EXPECT_EQ(ReadJpegInfo(jpeg)->Width, 1587);
    EXPECT_EQ(ReadJpegInfo(jpeg)->Height, 2245);
}

struct LayoutCase {
    const char* name;
    std::vector<unsigned char> pixel;
    // This is matched as a whole word followed by whitespace in the pdfimages listing.
    const char* colourSpace;  // as pdfimages lists it
    QColor rendered;
    // The CMYK case widens this to 60 for its inverted CMYK source.
    int tolerance = 40;
};

class PdfLayoutTest : public PdfTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(PdfLayoutTest, WrapsByTheFrameHeader) {
    const LayoutCase& c = GetParam();
    const QString jpeg = Path("in.jpg");
    const QString pdf = Path("out.pdf");
    // The fixture is 64 x 48. The listing must report these same dimensions and the colour space
    // of the case, both of which come only from the JPEG's frame header.
    ASSERT_TRUE(WriteAll(jpeg, UniformJpeg(64, 48, c.pixel)));
    ASSERT_TRUE(ConvertJpegToPdf(jpeg, pdf));
    ExpectOneA4Page(PdfInfo(pdf));
    const TToolRun list = RunTool("pdfimages", {"-list", pdf});
    EXPECT_TRUE(list.Output.contains(
        QRegularExpression(QString("image\\s+64\\s+48\\s+%1\\s").arg(c.colourSpace))))
        << list.Output.toStdString();
    const QImage png = Render(pdf, 18);
    ASSERT_FALSE(png.isNull());
    // The fixture is uniform, so the centre pixel of the 18 dpi render must show its colour. On
    // failure, the pixel is printed in hex.
    EXPECT_TRUE(Near(png.pixel(png.width() / 2, png.height() / 2), c.rendered, c.tolerance))
        << std::hex << png.pixel(png.width() / 2, png.height() / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PdfLayoutTest,
    ::testing::Values(LayoutCase{"Gray", {128}, "gray", QColor(128, 128, 128)},
                      LayoutCase{"Rgb", {0, 0, 255}, "rgb", QColor(0, 0, 255)},
                      // Red as C 0 M 1 Y 1 K 0, stored inverted.
                      LayoutCase{"Cmyk", {255, 0, 0, 255}, "cmyk", QColor(237, 28, 36), 60}),
    [](const auto& info) { return std::string(info.param.name); });

// The xref table points at each object.
TEST(PdfStructure, CrossReferenceOffsetsPointAtTheirObjects) {
    // BuildJpegPdf returns the PDF bytes without touching a file, so the offsets are checked on
    // exactly what would be written.
    const QByteArray pdf = BuildJpegPdf(UniformJpeg(8, 8, {10, 20, 30}));
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_TRUE(pdf.startsWith("%PDF-1.4\n"));
    EXPECT_TRUE(pdf.endsWith("%%EOF\n"));
    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    ASSERT_GT(startxref, 0);
    // startxref is searched from the end. Adding 10 skips "startxref\n", and the next line holds
    // the byte offset of the xref table.
    const qsizetype xref = pdf.mid(startxref + 10).split('\n').first().toLongLong();
    // The "0 6" subsection covers objects 0 to 5.
    ASSERT_TRUE(pdf.mid(xref).startsWith("xref\n0 6\n"));
    const QList<QByteArray> entries = pdf.mid(xref).split('\n');
    for (int object = 1; object <= 5; ++object) {
        const qsizetype offset = entries[2 + object].left(10).toLongLong();
        EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(object) + " 0 obj\n")) << object;
    }
}

// Each case spoils a valid JPEG.
struct BadCase {
    const char* name;
    QByteArray (*make)(const QByteArray& good);
};

// Writes a big-endian 16-bit value, the byte order of JPEG segment lengths and frame dimensions.
// The data is taken by value, so the good JPEG passed in stays unchanged.
QByteArray SetWord(QByteArray data, qsizetype at, int value) {
    data[at] = static_cast<char>(value >> 8);
    data[at + 1] = static_cast<char>(value & 0xFF);
    return data;
}

class BadJpegTest : public PdfTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadJpegTest, GivesFalseAndNoPdf) {
    const QByteArray good = UniformJpeg(32, 16, {200, 100, 50});
    // The source must first parse, so each failure below comes from the one spoilt part alone.
    ASSERT_TRUE(ReadJpegInfo(good).has_value());
    const QString jpeg = Path("bad.jpg");
    const QString pdf = Path("bad.pdf");
    ASSERT_TRUE(WriteAll(jpeg, GetParam().make(good)));
    EXPECT_FALSE(ConvertJpegToPdf(jpeg, pdf));
    // Failing input must leave no PDF, not even an empty or partial one.
    EXPECT_FALSE(QFile::exists(pdf));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadJpegTest,
    ::testing::Values(
        BadCase{"Empty", [](const QByteArray&) { return QByteArray(); }},
        BadCase{
            "NotAJpeg",
            [](const QByteArray&) { return QByteArray("\x89PNG\r\n\x1a\n and more bytes", 24); }},
        BadCase{"OnlySoi", [](const QByteArray&) { return QByteArray("\xFF\xD8", 2); }},
        BadCase{"TruncatedInTheScan", [](const QByteArray& g) { return g.left(g.size() - 20); }},
        BadCase{"TruncatedInTheHeader",
                [](const QByteArray& g) { return g.left(FindMarker(g, 0xC0) + 6); }},
        BadCase{"NoFrameHeader",
                [](const QByteArray& g) {
                    const qsizetype sof = FindMarker(g, 0xC0);
                    // A segment's length counts its own two bytes but not the marker, so removing
                    // 2 + length drops the whole frame header segment.
                    const int length = (static_cast<unsigned char>(g[sof + 2]) << 8) |
                                       static_cast<unsigned char>(g[sof + 3]);
                    QByteArray d = g;
                    return d.remove(sof, 2 + length);
                }},
        BadCase{"MarkerLengthPastTheEnd",
                [](const QByteArray& g) { return SetWord(g, FindMarker(g, 0xDB) + 2, 0xFFF0); }},
        BadCase{"MarkerLengthBelowTwo",
                [](const QByteArray& g) { return SetWord(g, FindMarker(g, 0xDB) + 2, 1); }},
        BadCase{"ZeroWidth",
                [](const QByteArray& g) { return SetWord(g, FindMarker(g, 0xC0) + 7, 0); }},
        BadCase{"ZeroHeight",
                [](const QByteArray& g) { return SetWord(g, FindMarker(g, 0xC0) + 5, 0); }},
        BadCase{"OversizedWidth",
                [](const QByteArray& g) { return SetWord(g, FindMarker(g, 0xC0) + 7, 65535); }},
        BadCase{"TwelveBitSamples",
                [](const QByteArray& g) {
                    QByteArray d = g;
                    // The byte 4 after the frame marker is the sample precision.
                    d[FindMarker(g, 0xC0) + 4] = 12;
                    return d;
                }},
        BadCase{"LosslessFrame",
                [](const QByteArray& g) {
                    QByteArray d = g;
                    // The byte 1 after the frame marker's 0xFF is its type. Changing it turns the
                    // baseline frame into a lossless one.
                    d[FindMarker(g, 0xC0) + 1] = static_cast<char>(0xC3);
                    return d;
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PdfTest, MissingJpegOrUnwritableTargetGivesFalse) {
    const QString jpeg = Path("ok.jpg");
    ASSERT_TRUE(WriteAll(jpeg, UniformJpeg(16, 16, {1, 2, 3})));
    // Covers a missing input, a target in a folder that does not exist, and a target path already
    // taken by a directory.
    EXPECT_FALSE(ConvertJpegToPdf(Path("absent.jpg"), Path("a.pdf")));
    EXPECT_FALSE(QFile::exists(Path("a.pdf")));
    EXPECT_FALSE(ConvertJpegToPdf(jpeg, Path("no/such/folder/a.pdf")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.pdf"));
    EXPECT_FALSE(ConvertJpegToPdf(jpeg, Path("taken.pdf")));
}

TEST_F(PdfTest, ExistingPdfIsReplaced) {
    const QString jpeg = Path("ok.jpg");
    const QString pdf = Path("old.pdf");
    ASSERT_TRUE(WriteAll(jpeg, UniformJpeg(16, 16, {1, 2, 3})));
    ASSERT_TRUE(WriteAll(pdf, QByteArray(100000, 'x')));
    ASSERT_TRUE(ConvertJpegToPdf(jpeg, pdf));
    // The old file has 100000 bytes. An exact match with the freshly built bytes shows the file is
    // replaced whole, with no old tail left behind.
    EXPECT_EQ(ReadAll(pdf), BuildJpegPdf(ReadAll(jpeg)));
}

class SavePageTest : public PdfTest {
protected:
    // This is the page image that SavePageAsPdf keeps in the settings folder between encoding and
    // wrapping.
    QString PageImage() const { return QDir(settings()).filePath("logReport.jpg"); }
    QString settings() const { return dir.filePath("settings"); }
    void SetUp() override {
        PdfTest::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkdir("settings"));
    }
};

TEST_F(SavePageTest, TwoPagesInARowLeaveTwoPdfsAndNoPageImage) {
    QImage second = NewPageImage();
    second.fill(QColor(0, 0, 255));
    // The page image must be gone after each save, not only after the last one.
    ASSERT_TRUE(SavePageAsPdf(QuarteredPage(), Path("rep_p1.pdf"), settings()));
    EXPECT_FALSE(QFile::exists(PageImage()));
    ASSERT_TRUE(SavePageAsPdf(second, Path("rep_p2.pdf"), settings()));
    EXPECT_FALSE(QFile::exists(PageImage()));
    ExpectOneA4Page(PdfInfo(Path("rep_p1.pdf")));
    ExpectOneA4Page(PdfInfo(Path("rep_p2.pdf")));
    // At 18 dpi, (30, 40) lies in the top-left quarter: red on the first page and blue on the
    // second. This shows the second save did not reuse the first page's image.
    EXPECT_TRUE(Near(Render(Path("rep_p1.pdf"), 18).pixel(30, 40), QColor(255, 0, 0)));
    EXPECT_TRUE(Near(Render(Path("rep_p2.pdf"), 18).pixel(30, 40), QColor(0, 0, 255)));
}

TEST_F(SavePageTest, StalePageImageIsReplacedThenDeleted) {
    // A page image of another size left by an earlier run.
    ASSERT_TRUE(WriteAll(PageImage(), UniformJpeg(40, 30, {0, 255, 0})));
    ASSERT_TRUE(SavePageAsPdf(QuarteredPage(), Path("rep.pdf"), settings()));
    EXPECT_FALSE(QFile::exists(PageImage()));
    EXPECT_TRUE(RunTool("pdfimages", {"-list", Path("rep.pdf")})
                    .Output.contains(QRegularExpression("1587\\s+2245")));
}

TEST_F(SavePageTest, FailuresGiveFalseAndLeaveNothing) {
    // The failing inputs are an empty settings path, a missing settings folder, a null page and a
    // target folder that does not exist.
    EXPECT_FALSE(SavePageAsPdf(QuarteredPage(), Path("a.pdf"), QString()));
    EXPECT_FALSE(SavePageAsPdf(QuarteredPage(), Path("b.pdf"), Path("no/such/settings")));
    EXPECT_FALSE(SavePageAsPdf(QImage(), Path("c.pdf"), settings()));
    EXPECT_FALSE(SavePageAsPdf(QuarteredPage(), Path("no/such/folder/d.pdf"), settings()));
    // No failure may leave the page image behind.
    EXPECT_FALSE(QFile::exists(PageImage()));
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
        EXPECT_FALSE(QFile::exists(Path(name))) << name;
    // The next page is written as usual.
    EXPECT_TRUE(SavePageAsPdf(QuarteredPage(), Path("e.pdf"), settings()));
}

TEST(PageCanvas, WhitePageOfThePixelSizeAt96Dpi) {
    EnsureGuiApplication();
    const QImage page = NewPageImage();
    // The default page is 1587 x 2245 pixels, white at both corners, with a logical resolution of
    // 96 dpi on both axes.
    ASSERT_EQ(page.size(), QSize(1587, 2245));
    EXPECT_EQ(page.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(1586, 2244), qRgb(255, 255, 255));
    EXPECT_EQ(page.logicalDpiX(), 96);
    EXPECT_EQ(page.logicalDpiY(), 96);
    // A zero dimension gives a null image rather than a page.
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
    for (const auto& c : cases) {
        const QFont font = ReportFont(c.named, 12);
        // QFontInfo reports the family actually matched, so this checks the installed substitute,
        // not the requested name.
        EXPECT_EQ(QFontInfo(font).family(), QString(c.installed)) << c.named;
    }
}

}  // namespace

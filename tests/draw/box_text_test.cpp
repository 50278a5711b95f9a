// Texts in boxes: a free text shortened with an ellipsis, a value set
// smaller, and neither drawn past its box.
#include "draw/box_text.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "draw/draw_support.h"

namespace {

// A text of many words, used whole on one line, three times over for the wrapped case, and
// shortened at widths below its own advance.
const QString kLong =
    QStringLiteral("Long light source description of the panel on the ceiling of the east room");

// Set in pixels, so pixelSize() is positive; a font from PointFont reports a pixelSize() of -1,
// which is how the fitting test tells the two kinds apart.
QFont PixelFont(int pixels) {
    QFont font(QString::fromLatin1(kReportFamily));
    font.setPixelSize(pixels);
    return font;
}

QFont PointFont(double points) {
    QFont font(QString::fromLatin1(kReportFamily));
    font.setPointSizeF(points);
    return font;
}

// Ink (any pixel that is not white) inside and outside the box.
struct TInk {
    int Inside = 0, Outside = 0;
};
// Scans every pixel of the image. QRect::contains takes the right and bottom edges as inside, so a
// box of (20, 20, 300, 50) holds x 20 to 319 and y 20 to 69, and a pixel at x 320 counts as
// outside.
TInk InkOf(const QImage& image, const QRect& box) {
    TInk ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++(box.contains(x, y) ? ink.Inside : ink.Outside);
    return ink;
}

TEST(BoxText, AFreeTextIsShortenedToItsWidthWithAnEllipsis) {
    EnsureDrawApp();
    // The small image only gives the painter a device; the metrics are made on the same device, so
    // their widths are the ones ElidedText measures through p.
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter p(&image);
    const QFont font = PixelFont(20);
    const QFontMetricsF metrics(font, &image);
    const double whole = metrics.horizontalAdvance(kLong);
    EXPECT_EQ(ElidedText(p, font, kLong, whole), kLong);
    // Three widths below the whole advance: one pixel short, half, and a fixed 60. Each must end
    // in the ellipsis, keep a leading part of the text and fit.
    for (const double width : {whole - 1, whole / 2, 60.0}) {
        SCOPED_TRACE(width);
        const QString shown = ElidedText(p, font, kLong, width);
        ASSERT_TRUE(shown.endsWith(QChar(kEllipsis))) << shown.toStdString();
        EXPECT_TRUE(kLong.startsWith(shown.chopped(1)));
        EXPECT_LE(metrics.horizontalAdvance(shown), width);
    }
    EXPECT_EQ(ElidedText(p, font, kLong, 3), QString());  // not even the ellipsis fits
    // Line breaks are blanks on one line.
    const QString lines = QStringLiteral("first line\nsecond line\nthird line");
    // At half the width the result runs past the first break, and "first line s" only comes out if
    // the newline became a blank before shortening.
    const QString shown = ElidedText(p, font, lines, metrics.horizontalAdvance(lines) / 2);
    EXPECT_FALSE(shown.contains(u'\n'));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("first line s"))) << shown.toStdString();
}

TEST(BoxText, AValueIsSetSmallerUntilItFitsWhole) {
    EnsureDrawApp();
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter p(&image);
    const QString value = QStringLiteral("25.24 umolm-2s-1");
    // One font sized in pixels and one in points; the fitted font must keep the unit it was given.
    for (const QFont& font : {PixelFont(32), PointFont(24)}) {
        const double whole = QFontMetricsF(font, &image).horizontalAdvance(value);
        EXPECT_EQ(FittedFont(p, font, value, whole), font);
        for (const double width : {whole * 0.9, whole * 0.6, 100.0}) {
            SCOPED_TRACE(width);
            const QFont fitted = FittedFont(p, font, value, width);
            EXPECT_LE(QFontMetricsF(fitted, &image).horizontalAdvance(value), width);
            // Only the pixel font has a positive pixelSize(). For 32 pixels at 0.6 of the width,
            // the proportional size is 19.2, so the fitted size must lie between 16.2 and 32.
            if (font.pixelSize() > 0) {
                EXPECT_LT(fitted.pixelSize(), font.pixelSize());
                EXPECT_GT(fitted.pixelSize(), font.pixelSize() * width / whole - 3);
            } else {
                EXPECT_LT(fitted.pointSizeF(), font.pointSizeF());
                // Point sizes stay on half points: twice the size is whole, so 21.5 passes and
                // 21.3 fails.
                EXPECT_EQ(fitted.pointSizeF() * 2, std::round(fitted.pointSizeF() * 2));
            }
        }
    }
}

// Drawn without a clip, neither a shortened text (on one line or wrapped)
// nor a value set smaller leaves ink outside its box.
TEST(BoxText, NothingIsDrawnPastTheBox) {
    EnsureDrawApp();
    // The 400 by 120 image leaves a margin on every side of the box, where any overdrawn ink
    // shows.
    const QRect box(20, 20, 300, 50);
    const struct {
        const char* what;
        QString text;
        int flags;
        bool value;
    } cases[] = {
        {"one line", kLong, Qt::AlignLeft | Qt::AlignVCenter, false},
        {"centred", kLong, Qt::AlignCenter, false},
        {"wrapped", kLong + u' ' + kLong + u' ' + kLong,
         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, false},
        {"wrapped, one long word", QString(60, u'W'),
         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, false},
        {"value", QStringLiteral("25.24 umolm-2s-1 and more units"), Qt::AlignLeft, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image(400, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.setFont(PixelFont(c.value ? 40 : 20));
            if (c.value)
                DrawValueText(p, box, c.text, c.flags);
            else
                DrawFreeText(p, box, c.text, c.flags);
        }
        const TInk ink = InkOf(image, box);
        // Some ink must be inside, so that drawing nothing cannot pass the check that nothing lies
        // outside.
        EXPECT_GT(ink.Inside, 100);
        EXPECT_EQ(ink.Outside, 0);
    }
}

}  // namespace

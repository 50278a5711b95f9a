// Both diagrams as a person sees them, at zoom steps 0 and 6, with points and
// the quadrangle bins (left half) or the ellipses (right half): written as one
// PNG when LUMORA_DIAGRAM_PNG names a file.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "bins/bin_records.h"
#include "colour/xy_to_uv.h"
#include "pages/cie/cie_diagram.h"
#include "support/pages_fixture.h"

namespace {

// Each of the eight images gets a fresh QImage and TOmlexCIE, so zoom, pan, points and bins never
// carry over from one panel to the next.
TEST(CieForAPerson, BothDiagramsAtZoomZeroAndSix) {
    TPageResources resources;
    // The sheet has four columns and two rows of kSide pixels each, and each diagram's row offset
    // is its kind value times kSide.
    constexpr int kSide = 480;
    QImage sheet(4 * kSide, 2 * kSide, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter sheetPainter(&sheet);
    const struct {
        const char* name;
        TColor colour;
        double x, y;
    } points[] = {{"0001", 0x00FFFF, 0.44757, 0.40745},
                  {"0002", 0xFFFFFF, 0.3127, 0.3290},
                  {"0003", 0xFF00FF, 0.3457, 0.3585},
                  {"0004", 0x0080FF, 0.38, 0.377}};
    for (int kind : {kCieKind1931, kCieKind1976}) {
        for (int column = 0; column < 4; ++column) {
            // Columns 0 and 2 are at step 0 and columns 1 and 3 are at step 6, while columns 2 and
            // 3 switch to the ellipse view.
            const int step = column % 2 == 0 ? 0 : 6;
            const bool ellipses = column >= 2;
            QImage image(kSide, kSide, QImage::Format_RGB32);
            TOmlexCIE cie(&image, kind);
            for (const auto& p : points) {
                double c1 = p.x, c2 = p.y;
                // The 1976 diagram takes u'v' coordinates, so each xy point is converted first;
                // the 1931 diagram takes x and y as given.
                if (kind == kCieKind1976) XyToUv(p.x, p.y, c1, c2);
                cie.AddPoint(QString::fromLatin1(p.name), p.colour, c1, c2);
            }
            cie.ToggleSelection(QStringLiteral("0001"));
            // Bins along the locus below 4000 K, three-step ellipses above.
            const struct {
                float x, y;
            } centres[] = {{0.4578f, 0.4101f},
                           {0.4338f, 0.4030f},
                           {0.3818f, 0.3797f},
                           {0.3447f, 0.3553f},
                           {0.3221f, 0.3318f}};
            for (int i = 0; i < 5; ++i) {
                const auto [x, y] = centres[i];
                // Only the first two centres get a quadrangle, 0.024 wide with top and bottom
                // edges tilted by 0.004; for example, centre (0.4578, 0.4101) gives corners from
                // (0.4458, 0.4001) to (0.4698, 0.4201). Every centre gets an ellipse, named 2700
                // to 6700.
                if (i < 2) {
                    TBinQuad q;
                    SetBinName(q.Name, "B" + std::to_string(i));
                    q.P[0] = {x - 0.012f, y - 0.010f};
                    q.P[1] = {x + 0.012f, y - 0.006f};
                    q.P[2] = {x + 0.012f, y + 0.010f};
                    q.P[3] = {x - 0.012f, y + 0.006f};
                    cie.SetBin(q, i);
                }
                TBinEllipse e;
                SetBinName(e.Name, std::to_string(2700 + 1000 * i));
                e.Cx = x;
                e.Cy = y;
                e.A = 0.0031f;
                e.B = 0.0014f;
                e.Angle = 55.0f;
                cie.SetEllipse(e, i);
            }
            // This chooses which of the two bin sets just added is drawn: quadrangles in columns 0
            // and 1, ellipses in columns 2 and 3.
            cie.SelectBinView(ellipses);
            while (cie.ZoomStep() < step) cie.ZoomIn();
            // Look at the white points: pan so that D65 is in the middle.
            int px = 0, py = 0;
            double c1 = 0.3127, c2 = 0.3290;
            if (kind == kCieKind1976) XyToUv(c1, c2, c1, c2);
            ASSERT_TRUE(cie.ImagePixel(c1, c2, px, py));
            // D65's pixel is looked up again after the pan, because the pan moves it; only at step
            // 6 must it land within one pixel of the centre.
            cie.PanBy(kSide / 2 - px, kSide / 2 - py);
            ASSERT_TRUE(cie.ImagePixel(c1, c2, px, py));
            if (step == 6) {
                EXPECT_NEAR(px, kSide / 2, 1);
                EXPECT_NEAR(py, kSide / 2, 1);
            }
            // Point 0002 sits at D65 with colour 0xFFFFFF, and the pixel eight to its right must
            // be white at both steps.
            EXPECT_EQ(image.pixel(px + 8, py), qRgb(255, 255, 255)) << kind << " " << step;
            sheetPainter.drawImage(column * kSide, kind * kSide, image);
        }
    }
    sheetPainter.end();
    // An unset or empty variable skips the file; a failed save fails the test.
    const QByteArray out = qgetenv("LUMORA_DIAGRAM_PNG");
    if (!out.isEmpty()) {
        EXPECT_TRUE(sheet.save(QString::fromLocal8Bit(out), "PNG"));
    }
}

}  // namespace

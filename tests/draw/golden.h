// Golden pictures: a rendering compared with a PNG kept under
// tests/draw/golden/ with a small colour and pixel tolerance. A failure
// writes the rendered and the difference picture into golden-diff/ beside
// the test's output (its working folder). With LUMORA_RENDER_GOLDENS set the
// rendering replaces the golden instead (scripts/render-goldens).
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>
#include <cstdlib>

// A pixel differs when one channel differs by more than this.
inline constexpr int kGoldenColourTolerance = 40;
// A picture matches while at most this share of its pixels differ.
inline constexpr double kGoldenPixelTolerance = 0.003;

inline QString GoldenFolder() { return QStringLiteral(LUMORA_SOURCE_DIR "/tests/draw/golden"); }

inline void ExpectMatchesGolden(const QImage& rendered, const QString& name) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_FALSE(rendered.isNull());
    const QImage picture = rendered.convertToFormat(QImage::Format_RGB32);
    const QString goldenPath = QDir(GoldenFolder()).filePath(name + QStringLiteral(".png"));
    if (qEnvironmentVariableIsSet("LUMORA_RENDER_GOLDENS")) {
        ASSERT_TRUE(picture.save(goldenPath, "PNG", 0)) << goldenPath.toStdString();
        return;
    }
    const QImage golden = QImage(goldenPath).convertToFormat(QImage::Format_RGB32);
    QDir out(QDir::current().filePath(QStringLiteral("golden-diff")));
    const auto keep = [&](const QImage& diff) {
        out.mkpath(QStringLiteral("."));
        picture.save(out.filePath(name + QStringLiteral(".rendered.png")));
        if (!diff.isNull()) diff.save(out.filePath(name + QStringLiteral(".diff.png")));
        return out.path().toStdString();
    };
    ASSERT_FALSE(golden.isNull()) << "no golden " << goldenPath.toStdString()
                                  << " (scripts/render-goldens); rendered into " << keep(QImage());
    ASSERT_EQ(golden.size(), picture.size()) << "rendered into " << keep(QImage());
    // The difference: the golden faded, each differing pixel in red.
    QImage diff(picture.size(), QImage::Format_RGB32);
    qsizetype differing = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(golden.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(diff.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const bool differs = std::abs(qRed(a[x]) - qRed(b[x])) > kGoldenColourTolerance ||
                                 std::abs(qGreen(a[x]) - qGreen(b[x])) > kGoldenColourTolerance ||
                                 std::abs(qBlue(a[x]) - qBlue(b[x])) > kGoldenColourTolerance;
            differing += differs;
            const int grey = 192 + qGray(b[x]) / 4;
            d[x] = differs ? qRgb(255, 0, 0) : qRgb(grey, grey, grey);
        }
    }
    const double share = static_cast<double>(differing) / (picture.width() * picture.height());
    if (share > kGoldenPixelTolerance)
        ADD_FAILURE() << differing << " pixels differ (" << share * 100 << " %) from "
                      << goldenPath.toStdString() << "; rendered and difference in " << keep(diff);
}

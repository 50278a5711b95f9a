// Golden pictures: a rendering compared with a PNG kept under
// tests/draw/golden/, pixel for pixel unless the call names a tolerance and
// says why. A failure writes the rendered and the difference picture into
// golden-diff/ of the build's test folder. With LUMORA_RENDER_GOLDENS set the
// rendering replaces the golden instead (scripts/render-goldens).
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <string>

// How far a rendering may stray from its golden: a pixel differs when one
// channel differs by more than Colour, and the picture matches while at
// most Pixels (a share) of its pixels differ. Anything but exact names Why.
struct TGoldenTolerance {
    int Colour = 0;
    double Pixels = 0;
    std::string Why;
    bool Exact() const { return Colour == 0 && Pixels == 0; }
};

inline QString GoldenFolder() { return QStringLiteral(LUMORA_SOURCE_DIR "/tests/draw/golden"); }
inline QString GoldenDiffFolder() { return QStringLiteral(LUMORA_GOLDEN_DIFF_DIR); }

// Compares with the golden `name` in goldenFolder; a mismatch leaves
// <name>.rendered.png and <name>.diff.png (the golden faded, each differing
// pixel red) in diffFolder.
inline void ExpectMatchesGoldenIn(const QImage& rendered, const QString& name,
                                  const TGoldenTolerance& tolerance, const QString& goldenFolder,
                                  const QString& diffFolder) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_FALSE(rendered.isNull());
    if (!tolerance.Exact() && tolerance.Why.empty()) {
        ADD_FAILURE() << "a golden tolerance says why it is needed";
        return;
    }
    const QImage picture = rendered.convertToFormat(QImage::Format_RGB32);
    const QString goldenPath = QDir(goldenFolder).filePath(name + QStringLiteral(".png"));
    if (qEnvironmentVariableIsSet("LUMORA_RENDER_GOLDENS")) {
        ASSERT_TRUE(picture.save(goldenPath, "PNG", 0)) << goldenPath.toStdString();
        return;
    }
    const QImage golden = QImage(goldenPath).convertToFormat(QImage::Format_RGB32);
    QDir out(diffFolder);
    const auto keep = [&](const QImage& diff) {
        out.mkpath(QStringLiteral("."));
        picture.save(out.filePath(name + QStringLiteral(".rendered.png")));
        if (!diff.isNull()) diff.save(out.filePath(name + QStringLiteral(".diff.png")));
        return out.path().toStdString();
    };
    ASSERT_FALSE(golden.isNull()) << "no golden " << goldenPath.toStdString()
                                  << " (scripts/render-goldens); rendered into " << keep(QImage());
    ASSERT_EQ(golden.size(), picture.size()) << "rendered into " << keep(QImage());
    QImage diff(picture.size(), QImage::Format_RGB32);
    qsizetype differing = 0;
    int worst = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(golden.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(diff.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int channel =
                std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                          std::abs(qBlue(a[x]) - qBlue(b[x]))});
            const bool differs = channel > tolerance.Colour;
            differing += differs;
            if (differs) worst = std::max(worst, channel);
            const int grey = 192 + qGray(b[x]) / 4;
            d[x] = differs ? qRgb(255, 0, 0) : qRgb(grey, grey, grey);
        }
    }
    const double share = static_cast<double>(differing) / (picture.width() * picture.height());
    if (share > tolerance.Pixels)
        ADD_FAILURE() << differing << " pixels differ (" << share * 100 << " %, by up to " << worst
                      << " in a channel) from " << goldenPath.toStdString()
                      << "; rendered and difference in " << keep(diff);
}

inline void ExpectMatchesGolden(const QImage& rendered, const QString& name,
                                const TGoldenTolerance& tolerance = {}) {
    ExpectMatchesGoldenIn(rendered, name, tolerance, GoldenFolder(), GoldenDiffFolder());
}

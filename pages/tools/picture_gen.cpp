// Draws the pictures the pages load as JPEG files:
//   lumora_picture_gen <folder> <side>
// writes <folder>/cie1931.jpg and <folder>/cie1976.jpg, <side> pixels square,
// and the TM-30 hue wheel <folder>/tm30image.jpg at its own side.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "draw/cie_diagram.h"
#include "draw/tm30_vector.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // finds the JPEG writer
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> <side>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int side = std::atoi(argv[2]);
    if (side < 1 || side > 16384) {
        std::fprintf(stderr, "%s: side must be 1 to 16384 pixels\n", argv[0]);
        return 2;
    }
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "%s: cannot create %s\n", argv[0], argv[1]);
        return 1;
    }
    const auto write = [&](const QImage& picture, const QString& file) {
        const QString path = QDir(folder).filePath(QFileInfo(file).fileName());
        if (picture.save(path, "JPG", 90)) return true;
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(path));
        return false;
    };
    for (int kind : {kCieKind1931, kCieKind1976}) {
        if (!write(DrawCieBackground(kind, side), CieBackgroundFile(kind))) return 1;
    }
    if (!write(DrawHueWheel(kHueWheelSide), QLatin1String(kHueWheelFile))) return 1;
    return 0;
}

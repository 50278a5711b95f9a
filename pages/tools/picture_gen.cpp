// Draws the chromaticity diagram backgrounds as JPEG pictures:
//   lumora_picture_gen <folder> <side>
// writes <folder>/cie1931.jpg and <folder>/cie1976.jpg, <side> pixels square.
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include "app/window/cie_pictures.h"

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
    for (int kind : {kCieKind1931, kCieKind1976}) {
        const QString path = QDir(folder).filePath(QFileInfo(CieBackgroundFile(kind)).fileName());
        if (!DrawCieBackground(kind, side).save(path, "JPG", 90)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(path));
            return 1;
        }
    }
    return 0;
}

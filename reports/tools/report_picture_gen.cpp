// Draws the pictures of the measurement report as JPEG files:
//   lumora_report_picture_gen <folder>
// writes <folder>/images/ReportImg/ (the diagram backgrounds of both
// reports, the CRI radar and chart, the box pictures, the section square and
// the logos) and <folder>/Logo.jpg.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

#include "draw/cie_diagram.h"
#include "draw/program_fonts.h"
#include "reports/measurement_report.h"
#include "reports/page_canvas.h"
#include "reports/ppfd_report.h"

namespace {

// A box background: a light panel with a rounded grey frame.
QImage boxPicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(248, 249, 251));
    g.setColorAt(1, QColor(236, 239, 243));
    p.setBrush(g);
    p.setPen(QPen(QColor(160, 160, 164), 3));
    p.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), 16, 16);
    return image;
}

QImage logoPicture() {
    QImage image(440, 140, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A ring of spectrum colours and the name beside it.
    const QColor hues[] = {QColor(120, 60, 200), QColor(40, 90, 230),  QColor(20, 170, 90),
                           QColor(240, 200, 20), QColor(240, 120, 20), QColor(220, 30, 40)};
    for (int i = 0; i < 6; ++i) {
        p.setPen(QPen(hues[i], 14, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(QRectF(20, 20, 100, 100), i * 60 * 16, 60 * 16);
    }
    QFont f = ReportFont(QStringLiteral("Calibri"), 12, true);
    f.setPixelSize(72);
    p.setFont(f);
    p.setPen(QColor(40, 40, 48));
    p.drawText(QRectF(140, 10, 300, 120), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Lumora"));
    return image;
}

bool save(const QImage& image, const QString& path) {
    if (image.save(path, "JPG", 90)) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // The logo's name is drawn in the program's report font.
    for (const QString& problem : RegisterProgramFonts())
        std::fprintf(stderr, "%s\n", qPrintable(problem));
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QString images = root.filePath(QStringLiteral("images/ReportImg"));
    if (!QDir().mkpath(images)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(images));
        return 1;
    }
    const QDir dir(images);
    bool ok = save(DrawCieBackground(kCieKind1931, kDiagramSide), dir.filePath("cie1931.jpg"));
    ok &= save(DrawCieBackground(kCieKind1976, kDiagramSide), dir.filePath("cie1976.jpg"));
    ok &= save(boxPicture(970, 255), dir.filePath("box_information.jpg"));
    ok &= save(boxPicture(469, 255), dir.filePath("box_basic.jpg"));
    ok &= save(boxPicture(1465, 330), dir.filePath("box_feature.jpg"));
    ok &= save(logoPicture(), root.filePath("Logo.jpg"));
    // The PPFD report and the single-page form.
    ok &= save(DrawPpfdDiagramPicture(kCieKind1931), dir.filePath("chart_cie1931w.jpg"));
    ok &= save(DrawPpfdDiagramPicture(kCieKind1976), dir.filePath("chart_cie1976w.jpg"));
    ok &= save(DrawCriChartPicture(), dir.filePath("chart_criw.jpg"));
    ok &= save(boxPicture(1004, 248), dir.filePath("box_feature_ppf.jpg"));
    ok &= save(DrawSquarePicture(), dir.filePath("square.jpg"));
    ok &= save(DrawLogoPicture(QStringLiteral("Partner"), QSize(354, 70)),
               dir.filePath("Zarel-logo.jpg"));
    ok &= save(DrawLogoPicture(QStringLiteral("Lumora"), QSize(313, 100)),
               root.filePath(QLatin1String(kSinglePageLogo)));
    return ok ? 0 : 1;
}

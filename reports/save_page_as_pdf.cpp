/*
 * Renders a page through the caller's paint function into an in-memory PDF and hands the bytes to
 * WriteWholeFile. A failure at any step is logged under "report" and returns false before the
 * target file is touched.
 */
#include "reports/save_page_as_pdf.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "app/settings/app_log.h"
#include "app/settings/save_file.h"
#include "reports/page_canvas.h"

namespace {
constexpr char kModule[] = "report";
}

bool SavePageAsPdf(QSize pagePixels, const TPagePaint& paint, const QString& pdfPath,
                   QSizeF pageSizePt) {
    if (pagePixels.isEmpty() || pageSizePt.isEmpty() || pdfPath.isEmpty()) {
        LogWarning(kModule, QStringLiteral("empty page; %1 not written").arg(pdfPath));
        return false;
    }
    // The document is made in memory and the file replaced in one step, so a
    // failed write leaves no half-written report behind.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
        writer.setCreator(QStringLiteral("Lumora"));
        // The PDF title is the file name without its directory and last extension:
        // "out/run.v2.pdf" gives "run.v2".
        writer.setTitle(QFileInfo(pdfPath).completeBaseName());
        // The fonts of the forms are sized in points for 96 pixels per inch.
        writer.setResolution(kReportDpi);
        writer.setPageLayout(
            QPageLayout(QPageSize(pageSizePt, QPageSize::Point, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter p;
        if (!p.begin(&writer)) {
            LogWarning(kModule, QStringLiteral("cannot draw %1").arg(pdfPath));
            return false;
        }
        // Maps page pixels onto the writer's device pixels: at 96 dpi a 595-point width is about
        // 793 device pixels, so a 1586-pixel-wide page is drawn at about half size.
        p.scale(writer.width() / static_cast<double>(pagePixels.width()),
                writer.height() / static_cast<double>(pagePixels.height()));
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        paint(p);
        // end() completes the document; only after the writer's scope closes is the buffer's
        // content written out.
        if (!p.end()) {
            LogWarning(kModule, QStringLiteral("cannot draw %1").arg(pdfPath));
            return false;
        }
    }
    return WriteWholeFile(pdfPath, buffer.data(), kModule);
}

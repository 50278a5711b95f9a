#include "reports/save_page_as_pdf.h"

#include <QDir>
#include <QFile>

#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "files/wait_for_file.h"
#include "reports/jpeg_to_pdf.h"
#include "reports/jpeg_writer.h"

namespace {
constexpr char kModule[] = "report";
}

bool SavePageAsPdf(const QImage& page, const QString& pdfPath, const QString& folder,
                   const QString& imageName) {
    if (folder.isEmpty()) {
        LogWarning(
            kModule,
            QStringLiteral("no settings folder for the page image; %1 not written").arg(pdfPath));
        return false;
    }
    const QString jpegPath = QDir(folder).filePath(imageName);
    // A stale page image must not be wrapped in place of this page.
    if (QFile::exists(jpegPath) && !QFile::remove(jpegPath)) {
        LogWarning(kModule, QStringLiteral("cannot replace %1").arg(jpegPath));
        return false;
    }
    bool ok = false;
    if (WriteJpegFile(page, jpegPath, kPageJpegQuality)) {
        ok = WaitForFile(jpegPath, kPageImageWaitMs);
    } else {
        LogWarning(kModule, QStringLiteral("cannot write the page image %1").arg(jpegPath));
    }
    const bool converted = ok && ConvertJpegToPdf(jpegPath, pdfPath);
    if (ok && !converted) LogWarning(kModule, QStringLiteral("cannot write %1").arg(pdfPath));
    if (QFile::exists(jpegPath)) QFile::remove(jpegPath);
    return ok && converted;
}

bool SavePageAsPdf(const QImage& page, const QString& pdfPath) {
    return SavePageAsPdf(page, pdfPath, AppDataFolder());
}

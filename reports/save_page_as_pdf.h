// Writes one drawn report page as a one-page PDF file through the temporary
// page image "logReport.jpg" in the settings folder. All reports share that
// name, so pages are written one after another on the window thread.
#pragma once

#include <QImage>
#include <QString>

inline constexpr char kPageImageName[] = "logReport.jpg";
inline constexpr int kPageImageWaitMs = 3000;

// The page is encoded (JPEG, quality 90) into the page image in folder
// ("logReport.jpg" unless another name is given),
// replacing a stale one; the PDF is written from it and the image deleted.
// True when the page image was there and the PDF was written. False, with
// no PDF written, when the folder is empty or unwritable, the page is null,
// or the PDF cannot be written.
bool SavePageAsPdf(const QImage& page, const QString& pdfPath, const QString& folder,
                   const QString& imageName = QLatin1String(kPageImageName));
// The same in the user's settings folder (AppDataFolder()).
bool SavePageAsPdf(const QImage& page, const QString& pdfPath);

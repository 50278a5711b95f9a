// Writes one report page as a one-page PDF document: the page's own QPainter
// drawing, in page pixels at 96 pixels per inch, is drawn onto a QPdfWriter
// page and scaled to fill it, so texts stay texts (their fonts embedded) and
// lines stay sharp at any zoom. The PDF page is A4 portrait (595 x 841
// points) whatever the report's own paper size.
#pragma once

#include <QSize>
#include <QSizeF>
#include <QString>
#include <functional>

class QPainter;

inline constexpr QSizeF kPdfPageSizePt{595, 841};

// Draws a page in page pixels.
using TPagePaint = std::function<void(QPainter&)>;

// Draws the page of pagePixels through paint onto a PDF 1.4 page of
// pageSizePt points and writes the file, replacing an existing one only
// when the whole document was written. False, with no file written, when
// the size is empty or the file cannot be written.
bool SavePageAsPdf(QSize pagePixels, const TPagePaint& paint, const QString& pdfPath,
                   QSizeF pageSizePt = kPdfPageSizePt);

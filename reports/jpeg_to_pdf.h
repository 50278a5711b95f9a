// A one-page PDF 1.4 document around a JPEG file: the JPEG data is embedded
// unchanged (DCTDecode) and fills an A4 portrait page of 595 x 841 points.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

inline constexpr int kPdfPageWidthPt = 595;   // 8.27 in
inline constexpr int kPdfPageHeightPt = 841;  // 11.69 in
// The largest side libjpeg decodes.
inline constexpr int kMaxJpegSide = 65500;
// JPEG files larger than this are refused (a page image is a few megabytes).
inline constexpr qint64 kMaxJpegBytes = 256LL * 1024 * 1024;

struct TJpegInfo {
    int Width = 0;
    int Height = 0;
    int Components = 0;      // 1 gray, 3 RGB (YCbCr), 4 CMYK
    bool AdobeCmyk = false;  // an Adobe marker: CMYK stored inverted
};

// Walks every marker of the JPEG data from SOI to EOI, checking each segment
// length against the data: the frame header (baseline, extended or
// progressive, 8-bit) must come before the first scan, and the data must end
// in EOI. Nothing when the data is not such a JPEG.
std::optional<TJpegInfo> ReadJpegInfo(const QByteArray& data);

// The PDF document (bytes) showing the JPEG as its one page; empty when the
// data is not a JPEG that ReadJpegInfo accepts.
QByteArray BuildJpegPdf(const QByteArray& jpeg);

// Reads the JPEG file and writes the PDF file, replacing an existing one.
// False (and no PDF written) when the JPEG cannot be read or is refused, or
// the PDF cannot be written.
bool ConvertJpegToPdf(const QString& jpegPath, const QString& pdfPath);

/*
 * Checks that a byte array is a JPEG whose every marker segment fits the data, reads its size and
 * colour components, and wraps the bytes unchanged in a minimal one-page PDF. ConvertJpegToPdf
 * reads the file and passes the bytes to BuildJpegPdf. BuildJpegPdf calls ReadJpegInfo first and
 * produces nothing when it refuses the data. It then writes five numbered objects, recording each
 * one's byte offset for the cross-reference table that closes the file.
 */
#include "reports/jpeg_to_pdf.h"

#include <QFile>
#include <vector>

#include "app/settings/save_file.h"

namespace {

// QByteArray holds char, which may be signed, so without the cast the byte 0xFF could read as -1
// instead of 255.
int byteAt(const QByteArray& data, qsizetype i) { return static_cast<unsigned char>(data[i]); }

// Big-endian 16-bit value at i and i+1; the caller must have checked that i + 1 is inside the
// data. For example, bytes 0x01 0x2C give 300.
int word16(const QByteArray& data, qsizetype i) {
    return (byteAt(data, i) << 8) | byteAt(data, i + 1);
}

// Markers that carry no length field.
bool isStandalone(int marker) {
    // TEM, RST0 to RST7, SOI and EOI, as the JPEG standard defines them.
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0xD8 || marker == 0xD9;
}

// SOF0 to SOF15, leaving out DHT (0xC4), the reserved JPG marker (0xC8) and DAC (0xCC), which
// share that range.
bool isFrameHeader(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Baseline, extended sequential and progressive Huffman frames decode in
// every PDF reader; lossless, hierarchical and arithmetic ones do not.
bool isAcceptedFrame(int marker) { return marker == 0xC0 || marker == 0xC1 || marker == 0xC2; }

// Skips entropy-coded data from pos; returns the index of the next marker's
// 0xFF, or -1 when the data ends first.
qsizetype skipEntropyData(const QByteArray& data, qsizetype pos) {
    // A lone 0xFF in the last byte is never returned, because it has no following byte to
    // classify. For example, scanning "12 FF 00 34 FF D9" from 0 skips 12, steps over FF 00, skips
    // 34 and returns 4.
    const qsizetype n = data.size();
    while (pos + 1 < n) {
        if (byteAt(data, pos) != 0xFF) {
            ++pos;
            continue;
        }
        const int next = byteAt(data, pos + 1);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            pos += 2;  // stuffed byte or restart marker
        } else if (next == 0xFF) {
            ++pos;  // fill byte
        } else {
            return pos;
        }
    }
    return -1;
}

}  // namespace

std::optional<TJpegInfo> ReadJpegInfo(const QByteArray& data) {
    const qsizetype n = data.size();
    // At least SOI plus one two-byte marker are needed.
    if (n < 4 || byteAt(data, 0) != 0xFF || byteAt(data, 1) != 0xD8) return std::nullopt;
    TJpegInfo info;
    bool haveFrame = false;
    bool adobe = false;
    qsizetype pos = 2;
    for (;;) {
        // Each segment must begin exactly at a 0xFF. Stray bytes between segments make the data
        // refused.
        if (pos >= n || byteAt(data, pos) != 0xFF) return std::nullopt;
        while (pos < n && byteAt(data, pos) == 0xFF) ++pos;  // fill bytes before a marker
        if (pos >= n) return std::nullopt;
        const int marker = byteAt(data, pos);
        ++pos;
        if (marker == 0xD9) break;  // EOI
        // A second SOI, or a 0xFF00 outside entropy-coded data, is not valid here.
        if (marker == 0xD8 || marker == 0x00) return std::nullopt;
        // A standalone marker has no length, so the loop goes straight to the next marker.
        if (isStandalone(marker)) continue;
        if (pos + 2 > n) return std::nullopt;
        const int length = word16(data, pos);
        // The length counts its own two bytes but not the marker, so anything below 2 is invalid.
        // The whole segment must lie inside the data.
        if (length < 2 || pos + length > n) return std::nullopt;
        const qsizetype body = pos + 2;
        const int bodyLength = length - 2;
        if (isFrameHeader(marker)) {
            // Only one frame header is allowed. Its body needs at least precision (1 byte), height
            // (2), width (2) and component count (1).
            if (haveFrame || !isAcceptedFrame(marker) || bodyLength < 6) return std::nullopt;
            const int precision = byteAt(data, body);
            info.Height = word16(data, body + 1);
            info.Width = word16(data, body + 3);
            info.Components = byteAt(data, body + 5);
            if (precision != 8) return std::nullopt;
            if (info.Width <= 0 || info.Height <= 0 || info.Width > kMaxJpegSide ||
                info.Height > kMaxJpegSide)
                return std::nullopt;
            if (info.Components != 1 && info.Components != 3 && info.Components != 4)
                return std::nullopt;
            // Each component adds 3 bytes, so an RGB frame has a body of 15 bytes and a length
            // field of 17.
            if (bodyLength != 6 + 3 * info.Components) return std::nullopt;
            haveFrame = true;
        } else if (marker == 0xEE && bodyLength >= 12 && data.mid(body, 5) == QByteArray("Adobe")) {
            adobe = true;
        }
        pos += length;
        // The SOS header was skipped by the length above. The scan data has no length, so it is
        // walked until the next real marker, whose 0xFF the loop top requires.
        if (marker == 0xDA) {  // SOS: entropy-coded data follows the header
            if (!haveFrame) return std::nullopt;
            pos = skipEntropyData(data, pos);
            if (pos < 0) return std::nullopt;
        }
    }
    // Reaching EOI without any frame header is refused.
    if (!haveFrame) return std::nullopt;
    // The Adobe inversion matters only for four-component data.
    info.AdobeCmyk = adobe && info.Components == 4;
    return info;
}

QByteArray BuildJpegPdf(const QByteArray& jpeg) {
    const std::optional<TJpegInfo> info = ReadJpegInfo(jpeg);
    if (!info) return QByteArray();

    QByteArray pdf;
    // Room for the JPEG plus the object text around it, so appends rarely reallocate.
    pdf.reserve(jpeg.size() + 2048);
    std::vector<qsizetype> offsets;
    // Offsets are pushed in call order and written as xref entries for objects 1 upward. Objects
    // must therefore be begun in number order, 1 to 5.
    const auto beginObject = [&](int number) {
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(number) + " 0 obj\n";
    };

    pdf += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    beginObject(1);
    pdf += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    beginObject(2);
    pdf += "<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n";
    beginObject(3);
    // The page refers to the content stream (object 4) and names the image (object 5) as Im0.
    pdf += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(kPdfPageWidthPt) +
           " " + QByteArray::number(kPdfPageHeightPt) +
           "] /Resources << /XObject << /Im0 5 0 R >> /ProcSet [/PDF /ImageC /ImageB] >> /Contents "
           "4 0 R >>\n"
           "endobj\n";
    // The cm matrix scales the image's unit square to 595 by 841 points. The JPEG always fills the
    // whole page, stretched regardless of its own aspect ratio.
    const QByteArray content = "q " + QByteArray::number(kPdfPageWidthPt) + " 0 0 " +
                               QByteArray::number(kPdfPageHeightPt) + " 0 0 cm /Im0 Do Q\n";
    beginObject(4);
    // Length is the byte count of the content, which already ends in its newline.
    pdf += "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
           "endstream\nendobj\n";
    // Component count selects the colour space: 1 gray, 3 RGB, anything else (only 4 passes
    // ReadJpegInfo) CMYK.
    const char* colourSpace = info->Components == 1   ? "/DeviceGray"
                              : info->Components == 3 ? "/DeviceRGB"
                                                      : "/DeviceCMYK";
    beginObject(5);
    pdf += "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(info->Width) +
           " /Height " + QByteArray::number(info->Height) + " /ColorSpace " + colourSpace +
           " /BitsPerComponent 8";
    // Maps each of the four channels from 1 down to 0, undoing the inverted storage.
    if (info->AdobeCmyk) pdf += " /Decode [1 0 1 0 1 0 1 0]";
    // Length is exactly the JPEG's size. The newline written after the data belongs to the
    // end-of-stream line and is not counted.
    pdf += " /Filter /DCTDecode /Length " + QByteArray::number(jpeg.size()) + " >>\nstream\n";
    pdf += jpeg;
    pdf += "\nendstream\nendobj\n";

    // Byte offset of the xref keyword, needed by startxref at the end.
    const qsizetype xref = pdf.size();
    // One subsection from object 0 with six entries: the free head plus the five objects.
    pdf += "xref\n0 " + QByteArray::number(static_cast<int>(offsets.size()) + 1) + "\n";
    // Object 0 heads the free list with generation 65535. Each entry is exactly 20 bytes, this
    // line included.
    pdf += "0000000000 65535 f \n";
    for (const qsizetype offset : offsets) {
        // Offsets are zero-padded to ten digits. For example, an object at byte 15 becomes
        // 0000000015.
        pdf += QByteArray::number(static_cast<qlonglong>(offset)).rightJustified(10, '0') +
               " 00000 n \n";
    }
    // Size is the highest object number plus one, here 6.
    pdf += "trailer\n<< /Size " + QByteArray::number(static_cast<int>(offsets.size()) + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(static_cast<qlonglong>(xref)) +
           "\n%%EOF\n";
    return pdf;
}

bool ConvertJpegToPdf(const QString& jpegPath, const QString& pdfPath) {
    QFile in(jpegPath);
    if (!in.open(QIODevice::ReadOnly)) return false;
    // The size limit is checked before readAll, so an oversized file is never loaded; an empty
    // file is refused too.
    if (in.size() <= 0 || in.size() > kMaxJpegBytes) return false;
    const QByteArray jpeg = in.readAll();
    in.close();
    const QByteArray pdf = BuildJpegPdf(jpeg);
    if (pdf.isEmpty()) return false;
    return WriteFileWhole(pdfPath, pdf);
}

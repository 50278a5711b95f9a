/*
 * Encodes a QImage as an in-memory baseline JPEG with libjpeg, after converting it to 8-bit RGB.
 * libjpeg's fatal errors arrive through a replaced error handler that long-jumps back into
 * encodeRgb. There the compressor is destroyed and the partly filled buffer freed, so the caller
 * sees only false. EncodeJpeg copies the finished buffer into a vector, and WriteJpegFile writes
 * that vector whole.
 */
#include "reports/jpeg_writer.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "app/settings/save_file.h"

namespace {

// base must stay the first member: libjpeg passes back a pointer to it, and onError casts that
// pointer to the whole ErrorManager.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg's default error_exit ends the process, so this replacement must never return. It jumps
// back to the setjmp in encodeRgb instead.
[[noreturn]] void onError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(errors->jump, 1);
}

// Warnings and trace messages are discarded instead of being printed.
void onMessage(j_common_ptr) {}

// Only trivially destructible objects live in this frame, so the error jump
// back into it skips no destructor.
bool encodeRgb(const unsigned char* rgb, int width, int height, qsizetype stride, int quality,
               unsigned char** buffer, unsigned long* size) {
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.output_message = onMessage;
    *buffer = nullptr;
    *size = 0;
    // setjmp returns 0 when first called and non-zero when onError jumps back. The cleanup frees
    // whatever buffer jpeg_mem_dest had allocated so far.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(*buffer);
        *buffer = nullptr;
        *size = 0;
        return false;
    }
    jpeg_create_compress(&info);
    // With *buffer null, libjpeg allocates and grows the buffer with malloc. *size holds the final
    // byte count after jpeg_finish_compress.
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set before this call.
    jpeg_set_defaults(&info);
    // TRUE limits quantization table entries to baseline-compatible values.
    jpeg_set_quality(&info, quality, TRUE);
    // Baseline sequential: no progressive scans, no arithmetic coding.
    info.arith_code = FALSE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows are stepped by bytesPerLine, since QImage pads each row to 4 bytes. A width-5
        // RGB888 row holds 15 pixel bytes inside a 16-byte stride.
        JSAMPROW row =
            const_cast<JSAMPROW>(rgb + stride * static_cast<qsizetype>(info.next_scanline));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

bool EncodeJpeg(const QImage& image, int quality, std::vector<unsigned char>& out) {
    out.clear();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return false;
    // Oversized images are refused before the possibly large format conversion.
    if (image.width() > JPEG_MAX_DIMENSION || image.height() > JPEG_MAX_DIMENSION) return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) return false;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (!encodeRgb(rgb.constBits(), rgb.width(), rgb.height(), rgb.bytesPerLine(), quality, &buffer,
                   &size))
        return false;
    // The buffer came from libjpeg's malloc, so it is copied and then released with free, not
    // delete.
    out.assign(buffer, buffer + size);
    std::free(buffer);
    return true;
}

bool WriteJpegFile(const QImage& image, const QString& path, int quality) {
    std::vector<unsigned char> data;
    if (!EncodeJpeg(image, quality, data)) return false;
    return WriteWholeFile(path, QByteArrayView(data.data(), static_cast<qsizetype>(data.size())));
}

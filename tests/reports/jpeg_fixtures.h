// JPEG fixtures in every colour layout the PDF wrapper accepts, encoded by
// libjpeg directly (the page writer itself only writes RGB).
#pragma once

#include <jpeglib.h>

#include <QByteArray>
#include <csetjmp>
#include <cstdlib>
#include <vector>

namespace jpeg_fixtures {

struct Errors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] inline void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1);
}

// A uniform image of the given components (1 gray, 3 RGB, 4 CMYK stored the
// Adobe way, inverted); empty on failure.
inline QByteArray UniformJpeg(int width, int height, const std::vector<unsigned char>& pixel) {
    const int components = static_cast<int>(pixel.size());
    std::vector<unsigned char> row(static_cast<size_t>(width * components));
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < components; ++c)
            row[static_cast<size_t>(x * components + c)] = pixel[static_cast<size_t>(c)];
    jpeg_compress_struct info;
    Errors errors;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return QByteArray();
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    JSAMPROW rowPointer = row.data();
    while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, &rowPointer, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray out(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return out;
}

// Index of the first marker `marker` (the 0xFF byte) in the header, or -1.
inline qsizetype FindMarker(const QByteArray& jpeg, int marker) {
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[pos]) == 0xFF) {
        const int m = static_cast<unsigned char>(jpeg[pos + 1]);
        if (m == marker) return pos;
        if (m == 0xDA) return -1;
        const int length = (static_cast<unsigned char>(jpeg[pos + 2]) << 8) |
                           static_cast<unsigned char>(jpeg[pos + 3]);
        pos += 2 + length;
    }
    return -1;
}

}  // namespace jpeg_fixtures

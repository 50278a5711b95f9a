// JPEG encoding of page images with libjpeg: baseline, 8-bit RGB.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

inline constexpr int kPageJpegQuality = 90;

// Encodes the image (any format; alpha is dropped) into out. False for a
// null image or when the encoder fails.
bool EncodeJpeg(const QImage& image, int quality, std::vector<unsigned char>& out);

// Encodes and writes the file, replacing an earlier one. False when the
// encoding or the write fails; a failed write leaves no partial file.
bool WriteJpegFile(const QImage& image, const QString& path, int quality = kPageJpegQuality);

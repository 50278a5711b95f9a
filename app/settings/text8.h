// Decoding of 8-bit text read from files: UTF-8, and Windows-1252 for the
// bytes that are not valid UTF-8, so a file written in either reads right.
#pragma once

#include <QByteArrayView>
#include <QString>

QString DecodeUtf8Or1252(QByteArrayView bytes);

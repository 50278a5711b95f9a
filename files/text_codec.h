// Text of the data files: decoded by app/store/text8_decode.h, encoded here
// as UTF-8.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "app/store/text8_decode.h"

// UTF-8 bytes of a text.
std::string EncodeText8(const QString& text);
// The UTF-8 bytes of text cut to at most maxBytes bytes without splitting a
// character.
std::string EncodeText8Cut(const QString& text, int maxBytes);

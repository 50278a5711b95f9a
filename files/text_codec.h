// Text of the data files: decoded by app/store/text8_decode.h, encoded here
// as UTF-8.
#pragma once

#include <QString>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "app/store/text8_decode.h"

// UTF-8 bytes of a text.
std::string EncodeText8(const QString& text);
// The UTF-8 bytes of text cut to at most maxBytes bytes without splitting a
// character.
std::string EncodeText8Cut(const QString& text, int maxBytes);
// The same as one cell of a TAB-separated line: each TAB, CR and LF written
// as a blank, so that the text cannot move the cells after it or split its
// line.
std::string EncodeCellText8(const QString& text, int maxBytes);

// Sets a record's identity text field (IdText) to text: its UTF-8 bytes cut,
// without splitting a character, to leave room for the closing zero, and
// the rest of the field zero.
template <std::size_t N>
void SetIdText(char (&field)[N], const QString& text) {
    static_assert(N > 1);
    const std::string bytes = EncodeText8Cut(text, static_cast<int>(N - 1));
    std::memset(field, 0, N);
    std::memcpy(field, bytes.data(), bytes.size());
}

// The most bytes an item's text field can take in UTF-8: its 255 16-bit
// characters (memo, name) at three bytes each. The readers take text cells
// and lines of up to this many bytes, so every field written comes back.
constexpr int kMaxFieldText8 = 765;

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
// A text as a line or a cell of the data files holds it: each TAB, CR, LF
// and NUL a blank. The writers write every text so (a TAB would move the
// cells after it, a line end split its line, a NUL end a fixed field early)
// and the readers take every text so, so that what a load accepts is
// written and read back as itself, and every other value of the file with it.
QString LineText(QString text);
// The UTF-8 bytes of LineText(text), cut to at most maxBytes bytes without
// splitting a character, without the blanks around it, and in quotes where
// it begins with one (QuotedCellText): one cell of a TAB-separated line, or
// the value of a key line.
std::string EncodeCellText8(const QString& text, int maxBytes);
// The text of a cell or a key line's value as the readers take it:
// LineText of its 8-bit text (DecodeText8), or of an ID's (DecodeIdText),
// without the blanks around it (one blank alone stays: the empty text's
// stand-in). EncodeCellText8 writes a text so too.
QString DecodeCellText8(std::string_view bytes);
QString DecodeIdCellText8(std::string_view bytes);

// Sets a record's identity text field (IdText) to text: its UTF-8 bytes cut,
// without splitting a character, to leave room for the closing zero, then
// without the blanks the cut left, and the rest of the field zero.
template <std::size_t N>
void SetIdText(char (&field)[N], const QString& text) {
    static_assert(N > 1);
    // Without the blanks a cut left at its end (one blank alone stays), as
    // the writers write it and it reads back.
    std::string bytes = EncodeText8Cut(text, static_cast<int>(N - 1));
    if (bytes != " ")
        while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    std::memset(field, 0, N);
    std::memcpy(field, bytes.data(), bytes.size());
}

// The most bytes an item's text field can take in UTF-8: its 255 16-bit
// characters (memo, name) at three bytes each. The readers take text cells
// and lines of up to this many bytes, so every field written comes back.
constexpr int kMaxFieldText8 = 765;

struct TLineRefusal;
// The text of a reader's refusal: the message text of its key with %1 the
// line, %2, %3 and %4 its named texts (8-bit, as DecodeCellText8 takes them),
// each placeholder of the message replaced once (a named text holding "%3"
// stays as it is). Every page and reader shows a refusal through it.
QString LineRefusalText(const QString& messageText, const TLineRefusal& refusal);

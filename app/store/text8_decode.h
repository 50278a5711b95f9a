// 8-bit text of the data files and of the instruments: written as UTF-8;
// read as UTF-8, with each byte that does not begin a valid UTF-8 sequence
// taken as Windows-1252, so texts written by older programs in that code page
// read as they were meant. And 16-bit texts as they stand and cut to a size.
#pragma once

#include <QString>
#include <string>
#include <string_view>

// The text of 8-bit bytes (see above; Text8ToUtf16 of base/text8.h as a
// QString), a leading U+FEFF kept like any other character. Never fails.
QString DecodeText8(std::string_view bytes);
// The longest start of text of at most maxUnits 16-bit units that does not
// end between the two halves of a surrogate pair: the cut of a text to a
// field of fixed size.
QStringView CutToUnits(QStringView text, qsizetype maxUnits);
// A 16-bit text as it stands (QString::fromUtf16 would take a leading U+FEFF
// for a byte-order mark and drop it).
QString Utf16Text(std::u16string_view text);
// The same for an instrument's ID text, whose degree sign arrives as the byte
// pair A2 58.
QString DecodeIdText(std::string_view bytes);

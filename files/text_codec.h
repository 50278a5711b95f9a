// 8-bit text of the data files: written as UTF-8; read as UTF-8, with each
// byte that does not begin a valid UTF-8 sequence taken as Windows-1252, so
// files written by older programs in that code page read as they were meant.
#pragma once

#include <string>
#include <string_view>

#include <QString>

// The text of 8-bit file bytes (see above). Never fails.
QString DecodeText8(std::string_view bytes);
// The same for an instrument's ID text, whose degree sign arrives as the byte
// pair A2 58.
QString DecodeIdText(std::string_view bytes);
// UTF-8 bytes of a text.
std::string EncodeText8(const QString& text);
// The UTF-8 bytes of text cut to at most maxBytes bytes without splitting a
// character.
std::string EncodeText8Cut(const QString& text, int maxBytes);

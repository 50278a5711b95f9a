// 8-bit text of the data files and of the instruments: written as UTF-8;
// read as UTF-8, with each byte that does not begin a valid UTF-8 sequence
// taken as Windows-1252, so texts written by older programs in that code page
// read as they were meant.
#pragma once

#include <QString>
#include <string_view>

// The text of 8-bit bytes (see above). Never fails.
QString DecodeText8(std::string_view bytes);
// The same for an instrument's ID text, whose degree sign arrives as the byte
// pair A2 58.
QString DecodeIdText(std::string_view bytes);

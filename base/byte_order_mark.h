// The UTF-8 byte-order mark that editors and spreadsheets write at the start
// of a text file, which the file readers skip as they skip the UTF-16 one.
#pragma once

#include <string_view>

// The text after a leading UTF-8 byte-order mark (EF BB BF); the text itself
// without one.
std::string_view SkipUtf8ByteOrderMark(std::string_view text);

// 8-bit texts (settings lines, bin titles and names) as UTF-16, and cutting
// them to a byte limit. Files are read as UTF-8; a byte that is not part of a valid
// UTF-8 sequence reads as its Windows-1252 character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

std::u16string Text8ToUtf16(std::string_view text);

// The longest start of text of at most maxBytes bytes that does not end
// inside a UTF-8 sequence.
std::string_view CutText8(std::string_view text, std::size_t maxBytes);
// The longest start of a UTF-16 text of at most maxUnits code units that
// does not end between the two halves of a surrogate pair.
std::u16string_view CutText16(std::u16string_view text, std::size_t maxUnits);

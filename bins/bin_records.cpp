/*
 * Fills and reads the fixed-size, NUL-padded name field of a bin record.
 */
#include "bins/bin_records.h"

#include <cstring>

#include "base/text8.h"

void SetBinName(char (&field)[kBinNameLength + 1], std::string_view name) {
    const std::string_view cut = CutText8(name.substr(0, name.find('\0')), kBinNameLength);
    // Zero-filling leaves every byte after the name NUL.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, cut.data(), cut.size());
}

std::string_view BinName(const char (&field)[kBinNameLength + 1]) {
    // strnlen never reads past the field, even when it holds no NUL.
    return {field, strnlen(field, sizeof field)};
}

// The bin file: a bin table as tab-separated 8-bit text with CR LF line ends.
//
//   title CR LF
//   per bin: name TAB CR LF, then four corner lines "x TAB y CR LF" ("0.0000")
//   five TABs CR LF
//   CCT TAB Point(cx) TAB Point(cy) TAB a TAB b TAB Ellipse Rotation Angle CR LF
//   per ellipse: name, cx "0.000", cy "0.000", a "0.00000", b "0.00000",
//                angle "0.00", TAB-separated, CR LF
//
// Numbers are written with '.' whatever separator the caller hands in; the
// readers take '.' or ','.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "bins/bin_records.h"

// Limits of the writer.
constexpr std::size_t kBinFileTitleLength = 34;
constexpr std::size_t kBinFileNameLength = 32;
constexpr std::size_t kBinFileTextLimit = 102400;

// Limits of one read. The editor keeps titles of up to 99 bytes, a bin
// manager up to 255 and as many records as it has slots.
struct BinReadLimits {
    std::size_t MaxTitle = 255;
    std::size_t MaxBins = std::numeric_limits<std::size_t>::max();
    std::size_t MaxEllipses = std::numeric_limits<std::size_t>::max();
};
constexpr std::size_t kEditorTitleLength = 99;
constexpr std::size_t kManagerTitleLength = 255;

// Whether the file's text of a corner value ("0.0000") fits the longest
// corner cell the readers take (19 characters): values from about -1e13 to
// 1e14. The readers refuse a corner that does not, and so does the editor,
// so that every bin read or edited is written back as it is.
bool BinCornerFits(float value);
// The same for an ellipse's numbers in their cells ("0.000", "0.00000",
// "0.00"; 31 characters, the angle 29).
bool BinEllipseFits(const TBinEllipse& ellipse);

// The value an ellipse centre coordinate reads back as from its cell: value
// rounded to the file's three decimals ("0.000"). The editor stores a typed
// centre as this value, so that what it shows and classifies with is what a
// save and a load give back. A value whose cell would not read back is
// returned as it is.
float BinCentreAsWritten(float value);

// Reads the bytes of a bin file into table, which is emptied first. True when
// all of the data was read. False when an ellipse line cannot be read or the
// data holds more records than the limits admit; the title and the records
// read before (at most the limits) stay in table. Reads nothing outside
// data[0, size), throws nothing.
//
// The first line is the title. A CR or TAB inside a name, or a CR inside the
// title, reads as a blank, as the writer writes it. A bin whose corner lines
// are malformed ends the bin section, and its name line is where the search
// for the ellipse header begins; an empty or blank line ends it too. Corner cells lose as
// many trailing characters as they hold characters other than digits, '.',
// ',' and a leading '-'; what is left must be a number that BinCornerFits.
// An ellipse line has exactly six cells, five of them numbers, which
// BinEllipseFits.
bool ParseBinTable(const char* data, std::size_t size, BinTable& table,
                   const BinReadLimits& limits);

// The whole file into bytes; false when it cannot be opened or read.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes);

// The text of a bin file for the table. Titles are cut to 34 bytes and bin
// names to 32 (never inside a UTF-8 sequence); ellipse names are written
// whole. A TAB or line end in a name, or a line end in the title, is
// written as a blank, so that every name reads back as one cell. Numbers are
// written with a decimal point whatever decimalSeparator is; names and the
// title keep their commas. False, with out empty, when the text would be
// longer than kBinFileTextLimit bytes.
bool FormatBinTable(std::string& out, std::string_view title, std::span<const TBinQuad> bins,
                    std::span<const TBinEllipse> ellipses, char decimalSeparator);

// Writes the text of FormatBinTable to path in one piece. False when the text
// is too long (nothing is written) or the file cannot be created or written.
bool WriteBinFile(const std::filesystem::path& path, std::string_view title,
                  std::span<const TBinQuad> bins, std::span<const TBinEllipse> ellipses,
                  char decimalSeparator);

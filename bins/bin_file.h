// The bin file: a bin table as tab-separated 8-bit text with CR LF line ends
// (the readers take any line end).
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

struct TLineRefusal;

// Limit of the writer's text.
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
// all of the data was read. False when a line cannot be read (its reason and
// line, counted from 1, in refusal when given) or the data holds more
// records than the limits admit; the title and the records read before (at
// most the limits) stay in table. Reads nothing outside data[0, size),
// throws nothing.
//
// The file is read as a spreadsheet saves it too: lines end at CR LF, LF or
// CR; cells lose the blanks around them; a line may hold empty cells after
// its last value; blank lines are skipped; numbers take a decimal point or
// comma and an exponent. The first line is the title (its empty cells at its
// end dropped; a TAB inside it read as a blank); a text that begins with a
// byte-order mark and blank lines has its title on the first line that is
// not blank, unless that line is a bin's name line (corner lines follow
// it). Then bins, each a name line (one cell:
// the name, a TAB inside it read as a blank) and four corner lines (x and y);
// an unnamed bin's name line is blank, so corner lines outside a bin that
// follow a blank line are an unnamed bin's. A corner cell that is no number
// loses as many trailing characters as it holds characters other than
// digits, '.', ',' and a leading '-'; what is left must be a number; a
// corner must fit BinCornerFits; a further cell beside a corner line's two
// numbers refuses the line as a corner line with a note. Then the ellipse header line (its first
// cells "CCT", "Point(cx)", "Point(cy)") and one line per ellipse: its name
// and five numbers, which BinEllipseFits. Refused: a bin short of corners, a
// corner line outside a bin, a corner or ellipse line that does not read, any
// other line, a table without the ellipse header.
bool ParseBinTable(const char* data, std::size_t size, BinTable& table, const BinReadLimits& limits,
                   TLineRefusal* refusal = nullptr);

// Whether the line is the ellipse header: its first three cells (blanks
// around them dropped) "CCT", "Point(cx)" and "Point(cy)".
bool IsBinHeaderLine(std::string_view line);

// The whole file into bytes; false when it cannot be opened or read.
bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes);

// The text of a bin file for the table. The title (up to 255 bytes) and
// every name (up to a record's 35) are written whole, so that a table read
// is written back as itself. A TAB or line end in a name or in the title is
// written as a blank, so that each reads back as one cell. Numbers are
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

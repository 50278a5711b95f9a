#include "bins/bin_file.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <system_error>

#include "base/byte_order_mark.h"
#include "base/cell_text.h"
#include "base/text8.h"
#include "base/text_util.h"
#include "colour/number_text.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Longest cells the readers take: a corner cell, an ellipse number cell and
// the angle cell (the last one of its line).
constexpr std::size_t kCornerCellLength = 19;
constexpr std::size_t kEllipseCellLength = 31;
constexpr std::size_t kAngleCellLength = 29;

constexpr std::string_view kSeparatorLine = "\t\t\t\t\t\r\n";
constexpr std::string_view kHeaderLine =
    "CCT\tPoint(cx)\tPoint(cy)\ta\tb\tEllipse Rotation Angle\r\n";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A corner cell with as many characters as it holds that are neither digits,
// '.' nor ',' (a leading '-' excepted) cut from its end.
std::string_view cornerDigits(std::string_view cell) {
    std::size_t foreign = 0;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const char c = cell[i];
        if (isDigit(c) || c == '.' || c == ',' || (c == '-' && i == 0)) continue;
        ++foreign;
    }
    return cell.substr(0, cell.size() - foreign);
}

// A corner cell: cut so (cornerDigits), the rest must be a number.
bool cornerNumber(std::string_view cell, float& value) {
    if (cell.size() > kCornerCellLength) return false;
    return ReadNumberCell(cornerDigits(cell), value);
}

// Whether the text of value in format is at most limit characters long.
bool fits(std::string& (*format)(std::string&, float, char), float value, std::size_t limit) {
    std::string text;
    return format(text, value, '.').size() <= limit;
}

std::string_view beforeNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// A name or title as one cell of its line: a TAB would end it and a line
// end split its line, so both are written as blanks. The reader takes a
// name or title so too (a lone CR inside a line), so that a table read is
// written and read back as itself.
std::string cellText(std::string_view text, bool tabsToo) {
    std::string out(text);
    std::replace_if(
        out.begin(), out.end(),
        [tabsToo](char c) { return c == '\r' || c == '\n' || (tabsToo && c == '\t'); }, ' ');
    return out;
}

// The cells of a line, each without the blanks around it, and how many
// there are up to the last one that is not empty (a spreadsheet saves a row
// as wide as its sheet's widest).
struct BinLineCells {
    static constexpr std::size_t kMost = 8;
    std::string_view Cells[kMost];
    std::string_view First;  // the first cell as the line holds it
    std::size_t Filled = 0;  // cells up to the last non-empty one
    bool Wider = false;      // a non-empty cell beyond kMost

    explicit BinLineCells(std::string_view line) : First(line.substr(0, line.find('\t'))) {
        std::size_t i = 0;
        std::size_t pos = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', pos);
            const std::string_view cell =
                TrimCell(line.substr(pos, tab == npos ? npos : tab - pos));
            if (!cell.empty()) {
                if (i < kMost)
                    Filled = i + 1;
                else
                    Wider = true;
            }
            if (i < kMost) Cells[i] = cell;
            ++i;
            if (tab == npos) break;
            pos = tab + 1;
        }
    }
    std::string_view operator[](std::size_t i) const { return i < kMost ? Cells[i] : ""; }
};

bool isHeader(const BinLineCells& c) {
    return c[0] == "CCT" && c[1] == "Point(cx)" && c[2] == "Point(cy)";
}

// A corner cell: a number as a spreadsheet saves it (ReadNumberCell, the one
// reading of every reader's number cells); else, as the file was always read, as many characters as
// it holds that are neither digits, '.' nor ',' (a leading '-' excepted) cut from its end, the rest
// a number.
bool cornerCell(std::string_view cell, float& value) {
    if (cell.size() > kCornerCellLength) return false;
    if (ReadNumberCell(cell, value)) return true;
    return cornerNumber(cell, value);
}

// An ellipse cell: a number as a spreadsheet saves it (ReadNumberCell), of
// at most limit characters.
bool ellipseCell(std::string_view cell, std::size_t limit, float& value) {
    return cell.size() <= limit && ReadNumberCell(cell, value);
}

// A name cell as every reader takes a text cell (TrimTextCell); the bin
// file's own rule besides: a name of blanks alone is kept as it is (a bin
// named so is told from an unnamed one).
std::string_view nameCell(std::string_view raw) {
    const std::string_view name = TrimTextCell(raw);
    return name.empty() ? raw : name;
}

// A name as the table keeps it: line ends and TABs as blanks, cut to the
// name's length, then without the blanks around it (a name of blanks alone
// stays), so that it is written and read back as itself.
std::string readName(std::string_view raw, std::size_t limit = kBinNameLength) {
    const std::string text = cellText(CutText8(beforeNul(raw), limit), true);
    return std::string(nameCell(text));
}

// A title as the table keeps it: line ends and TABs as blanks (one cell, as
// every text of the files), cut to `limit`, then trimmed as every text cell
// is (TrimTextCell); the writer writes it so too, so that it reads back as
// itself.
std::string titleText(std::string_view raw, std::size_t limit) {
    // A byte-order mark before the title would be taken for the file's own.
    while (raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
    const std::string title = cellText(CutText8(beforeNul(raw), limit), true);
    std::string_view kept = TrimTextCell(title);
    // Nor one the blanks before it hid (line ends read as blanks).
    while (kept.starts_with("\xEF\xBB\xBF")) kept = TrimTextCell(kept.substr(3));
    return std::string(kept);
}

// The writer's name line: the name (no TAB) and one TAB, whatever the name
// holds (blanks alone, nothing, a number, "CCT").
bool isWrittenNameLine(std::string_view line) {
    return !line.empty() && line.find('\t') == line.size() - 1;
}

// Reads the table line by line: the title, then bins (a name line and four
// corner lines each), then the ellipse header and one line per ellipse.
// Lines end at CR LF, LF or CR; blank lines are skipped (an unnamed bin's
// name line is blank: a blank line right before corner lines outside a
// bin is one). A line that fits none of these refuses the table.
class BinParser {
public:
    BinParser(std::string_view data, BinTable& table, const BinReadLimits& limits)
        : data_(data), table_(table), limits_(limits) {}

    // afterMark: the text began with a byte-order mark (which the program
    // never writes: a spreadsheet saved it).
    bool run(bool afterMark) {
        const bool loneCr = LoneCrEndsLines(data_);
        std::size_t pos = 0;
        long long number = 0;
        const long long titleLine = afterMark ? titleLineAfterBlanks(loneCr) : 1;
        while (pos < data_.size()) {
            const std::string_view line = NextTextLine(data_, pos, loneCr);
            ++number;
            if (number < titleLine) continue;
            if (number == titleLine) {
                readTitle(line);
                continue;
            }
            if (!(inEllipses_ ? readEllipseLine(line, number) : readBinLine(line, number)))
                return false;
        }
        if (!inEllipses_) {
            if (corners_ >= 0)
                return refuse("M_BIN_LINE_CORNERS_MISSING", number, BinName(bin_.Name),
                              std::to_string(corners_));
            return refuse("M_BIN_NO_HEADER", 0);
        }
        return !overflow_;
    }

    // The file's decimal mark, decided by its number cells alone: the
    // corner cells of lines of two cells before the ellipse header and the
    // five number cells of each ellipse line, never the title or a name
    // ("2.5" as a bin's name is a text).
    TDecimalMarkVote vote(bool afterMark) const {
        TDecimalMarkVote marks;
        const bool loneCr = LoneCrEndsLines(data_);
        const long long titleLine = afterMark ? titleLineAfterBlanks(loneCr) : 1;
        std::size_t pos = 0;
        long long number = 0;
        bool ellipses = false;
        while (pos < data_.size() && marks.Mark() == TDecimalMark::Unknown) {
            const std::string_view line = NextTextLine(data_, pos, loneCr);
            if (++number <= titleLine || isWrittenNameLine(line)) continue;
            const BinLineCells cells(line);
            if (ellipses) {
                for (std::size_t k = 1; k < 6; ++k) marks.Add(cells[k], number);
            } else if (isHeader(cells)) {
                ellipses = true;
            } else if (cells.Filled == 2 && !cells.Wider) {
                for (std::size_t k = 0; k < 2; ++k) {
                    marks.Add(cells[k], number);
                    marks.Add(cornerDigits(cells[k]), number);
                }
            }
        }
        return marks;
    }

    TLineRefusal Refusal;

private:
    void readTitle(std::string_view line) { table_.Title = titleText(line, limits_.MaxTitle); }

    // The title's line of a text whose first lines are blank (a sheet saved
    // with a row above the title): the first line that is not, unless it
    // is a bin's name line, which corner lines follow (the title is then
    // the empty first line).
    long long titleLineAfterBlanks(bool loneCr) const {
        std::size_t pos = 0;
        long long number = 0;
        long long first = 0;
        while (pos < data_.size()) {
            const std::string_view line = NextTextLine(data_, pos, loneCr);
            ++number;
            if (number == 1 && !IsBlankLine(line)) return 1;
            if (IsBlankLine(line)) continue;
            if (first == 0) {
                first = number;
                continue;
            }
            return isCornerLine(BinLineCells(line)) ? 1 : first;
        }
        return first == 0 ? 1 : first;
    }

    static bool isCornerLine(const BinLineCells& cells) {
        float x = 0.0f;
        float y = 0.0f;
        return cells.Filled == 2 && !cells.Wider && cornerCell(cells[0], x) &&
               cornerCell(cells[1], y);
    }

    bool refuse(std::string_view key, long long line, std::string_view first = {},
                std::string_view second = {}) {
        Refusal = RefuseLine(key, line, first, second);
        return false;
    }

    // Whether a number cell of the line is written with the other decimal
    // separator than the number cell that decided the file's: the line is
    // then refused naming it and the line that decided, as every reader
    // refuses such a cell.
    bool refusedOtherMark(std::initializer_list<std::string_view> cells, long long line) {
        for (const std::string_view cell : cells)
            if (CellContradictsMark(cell)) return !refuse("M_READ_LINE_NUMBER", line, cell);
        return false;
    }

    bool readBinLine(std::string_view line, long long number) {
        const BinLineCells cells(line);
        if (isWrittenNameLine(line)) {
            blankBefore_ = false;
            return readNameLine(cells, number);
        }
        if (cells.Filled == 0 && !cells.Wider) {
            blankBefore_ = true;
            return true;
        }
        const bool afterBlank = blankBefore_;
        blankBefore_ = false;
        if (isHeader(cells)) {
            if (corners_ >= 0)
                return refuse("M_BIN_LINE_CORNERS_MISSING", number, BinName(bin_.Name),
                              std::to_string(corners_));
            inEllipses_ = true;
            return true;
        }
        // A corner line with one of its numbers cleared is that corner's
        // line, not the name of a next bin.
        if (float v = 0.0f; cells.Filled == 1 && corners_ >= 0 && ReadNumberCell(cells[0], v) &&
                            line.find('\t') != npos)
            return refuse("M_BIN_LINE_CORNER", number, BinName(bin_.Name),
                          std::to_string(corners_ + 1));
        if (cells.Filled == 1 && !cells.Wider) return readNameLine(cells, number);
        // A corner line with a note beside its two numbers.
        if (float x = 0.0f, y = 0.0f; corners_ >= 0 && (cells.Filled > 2 || cells.Wider) &&
                                      cornerCell(cells[0], x) && cornerCell(cells[1], y))
            return refuse("M_BIN_LINE_CORNER_NOTE", number, BinName(bin_.Name),
                          std::to_string(corners_ + 1));
        if (cells.Filled != 2 || cells.Wider) return refuse("M_BIN_LINE_UNKNOWN", number, cells[0]);
        if (corners_ < 0) {
            // Corners right after a blank line are those of an unnamed bin.
            if (!afterBlank) return refuse("M_BIN_LINE_NO_NAME", number, cells[0]);
            startBin({});
        }
        TBinPoint& corner = bin_.P[static_cast<std::size_t>(corners_)];
        if (!cornerCell(cells[0], corner.X) || !cornerCell(cells[1], corner.Y) ||
            !BinCornerFits(corner.X) || !BinCornerFits(corner.Y)) {
            if (refusedOtherMark(
                    {cells[0], cornerDigits(cells[0]), cells[1], cornerDigits(cells[1])}, number))
                return false;
            return refuse("M_BIN_LINE_CORNER", number, BinName(bin_.Name),
                          std::to_string(corners_ + 1));
        }
        if (++corners_ == 4) {
            if (table_.Bins.size() < limits_.MaxBins)
                table_.Bins.push_back(bin_);
            else
                overflow_ = true;
            corners_ = -1;
        }
        return true;
    }

    // A name line begins a bin; a bin still short of corners ends here.
    bool readNameLine(const BinLineCells& cells, long long number) {
        if (corners_ >= 0)
            return refuse("M_BIN_LINE_CORNERS_MISSING", number, BinName(bin_.Name),
                          std::to_string(corners_));
        startBin(cells.First);
        return true;
    }

    void startBin(std::string_view name) {
        bin_ = TBinQuad{};
        SetBinName(bin_.Name, readName(name));
        corners_ = 0;
    }

    bool readEllipseLine(std::string_view line, long long number) {
        const BinLineCells cells(line);
        if (cells.Filled == 0 && !cells.Wider) return true;
        TBinEllipse e;
        SetBinName(e.Name, readName(cells.First));
        if (cells.Filled != 6 || cells.Wider || !ellipseCell(cells[1], kEllipseCellLength, e.Cx) ||
            !ellipseCell(cells[2], kEllipseCellLength, e.Cy) ||
            !ellipseCell(cells[3], kEllipseCellLength, e.A) ||
            !ellipseCell(cells[4], kEllipseCellLength, e.B) ||
            !ellipseCell(cells[5], kAngleCellLength, e.Angle) || !BinEllipseFits(e)) {
            if (refusedOtherMark({cells[1], cells[2], cells[3], cells[4], cells[5]}, number))
                return false;
            return refuse("M_BIN_LINE_ELLIPSE", number, cells[0]);
        }
        if (table_.Ellipses.size() < limits_.MaxEllipses)
            table_.Ellipses.push_back(e);
        else
            overflow_ = true;
        return true;
    }

    std::string_view data_;
    BinTable& table_;
    const BinReadLimits& limits_;
    TBinQuad bin_;
    int corners_ = -1;  // corners of bin_ read; -1: no bin begun
    bool blankBefore_ = false;
    bool inEllipses_ = false;
    bool overflow_ = false;
};

}  // namespace

bool BinCornerFits(float value) { return fits(FormatFixed4, value, kCornerCellLength); }

bool BinEllipseFits(const TBinEllipse& e) {
    return fits(FormatFixed3, e.Cx, kEllipseCellLength) &&
           fits(FormatFixed3, e.Cy, kEllipseCellLength) &&
           fits(FormatFixed5, e.A, kEllipseCellLength) &&
           fits(FormatFixed5, e.B, kEllipseCellLength) &&
           fits(FormatFixed2, e.Angle, kAngleCellLength);
}

float BinCentreAsWritten(float value) {
    std::string text;
    float back = value;
    return ReadNumberCell(FormatFixed3(text, value, '.'), back) ? back : value;
}

bool ParseBinTable(const char* data, std::size_t size, BinTable& table, const BinReadLimits& limits,
                   TLineRefusal* refusal) {
    table = BinTable{};
    if (!data) size = 0;
    const std::string_view bytes(data ? data : "", size);
    std::string_view text = SkipUtf8ByteOrderMark(bytes);
    const bool afterMark = text.size() != bytes.size();
    // Cells a spreadsheet quoted (a title or name holding a quote or a TAB).
    std::string unquoted;
    text = UnquotedTabText(text, unquoted);
    BinParser parser(text, table, limits);
    const TDecimalMarkScope marks(parser.vote(afterMark));
    const bool whole = parser.run(afterMark);
    if (refusal) *refusal = std::move(parser.Refusal);
    return whole;
}

bool IsBinHeaderLine(std::string_view line) { return isHeader(BinLineCells(line)); }

bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return false;
    bytes = std::move(text);
    return true;
}

bool FormatBinTable(std::string& out, std::string_view title, std::span<const TBinQuad> bins,
                    std::span<const TBinEllipse> ellipses, char) {
    out.clear();
    std::string text;
    std::string number;
    // Numbers are written with a decimal point whatever the caller's
    // separator (names and the title keep their commas).
    const auto cell = [&](std::string& (*format)(std::string&, float, char), float v, char after) {
        text += format(number, v, '.');
        text.push_back(after);
        if (after == '\r') text.push_back('\n');
    };
    // The title and the names whole, as a table keeps them (so that a table
    // read is written back as itself); one beginning with a quote is
    // written in quotes, as a spreadsheet writes such a cell.
    text += QuotedCellText(titleText(title, kManagerTitleLength));
    text += "\r\n";
    for (const TBinQuad& bin : bins) {
        text += QuotedCellText(readName(BinName(bin.Name)));
        text += "\t\r\n";
        for (const TBinPoint& p : bin.P) {
            cell(FormatFixed4, p.X, '\t');
            cell(FormatFixed4, p.Y, '\r');
        }
        if (text.size() > kBinFileTextLimit) return false;
    }
    text += kSeparatorLine;
    text += kHeaderLine;
    for (const TBinEllipse& e : ellipses) {
        text += QuotedCellText(readName(BinName(e.Name)));
        text.push_back('\t');
        cell(FormatFixed3, e.Cx, '\t');
        cell(FormatFixed3, e.Cy, '\t');
        cell(FormatFixed5, e.A, '\t');
        cell(FormatFixed5, e.B, '\t');
        cell(FormatFixed2, e.Angle, '\r');
        if (text.size() > kBinFileTextLimit) return false;
    }
    if (text.size() > kBinFileTextLimit) return false;
    out = std::move(text);
    return true;
}

bool WriteBinFile(const std::filesystem::path& path, std::string_view title,
                  std::span<const TBinQuad> bins, std::span<const TBinEllipse> ellipses, char sep) {
    std::string text;
    if (!FormatBinTable(text, title, bins, ellipses, sep)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    return static_cast<bool>(out);
}

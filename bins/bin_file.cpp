#include "bins/bin_file.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "base/byte_order_mark.h"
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

bool isBlank(std::string_view line) { return line.find_first_not_of(" \t") == npos; }

// A cell that passes the 8-bit number check and holds a digit, as a float.
bool cellNumber(std::string_view cell, float& value) {
    char text[kEllipseCellLength + 1];
    if (cell.size() > kEllipseCellLength) return false;
    std::copy(cell.begin(), cell.end(), text);
    text[cell.size()] = '\0';
    if (!IsFloatTextA(text) || std::none_of(cell.begin(), cell.end(), isDigit)) return false;
    value = SpcTextToFloatA(text);
    return true;
}

// A corner cell: as many characters as it holds that are neither digits, '.'
// nor ',' (a leading '-' excepted) are cut from its end; the rest must be a
// number.
bool cornerNumber(std::string_view cell, float& value) {
    if (cell.size() > kCornerCellLength) return false;
    std::size_t foreign = 0;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const char c = cell[i];
        if (isDigit(c) || c == '.' || c == ',' || (c == '-' && i == 0)) continue;
        ++foreign;
    }
    return cellNumber(cell.substr(0, cell.size() - foreign), value);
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

class BinParser {
public:
    BinParser(std::string_view data, BinTable& table, const BinReadLimits& limits)
        : data_(data), table_(table), limits_(limits) {}

    bool run() {
        while (pos_ < data_.size()) {
            if (!inEllipses_) {
                readBin();
            } else if (!readEllipseLine()) {
                return false;
            }
        }
        return !overflow_;
    }

private:
    enum class BinOutcome { Complete, EndLine, NoRecord };

    std::size_t lineEnd(std::size_t from) const { return data_.find("\r\n", from); }

    void readBin() {
        switch (readBinRecord()) {
            case BinOutcome::Complete:
                break;
            case BinOutcome::EndLine:
            case BinOutcome::NoRecord:
                inEllipses_ = true;
                break;
        }
    }

    BinOutcome readBinRecord() {
        std::size_t line = pos_;
        std::size_t end = lineEnd(line);
        if (end == npos) return BinOutcome::NoRecord;
        const bool afterTitle = !titleRead_;
        bool nameLine = false;
        if (!titleRead_) {
            // The first line is the title, whatever it holds.
            table_.Title = cellText(
                CutText8(beforeNul(data_.substr(line, end - line)), limits_.MaxTitle), false);
            titleRead_ = true;
            line = end + 2;
            pos_ = line;
            end = lineEnd(line);
        }
        if (end != npos) {
            // A name line as written (the name, which holds no TAB, and one
            // TAB) followed by its four corner lines is a bin, whatever the
            // bytes of its name: an empty or blank name, or one whose first
            // bytes pass the separator test below.
            const std::string_view text = data_.substr(line, end - line);
            nameLine = !text.empty() && text.find('\t') == text.size() - 1;
            if (nameLine && readBinRecord(line, end) == BinOutcome::Complete)
                return BinOutcome::Complete;
            if (!afterTitle && isBlank(text)) {
                pos_ = end + 2;
                return BinOutcome::EndLine;
            }
        }
        // The separator line right after the title: a table without bins.
        int sum = 0;
        for (std::size_t i = line; i < line + 5 && i < data_.size(); ++i)
            sum += static_cast<signed char>(data_[i]);
        if (sum == 45 || end == npos) return BinOutcome::NoRecord;
        // A name line was read as a record above, and that failed.
        return nameLine ? BinOutcome::NoRecord : readBinRecord(line, end);
    }

    // The bin whose name line runs from line to end.
    BinOutcome readBinRecord(std::size_t line, std::size_t end) {
        const std::string_view nameLine = data_.substr(line, end - line);
        TBinQuad quad;
        SetBinName(quad.Name, cellText(nameLine.substr(0, nameLine.find('\t')), true));
        std::size_t q = end + 2;
        for (TBinPoint& corner : quad.P) {
            const std::size_t tab = data_.find('\t', q);
            if (tab == npos) return BinOutcome::NoRecord;
            const std::string_view x = data_.substr(q, tab - q);
            // A corner line without its TAB would run into the next line.
            if (x.find("\r\n") != npos) return BinOutcome::NoRecord;
            q = tab + 1;
            const std::size_t yEnd = lineEnd(q);
            if (yEnd == npos) return BinOutcome::NoRecord;
            const std::string_view y = data_.substr(q, yEnd - q);
            if (!cornerNumber(x, corner.X) || !cornerNumber(y, corner.Y) ||
                !BinCornerFits(corner.X) || !BinCornerFits(corner.Y))
                return BinOutcome::NoRecord;
            q = yEnd + 2;
        }
        if (table_.Bins.size() < limits_.MaxBins)
            table_.Bins.push_back(quad);
        else
            overflow_ = true;
        pos_ = q;
        return BinOutcome::Complete;
    }

    bool readEllipseLine() {
        if (!headerFound_) {
            // The header is looked for from the line where the bin section
            // ended, which lies after the title.
            const std::size_t cct = data_.find("CCT", pos_);
            if (cct == npos) return false;
            const std::size_t end = lineEnd(cct);
            if (end == npos) return false;
            headerFound_ = true;
            pos_ = end + 2;
            return true;  // the loop ends here when the data ends after the header
        }
        const std::size_t end = lineEnd(pos_);
        if (end == npos) return false;
        const std::string_view line = data_.substr(pos_, end - pos_);
        std::string_view cells[6];
        std::size_t from = 0;
        for (int i = 0; i < 6; ++i) {
            const std::size_t tab = line.find('\t', from);
            if ((i < 5) == (tab == npos)) return false;  // not exactly six cells
            cells[i] = line.substr(from, i < 5 ? tab - from : npos);
            from = tab + 1;
        }
        if (cells[5].size() > kAngleCellLength) return false;
        TBinEllipse e;
        SetBinName(e.Name, cellText(cells[0], true));
        if (!cellNumber(cells[1], e.Cx) || !cellNumber(cells[2], e.Cy) ||
            !cellNumber(cells[3], e.A) || !cellNumber(cells[4], e.B) ||
            !cellNumber(cells[5], e.Angle) || !BinEllipseFits(e))
            return false;
        if (table_.Ellipses.size() < limits_.MaxEllipses)
            table_.Ellipses.push_back(e);
        else
            overflow_ = true;
        pos_ = end + 2;
        return true;
    }

    std::string_view data_;
    BinTable& table_;
    const BinReadLimits& limits_;
    std::size_t pos_ = 0;
    bool titleRead_ = false;
    bool headerFound_ = false;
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
    return cellNumber(FormatFixed3(text, value, '.'), back) ? back : value;
}

bool ParseBinTable(const char* data, std::size_t size, BinTable& table,
                   const BinReadLimits& limits) {
    table = BinTable{};
    if (!data) size = 0;
    return BinParser(SkipUtf8ByteOrderMark(std::string_view(data ? data : "", size)), table, limits)
        .run();
}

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
    text += cellText(CutText8(beforeNul(title), kBinFileTitleLength), false);
    text += "\r\n";
    for (const TBinQuad& bin : bins) {
        text += cellText(CutText8(BinName(bin.Name), kBinFileNameLength), true);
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
        text += cellText(BinName(e.Name), true);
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

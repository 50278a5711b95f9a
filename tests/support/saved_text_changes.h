// What a text of the program's tables becomes on its way to a reader: the
// line ends of other systems, the blanks of a fixed-width edit, a cell typed
// over, a row deleted. Lines of the text end with LF (as a spreadsheet saves
// them on this system); lines and cells are counted from 1 and 0.
#pragma once

#include <cstddef>
#include <string>

namespace saved_text {

// Every LF replaced by end ("\r\n", "\r", "  \n").
inline std::string withLineEnds(const std::string& text, const char* end) {
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += end;
        else
            out += c;
    }
    return out;
}

// A blank before and after every cell.
inline std::string withBlanksAroundCells(const std::string& text) {
    std::string out = " ";
    for (const char c : text) {
        if (c == '\t' || c == '\n') {
            out += ' ';
            out += c;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// The start of line `line`.
inline std::size_t lineStart(const std::string& text, int line) {
    std::size_t from = 0;
    for (int l = 1; l < line; ++l) from = text.find('\n', from) + 1;
    return from;
}

// Cell `column` of line `line` replaced by cell.
inline std::string withCell(const std::string& text, int line, int column,
                            const std::string& cell) {
    std::size_t from = lineStart(text, line);
    for (int c = 0; c < column; ++c) from = text.find('\t', from) + 1;
    return std::string(text).replace(from, text.find_first_of("\t\n", from) - from, cell);
}

// Line `line` left out.
inline std::string withoutLine(const std::string& text, int line) {
    const std::size_t from = lineStart(text, line);
    return std::string(text).erase(from, text.find('\n', from) + 1 - from);
}

}  // namespace saved_text

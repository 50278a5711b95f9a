/*
 * Turns a UTF-16 text, an .xls or an .xlsx workbook into tab-separated 8-bit text. importBytes
 * picks the reader from the first byte, each reader feeds cells into a TSheet, and finish builds
 * the text and tells from A1 and A2 which header the sheet has. TSheet keeps each distinct text
 * once and its cells as row, column and text index, so shared strings are stored before any cell
 * refers to them. Passing TSheet's own cell or text limits sets its too-large flag, which turns a
 * failure into kWorkbookTooLarge. ImportWorkbookBytes and ImportExcelFile keep each import's code
 * per thread for LastWorkbookImportCode and WorkbookRefusalKey.
 */
#include "files/workbook_import.h"

#include <zip.h>

#include <QFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "files/reader_steps.h"
#include "files/xls_reader.h"

namespace {

// ---------------------------------------------------------------------------
// The sheet as cells by (row, column), both from 1, and its text.

class TSheet {
public:
    // The index of a stored text: TABs and line ends become blanks (they
    // would split the cell), at most kWorkbookCellChars characters are kept; -1 when the
    // stored texts together pass the decoded-text limit.
    std::int64_t Store(std::string_view text) {
        // Cutting comes before replacing, so the limit counts code points of the original text;
        // the replaced characters are single bytes, so the size does not change.
        std::string kept(cut(text));
        for (char& c : kept)
            if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        // textBytes_ counts every stored text, including a shared string that no cell shows and
        // the one that passes the limit.
        textBytes_ += static_cast<std::int64_t>(kept.size());
        if (textBytes_ > kWorkbookMaxText) {
            tooLarge_ = true;
            return -1;
        }
        texts_.push_back(std::move(kept));
        return static_cast<std::int64_t>(texts_.size()) - 1;
    }
    // False when the cell lies outside a sheet or the cell limit is passed,
    // or when the cells' texts with their TABs pass the decoded-text limit:
    // many cells that show one long shared string are refused here, before
    // the sheet's text is built.
    bool SetStored(std::int64_t row, std::int64_t col, std::int64_t index) {
        // Positions count from 1 and must lie within 1048576 rows and 16384 columns; a cell
        // outside them fails the read.
        if (row < 1 || col < 1 || row > 1048576 || col > 16384) return false;
        if (index < 0 || index >= static_cast<std::int64_t>(texts_.size())) return false;
        const std::size_t size = texts_[static_cast<std::size_t>(index)].size();
        // An empty text makes no cell: it neither counts against the limits nor moves the last
        // used row or column, and an earlier cell at the same place stays.
        if (size == 0) return true;
        // Each shown text counts with one TAB, so a shared string of 10 bytes shown by 1000 cells
        // adds 11000 bytes, though it is stored only once.
        cellBytes_ += static_cast<std::int64_t>(size) + 1;
        if (cells_.size() >= static_cast<std::size_t>(kWorkbookMaxCells) ||
            cellBytes_ > kWorkbookMaxText) {
            tooLarge_ = true;
            return false;
        }
        cells_.push_back({static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col),
                          static_cast<std::uint32_t>(index)});
        // Appending can break the order; At and Text sort again before they look.
        sorted_ = false;
        return true;
    }
    bool Set(std::int64_t row, std::int64_t col, std::string_view text) {
        // An empty text only checks the position, so empty cells inside the sheet's bounds never
        // fail a read.
        if (text.empty()) return row >= 1 && col >= 1 && row <= 1048576 && col <= 16384;
        const std::int64_t index = Store(text);
        return index >= 0 && SetStored(row, col, index);
    }
    // Null for a cell never set or set only to empty text.
    const std::string* At(std::int64_t row, std::int64_t col) {
        sort();
        // The comparator ignores its second argument and compares each cell with the captured row
        // and column, so the dummy TCell only fills the signature.
        const auto it = std::lower_bound(cells_.begin(), cells_.end(), TCell{0, 0, 0},
                                         [&](const TCell& c, const TCell&) {
                                             return c.row < row || (c.row == row && c.col < col);
                                         });
        if (it == cells_.end() || it->row != row || it->col != col) return nullptr;
        return &texts_[it->text];
    }
    // From A1 to the last used row and column; false when the text would pass
    // the size limit.
    bool Text(std::string& out) {
        // sort also drops repeated positions, so each position adds one cell to the text.
        sort();
        out.clear();
        std::uint32_t lastRow = 0;
        std::uint32_t lastCol = 0;
        for (const TCell& c : cells_) {
            lastRow = std::max(lastRow, c.row);
            lastCol = std::max(lastCol, c.col);
        }
        // Its size first: nothing is built when it would pass the limit, and
        // the text is made in one piece of memory.
        // Each cell in its own column: an empty cell before it (one the
        // file leaves out) is an empty cell of the text, so that no later
        // cell moves to its column.
        std::int64_t size = 2 * static_cast<std::int64_t>(lastRow);
        // Two bytes per row are for CR LF; each cell adds its text, one TAB per skipped column
        // before it and one after it unless it is in the last column. Cells "a" at (1,1) and "c"
        // at (1,3) with lastCol 3 give 1+0+1, then 1+1+0, then 2: the 6 bytes of "a\t\tc\r\n".
        std::uint32_t row = 0;
        std::uint32_t next = 1;  // the column the text of the row has reached
        for (const TCell& c : cells_) {
            if (c.row != row) {
                row = c.row;
                next = 1;
            }
            size += static_cast<std::int64_t>(texts_[c.text].size()) + (c.col - next) +
                    (c.col != lastCol ? 1 : 0);
            next = c.col + 1;
        }
        if (size > kWorkbookMaxText) {
            tooLarge_ = true;
            return false;
        }
        out.reserve(static_cast<std::size_t>(size));
        auto it = cells_.begin();
        // Rows without cells still get CR LF, so row numbers stay line numbers; a row stops after
        // its last cell with no TABs up to lastCol, so a lone "a" in column 1 with lastCol 3 gives
        // "a\t\r\n".
        for (std::uint32_t r = 1; r <= lastRow; ++r) {
            next = 1;
            for (; it != cells_.end() && it->row == r; ++it) {
                out.append(it->col - next, '\t');
                out += texts_[it->text];
                if (it->col != lastCol) out += '\t';
                next = it->col + 1;
            }
            out += "\r\n";
        }
        return true;
    }
    bool TooLarge() const { return tooLarge_; }

private:
    struct TCell {
        std::uint32_t row;
        std::uint32_t col;
        std::uint32_t text;
    };
    // Cells by row and column; of a cell written twice the last one stays.
    void sort() {
        if (sorted_) return;
        // The stable sort keeps cells of one position in the order they were written, so replacing
        // back() keeps the last one written.
        std::stable_sort(cells_.begin(), cells_.end(), [](const TCell& a, const TCell& b) {
            return a.row < b.row || (a.row == b.row && a.col < b.col);
        });
        std::vector<TCell> unique;
        unique.reserve(cells_.size());
        for (const TCell& c : cells_) {
            if (!unique.empty() && unique.back().row == c.row && unique.back().col == c.col)
                unique.back() = c;
            else
                unique.push_back(c);
        }
        cells_ = std::move(unique);
        sorted_ = true;
    }
    // At most kWorkbookCellChars characters (UTF-8 code points).
    static std::string_view cut(std::string_view s) {
        std::size_t chars = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Bytes of the form 10xxxxxx continue a UTF-8 sequence and add no character; the cut
            // falls just before the lead byte of the first character past the limit, so no
            // sequence is split.
            if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
            if (chars == kWorkbookCellChars) return s.substr(0, i);
            ++chars;
        }
        return s;
    }
    std::vector<TCell> cells_;
    std::vector<std::string> texts_;
    std::int64_t textBytes_ = 0;
    std::int64_t cellBytes_ = 0;  // the cells' texts, each with a TAB
    bool tooLarge_ = false;
    // True while cells_ is ordered and free of repeated positions; an empty list counts as sorted.
    bool sorted_ = true;
};

// The text is built first; A1 and A2 are then looked up in the sorted cells, and only the exact
// texts "Model Name" and "Serial Number" give kWorkbookWithMeasurementHeader.
std::int32_t finish(TSheet& sheet, std::string& text) {
    if (!sheet.Text(text)) {
        text.clear();
        return sheet.TooLarge() ? kWorkbookTooLarge : kWorkbookFailed;
    }
    const std::string* a1 = sheet.At(1, 1);
    const std::string* a2 = sheet.At(2, 1);
    const bool header = a1 && a2 && *a1 == "Model Name" && *a2 == "Serial Number";
    return header ? kWorkbookWithMeasurementHeader : kWorkbookOtherHeader;
}

std::string utf8(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// ---------------------------------------------------------------------------
// UTF-16 little-endian text with its byte-order mark: lines are rows, TABs
// separate the cells.

bool readUtf16(std::string_view bytes, TSheet& sheet) {
    // The two bytes are the byte-order mark, which importBytes has already matched, so they are
    // present.
    bytes.remove_prefix(2);
    // An odd count would leave half a code unit at the end.
    if (bytes.size() % 2 != 0) return false;
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size() / 2));
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        // Little-endian: the bytes 41 00 give the code unit 0041.
        const char16_t u = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
        text.append(QChar(u));
    }
    // Surrogates must come in pairs.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate must be followed by a low one and a low one never stands alone; any
        // broken pair fails the whole text instead of being replaced.
        const char16_t u = text.at(i).unicode();
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= text.size()) return false;
            const char16_t v = text.at(i + 1).unicode();
            if (v < 0xDC00 || v > 0xDFFF) return false;
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return false;
        }
    }
    std::int64_t row = 1;
    std::int64_t col = 1;
    QString cell;
    // Set with an empty cell only checks the position, so empty cells and blank lines read, but a
    // line past row 1048576 fails the text.
    auto endCell = [&] {
        const bool ok = sheet.Set(row, col, utf8(cell));
        cell.clear();
        return ok;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\t') {
            if (!endCell()) return false;
            ++col;
        } else if (c == u'\n' || c == u'\r') {
            // CR LF counts as one line end; a lone CR or LF also ends a row, so CR CR gives an
            // empty row between.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
            if (!endCell()) return false;
            ++row;
            col = 1;
        } else if (cell.size() < kWorkbookMaxCellText) {
            cell.append(c);
        }
    }
    // The last cell has no line end after it; when the text ends in a line end, this closes an
    // empty cell on a new row, which adds nothing.
    return endCell();
}

// ---------------------------------------------------------------------------
// .xls: the cells of the first worksheet into the sheet.

class TXlsSheet : public TXlsCellSink {
public:
    explicit TXlsSheet(TSheet& sheet) : sheet_(sheet) {}
    // Each shared string is stored once; shared_ maps the workbook's own string index, in the
    // order the strings arrive, to its index in the sheet.
    bool SharedString(std::string text) override {
        if (static_cast<std::int64_t>(shared_.size()) >= kWorkbookMaxCells) return false;
        const std::int64_t index = sheet_.Store(text);
        if (index < 0) return false;
        shared_.push_back(index);
        return true;
    }
    bool SharedCell(std::uint32_t row, std::uint32_t col, std::uint32_t index) override {
        // The sheet counts from 1, so the sink's positions are taken as counting from 0; an index
        // past the strings received so far fails the read.
        return index < shared_.size() && sheet_.SetStored(row + 1, col + 1, shared_[index]);
    }
    bool TextCell(std::uint32_t row, std::uint32_t col, std::string text) override {
        return sheet_.Set(row + 1, col + 1, text);
    }

private:
    TSheet& sheet_;
    std::vector<std::int64_t> shared_;
};

bool readXls(std::string_view bytes, TSheet& sheet) {
    TXlsSheet sink(sheet);
    return ReadXlsCells(bytes, sink);
}

// ---------------------------------------------------------------------------
// .xlsx through libzip and the XML reader.

class TZip {
public:
    explicit TZip(std::string_view bytes) {
        zip_error_t error;
        zip_error_init(&error);
        // The flag 0 leaves the bytes owned by the caller, so they must outlive the TZip; when
        // opening fails the source is still ours to free.
        zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (src) {
            zip_ = zip_open_from_source(src, ZIP_RDONLY, &error);
            if (!zip_) zip_source_free(src);
        }
        zip_error_fini(&error);
    }
    ~TZip() {
        // zip_discard closes the archive without writing anything back.
        if (zip_) zip_discard(zip_);
    }
    // A zip that did not open, or one listing more than kWorkbookMaxEntries entries, is refused
    // before any entry is read.
    bool Ok() const { return zip_ && zip_get_num_entries(zip_, 0) <= kWorkbookMaxEntries; }
    // The entry's bytes; false when it is missing, unreadable or passes the
    // budget of decompressed bytes.
    bool Read(const std::string& name, QByteArray& out) {
        out.clear();
        // A missing entry returns false, which the readers of optional parts take as absent.
        const zip_int64_t index = zip_name_locate(zip_, name.c_str(), 0);
        if (index < 0) return false;
        zip_file_t* f = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
        if (!f) return false;
        char buf[65536];
        bool ok = true;
        for (;;) {
            const zip_int64_t n = zip_fread(f, buf, sizeof buf);
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0) break;
            // budget_ is shared by every Read on this TZip, so shared strings, styles, workbook,
            // relationships and sheet together stay within kWorkbookMaxBytes decompressed.
            budget_ -= n;
            if (budget_ < 0) {
                ok = false;
                break;
            }
            out.append(buf, static_cast<qsizetype>(n));
        }
        zip_fclose(f);
        return ok;
    }

private:
    zip_t* zip_ = nullptr;
    std::int64_t budget_ = kWorkbookMaxBytes;
};

// A reader that refuses documents with a DTD (no entities of any kind).
class TXml {
public:
    explicit TXml(const QByteArray& data) : r_(data) {}
    // The next start element (true) or the end of the document (false); any
    // error or DTD sets failed.
    bool NextStart() {
        while (!r_.atEnd()) {
            const auto t = r_.readNext();
            // A DTD or an entity reference ends the reading as a failure, whatever it declares.
            if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) {
                failed_ = true;
                return false;
            }
            if (t == QXmlStreamReader::StartElement) return true;
        }
        // Ending on an error, such as truncated XML, also counts as failed, so callers check
        // Failed after their loop.
        if (r_.hasError()) failed_ = true;
        return false;
    }
    QXmlStreamReader& R() { return r_; }
    bool Failed() const { return failed_ || r_.hasError(); }
    // The text of the current element's subtree, skipping phonetic runs;
    // false on an error.
    bool Text(QString& out, const char* stopAt = nullptr) {
        out.clear();
        // The reader stands on the start element whose subtree is read; depth reaches 0 at its
        // matching end, which is consumed.
        int depth = 1;
        int skip = 0;
        bool inT = false;
        while (depth > 0 && !r_.atEnd()) {
            const auto t = r_.readNext();
            if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) return false;
            if (t == QXmlStreamReader::StartElement) {
                ++depth;
                // rPh runs hold phonetic readings; text inside them is skipped however deep, and
                // only characters directly inside a t element outside them are taken.
                if (r_.name() == u"rPh") ++skip;
                inT = r_.name() == u"t" && skip == 0;
            } else if (t == QXmlStreamReader::EndElement) {
                --depth;
                if (r_.name() == u"rPh") --skip;
                inT = false;
            } else if (t == QXmlStreamReader::Characters && (inT || stopAt) && skip == 0) {
                // Appending stops once kWorkbookMaxCellText is reached, but one chunk can pass it,
                // so the text is cut back after the loop.
                if (out.size() < kWorkbookMaxCellText) out.append(r_.text());
            }
        }
        if (out.size() > kWorkbookMaxCellText) out.truncate(kWorkbookMaxCellText);
        return !r_.hasError();
    }

private:
    QXmlStreamReader r_;
    bool failed_ = false;
};

// QXmlStreamAttribute::name is the local name, so "r:id" matches u"id" whatever its prefix; the
// first match wins and a missing attribute gives an empty string.
QString attribute(const QXmlStreamReader& r, QStringView name) {
    for (const QXmlStreamAttribute& a : r.attributes())
        if (a.name() == name) return a.value().toString();
    return {};
}

// "B12" -> row 12, column 2; false for anything else.
bool cellRef(const QString& ref, std::int64_t& row, std::int64_t& col) {
    qsizetype i = 0;
    std::int64_t c = 0;
    // At most three capital letters, read in base 26 with A as 1: "AA" gives 1*26+1 = 27 and "XFD"
    // 16384; lowercase or a fourth letter fails in the digit loop.
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z' && i < 3) {
        c = c * 26 + (ref[i].unicode() - u'A' + 1);
        ++i;
    }
    // A reference needs both letters and digits: "B" alone and "12" alone fail.
    if (i == 0 || i == ref.size()) return false;
    std::int64_t r = 0;
    for (qsizetype k = i; k < ref.size(); ++k) {
        // A ninth digit fails, which keeps r far inside int64; a row of 0 passes here and is
        // refused when the cell is set.
        if (ref[k] < u'0' || ref[k] > u'9' || k - i >= 8) return false;
        r = r * 10 + (ref[k].unicode() - u'0');
    }
    row = r;
    col = c;
    return true;
}

// Each shared string stored once in the sheet; strings holds their indices.
bool readSharedStrings(TZip& zip, TSheet& sheet, std::vector<std::int64_t>& strings) {
    QByteArray data;
    // An absent part leaves strings empty; any cell of type s then fails in readXlsx.
    if (!zip.Read("xl/sharedStrings.xml", data)) return true;  // optional part
    TXml xml(data);
    while (xml.NextStart()) {
        // Each si, with all its runs, becomes one string in order, so the n-th si answers the
        // index n in a cell of type s.
        if (xml.R().name() != u"si") continue;
        QString s;
        if (!xml.Text(s)) return false;
        if (static_cast<std::int64_t>(strings.size()) >= kWorkbookMaxCells) return false;
        const std::int64_t index = sheet.Store(utf8(s));
        if (index < 0) return false;
        strings.push_back(index);
    }
    return !xml.Failed();
}

// The path of the first sheet's part and whether the workbook counts its
// dates from 1904.
std::string firstSheetPath(TZip& zip, bool& date1904) {
    // Used when workbook.xml, its first sheet's id or that id's relationship cannot be found.
    const std::string fallback = "xl/worksheets/sheet1.xml";
    date1904 = false;
    QByteArray data;
    if (!zip.Read("xl/workbook.xml", data)) return fallback;
    QString id;
    {
        TXml xml(data);
        while (xml.NextStart()) {
            // Only elements before the first sheet are looked at; date1904 accepts "1" and "true".
            if (xml.R().name() == u"workbookPr") {
                const QString v = attribute(xml.R(), u"date1904");
                date1904 = v == u"1" || v == u"true";
            } else if (xml.R().name() == u"sheet") {
                // The relationship id, written r:id in the file, found by its local name.
                id = attribute(xml.R(), u"id");
                break;
            }
        }
    }
    if (id.isEmpty() || !zip.Read("xl/_rels/workbook.xml.rels", data)) return fallback;
    TXml rels(data);
    while (rels.NextStart()) {
        if (rels.R().name() == u"Relationship" && attribute(rels.R(), u"Id") == id) {
            QString target = attribute(rels.R(), u"Target");
            // A target starting with / is from the package root, others are relative to xl/:
            // "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml".
            if (target.startsWith(u'/')) return utf8(target.mid(1));
            return "xl/" + utf8(target);
        }
    }
    return fallback;
}

// The kind of each cell format (the cells' "s" index) from xl/styles.xml;
// empty when the part is missing. False on a malformed part.
bool readStyles(TZip& zip, std::vector<TNumberFormatKind>& kinds) {
    QByteArray data;
    if (!zip.Read("xl/styles.xml", data)) return true;
    // Custom codes by numFmtId; an xf whose id is not here takes the built-in kind of that id.
    std::map<int, QString> codes;
    TXml xml(data);
    bool inCellXfs = false;
    while (xml.NextStart()) {
        QXmlStreamReader& r = xml.R();
        if (r.name() == u"numFmt") {
            bool ok = false;
            const int id = attribute(r, u"numFmtId").toInt(&ok);
            if (ok) codes[id] = attribute(r, u"formatCode");
        } else if (r.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (r.name() == u"cellStyleXfs" || r.name() == u"dxfs") {
            inCellXfs = false;
        } else if (r.name() == u"xf" && inCellXfs) {
            if (static_cast<std::int64_t>(kinds.size()) >= kWorkbookMaxCells) return false;
            bool ok = false;
            const int id = attribute(r, u"numFmtId").toInt(&ok);
            const auto code = codes.find(id);
            // A missing or non-numeric numFmtId counts as a plain number.
            kinds.push_back(!ok                   ? TNumberFormatKind::Number
                            : code != codes.end() ? FormatCodeKind(utf8(code->second))
                                                  : BuiltInFormatKind(id));
        }
    }
    return !xml.Failed();
}

}  // namespace

namespace {

bool readXlsx(std::string_view bytes, TSheet& sheet) {
    // Shared strings come first because the sheet's cells refer to their stored indices; styles
    // come before the sheet so each cell's kind is known as it is read.
    TZip zip(bytes);
    if (!zip.Ok()) return false;
    std::vector<std::int64_t> strings;
    if (!readSharedStrings(zip, sheet, strings)) return false;
    std::vector<TNumberFormatKind> styles;
    if (!readStyles(zip, styles)) return false;
    bool date1904 = false;
    QByteArray data;
    if (!zip.Read(firstSheetPath(zip, date1904), data)) return false;
    TXml xml(data);
    std::int64_t row = 0;
    std::int64_t col = 0;
    while (xml.NextStart()) {
        QXmlStreamReader& r = xml.R();
        // A row with r sets the row number; without r the row follows the previous one, and
        // columns restart so cells without r count from column 1.
        if (r.name() == u"row") {
            const QString n = attribute(r, u"r");
            bool ok = false;
            const qint64 v = n.toLongLong(&ok);
            row = ok ? v : row + 1;
            col = 0;
            continue;
        }
        if (r.name() != u"c") continue;
        const QString ref = attribute(r, u"r");
        // A cell without r takes the next column; one with r sets both row and column, and a
        // malformed reference fails the whole sheet.
        if (ref.isEmpty()) {
            ++col;
        } else if (!cellRef(ref, row, col)) {
            return false;
        }
        const QString type = attribute(r, u"t");
        bool styleOk = false;
        const qint64 style = attribute(r, u"s").toLongLong(&styleOk);
        // An s outside the cellXfs list, or none at all, reads the value as a plain number.
        const TNumberFormatKind kind =
            styleOk && style >= 0 && style < static_cast<qint64>(styles.size())
                ? styles[static_cast<std::size_t>(style)]
                : TNumberFormatKind::Number;
        // The cell's children: the value, an inline string, a formula.
        QString value;
        QString inlineText;
        // readElementText and Text consume their element's end, so depth only counts other
        // children such as f; the loop stops at the cell's own end.
        int depth = 1;
        while (depth > 0 && !r.atEnd()) {
            const auto t = r.readNext();
            if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) return false;
            if (t == QXmlStreamReader::EndElement) {
                --depth;
            } else if (t == QXmlStreamReader::StartElement) {
                if (r.name() == u"v") {
                    value = r.readElementText();
                    if (value.size() > kWorkbookMaxCellText) value.truncate(kWorkbookMaxCellText);
                } else if (r.name() == u"is") {
                    if (!xml.Text(inlineText)) return false;
                } else {
                    ++depth;
                }
            }
        }
        if (r.hasError()) return false;
        std::string text;
        // Type s is an index into the shared strings; the cell refers to the stored text without
        // copying it.
        if (type == u"s") {
            bool ok = false;
            const qint64 i = value.toLongLong(&ok);
            if (!ok || i < 0 || i >= static_cast<qint64>(strings.size())) return false;
            if (!sheet.SetStored(row, col, strings[static_cast<std::size_t>(i)])) return false;
            continue;
        } else if (type == u"inlineStr") {
            text = utf8(inlineText);
        } else if (type == u"b") {
            // Only "1" shows TRUE and any other value FALSE; an empty v gives no text.
            if (!value.isEmpty()) text = value == u"1" ? "TRUE" : "FALSE";
        } else if (type == u"str" || type == u"e" || type == u"d") {
            text = utf8(value);
        } else if (!value.isEmpty()) {
            const std::string v = utf8(value);
            double d = 0.0;
            const auto res = std::from_chars(v.data(), v.data() + v.size(), d);
            if (res.ec != std::errc() || res.ptr != v.data() + v.size() || !std::isfinite(d)) {
                text = v;
            } else if (kind == TNumberFormatKind::Number) {
                text = WorkbookNumberText(d);
            } else {
                // The third argument is false only for the Time kind and the fourth only for the
                // Date kind; other kinds pass both as true.
                text = WorkbookDateText(d, date1904, kind != TNumberFormatKind::Time,
                                        kind != TNumberFormatKind::Date);
            }
        }
        // A cell left with empty text only has its position checked.
        if (!sheet.Set(row, col, std::move(text))) return false;
    }
    return !xml.Failed();
}

}  // namespace

bool IsExcelSignature(std::string_view bytes) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // FF FE needs only two bytes; the other two signatures need three.
    if (bytes.size() >= 2 && b(0) == 0xFF && b(1) == 0xFE) return true;
    if (bytes.size() < 3) return false;
    return (b(0) == 0xD0 && b(1) == 0xCF && b(2) == 0x11) ||
           (b(0) == 0x50 && b(1) == 0x4B && b(2) == 0x03);
}

namespace {

// Per thread, so imports on other threads do not change what a caller here sees; only
// ImportWorkbookBytes and ImportExcelFile set it.
thread_local std::int32_t lastImportCode = 0;

std::int32_t importBytes(std::string_view bytes, std::string& text);

}  // namespace

std::int32_t LastWorkbookImportCode() { return lastImportCode; }

void ClearWorkbookImportCode() { lastImportCode = 0; }

const char* WorkbookRefusalKey(const char* otherKey) {
    return lastImportCode == kWorkbookTooLarge ? "M_WORKBOOK_TOO_LARGE" : otherKey;
}

std::int32_t ImportWorkbookBytes(std::string_view bytes, std::string& text) {
    lastImportCode = importBytes(bytes, text);
    return lastImportCode;
}

namespace {

std::int32_t importBytes(std::string_view bytes, std::string& text) {
    text.clear();
    // After this check bytes holds at least two bytes, so bytes[0] can be read and a UTF-16 text
    // has its mark to remove.
    if (!IsExcelSignature(bytes)) return kWorkbookFailed;
    TSheet sheet;
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    bool ok = false;
    // FF starts only the UTF-16 mark and 50 only a zip; any other signature that passed is the D0
    // of an .xls.
    if (b0 == 0xFF) {
        ok = readUtf16(bytes, sheet);
    } else if (b0 == 0x50) {
        ok = readXlsx(bytes, sheet);
    } else {
        ok = readXls(bytes, sheet);
    }
    // A reader's failure reports kWorkbookTooLarge only when a TSheet limit set the flag; the
    // zip's byte and entry limits, the shared-string count and corrupt data give kWorkbookFailed.
    if (!ok) return sheet.TooLarge() ? kWorkbookTooLarge : kWorkbookFailed;
    return finish(sheet, text);
}

}  // namespace

std::int32_t ImportExcelFile(const QString& path, std::string& text) {
    text.clear();
    std::string bytes;
    // A file that cannot be read also records kWorkbookFailed for LastWorkbookImportCode.
    if (!ReadWholeFile(path, bytes)) return lastImportCode = kWorkbookFailed;
    return ImportWorkbookBytes(bytes, text);
}

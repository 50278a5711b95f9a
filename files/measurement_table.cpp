#include "files/measurement_table.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <variant>

#include "app/settings/save_file.h"
#include "app/store/model_traits.h"
#include "app/store/quantity_table.h"
#include "app/store/sp_tank_q.h"
#include "base/byte_order_mark.h"
#include "base/text8.h"
#include "colour/number_text.h"
#include "colour/records.h"
#include "files/column_names.h"
#include "files/file_quantities.h"
#include "files/reader_steps.h"
#include "files/text_codec.h"

namespace {

constexpr int kMaxNamedColumns = 100;
constexpr std::size_t kMaxColumnName = 24;

bool isFlickerModel(const QString& model) { return ModelTraitsOf(model).Flicker; }

bool checked(const TSPTankItem* item) { return item && item->Result && (item->State & 1) != 0; }

// A row whose model counts in no unit of its own is read in the unit of the
// header's time column (ReadTimeFlag).
bool followsHeaderTime(const TSPTankItem& item) {
    return ModelTraitsOf(FieldText(item.Model)).Times == TTimeUnit::Unknown;
}

// The unit of the header's time column: microseconds when a row that is
// read in it counts in them (a row in milliseconds is then written in
// microseconds, which loses nothing), milliseconds when all those rows
// do, else the first item's unit.
bool headerMicroseconds(const std::vector<TSPTankItem*>& items) {
    bool following = false;
    for (const TSPTankItem* item : items) {
        if (!checked(item) || !followsHeaderTime(*item)) continue;
        if (item->Result->TimeInMicroseconds != 0) return true;
        following = true;
    }
    return following ? false : items.front()->Result->TimeInMicroseconds != 0;
}

// A row's integration time as the reader takes it back: in its own unit,
// or in the header's when the row is read in that (a time in ms that would
// not fit in us, and -999, stay as they are).
float rowTime(const TSPTankItem& item, bool microseconds) {
    const TMeasureResult& r = *item.Result;
    const std::int32_t t = r.IntegrationTime;
    const bool convert = microseconds && r.TimeInMicroseconds == 0 && followsHeaderTime(item) &&
                         t >= 0 && t <= std::numeric_limits<std::int32_t>::max() / 1000;
    return static_cast<float>(convert ? static_cast<double>(t) * 1000.0 : static_cast<double>(t));
}

// The quantities of header groups 2 to 6, in header order
// (files/file_quantities.h, then the photon flux bands): the table of
// quantities gives each its header and its record field.
struct TColumn {
    const char* header;
    const TQuantityRow* quantity;
};

template <std::size_t N>
std::array<TColumn, N> columnsOf(const char* const (&names)[N]) {
    std::array<TColumn, N> columns{};
    for (std::size_t i = 0; i < N; ++i) {
        const TQuantityRow* row = FindQuantity(names[i]);
        columns[i] = {FileHeaderOf(*row), row};
    }
    return columns;
}

const auto kLeadColumns = columnsOf(kFileLeadQuantities);
const auto kColourColumns = columnsOf(kFileColourQuantities);
const auto kRenderingColumns = columnsOf(kFileRenderingQuantities);
const auto kPlantColumns = columnsOf(kFilePfdBands);

float valueOf(const TColumn& c, const TMeasureResult& r) {
    return static_cast<float>(c.quantity->Get(r));
}

bool hasSpectrum(const TMeasureResult& r) { return r.Spectrum && SpcValidCount(r.Spectrum) > 0; }

void cell(std::string& out, std::string_view text) {
    out += text;
    out += '\t';
}

}  // namespace

QString TableTimeText(const QString& time) {
    if (time.size() != 14) return time;
    for (const QChar c : time)
        if (c < u'0' || c > u'9') return time;
    auto piece = [&](int from, int n) { return time.mid(from, n); };
    return piece(0, 4) + u'/' + piece(4, 2) + u'/' + piece(6, 2) + u'_' + piece(8, 2) + u':' +
           piece(10, 2) + u':' + piece(12, 2);
}

std::string MeasurementTableText(const std::vector<TSPTankItem*>& items, char sep, bool* finite) {
    if (finite) *finite = true;
    if (items.empty() || !items.front() || !items.front()->Result) return {};
    const TSPTankItem& head = *items.front();
    const bool flicker = isFlickerModel(FieldText(head.Model));
    // The spectrum's columns are those of the first item, else of the
    // first written item that has a spectrum; none when no item has one
    // (items read from a table without spectrum columns hold none).
    int first = 0;
    int last = -1;
    for (const TSPTankItem* item : items) {
        if ((item != &head && !checked(item)) || !hasSpectrum(*item->Result)) continue;
        first = TruncToInt(item->Result->Spectrum->StartNm);
        last = TruncToInt(item->Result->Spectrum->EndNm);
        break;
    }

    std::string out;
    for (const char* h : {"Model Name", "Serial Number", "ID", "Time", "Memo"}) cell(out, h);
    for (const TColumn& c : kLeadColumns) cell(out, c.header);
    const bool microseconds = headerMicroseconds(items);
    cell(out, microseconds ? "I-Time(us)" : "I-Time(ms)");
    for (const TColumn& c : kColourColumns) cell(out, c.header);
    for (const TColumn& c : kRenderingColumns) cell(out, c.header);
    for (const TColumn& c : kPlantColumns) cell(out, c.header);
    if (flicker) cell(out, "Pct Flicker");
    for (int nm = first; nm <= last; ++nm) cell(out, std::to_string(nm) + "nm(mW/m^2)");
    out += "\r\n";

    TFileNumbers numbers(sep);
    for (const TSPTankItem* item : items) {
        if (!checked(item)) continue;
        const TMeasureResult& r = *item->Result;
        // Texts as one cell each, never longer than the reader takes.
        const auto text = [&](const QString& t) { cell(out, EncodeCellText8(t, kMaxFieldText8)); };
        text(FieldText(item->Model));
        text(FieldText(item->SN));
        text(DecodeIdText(std::string_view(r.IdText, strnlen(r.IdText, sizeof r.IdText))));
        text(TableTimeText(FieldText(item->Time)));
        text(FieldText(item->Memo));
        for (const TColumn& c : kLeadColumns) cell(out, numbers.Fixed6(valueOf(c, r)));
        cell(out, numbers.Fixed6(rowTime(*item, microseconds)));
        for (const TColumn& c : kColourColumns) cell(out, numbers.Fixed6(valueOf(c, r)));
        for (const TColumn& c : kRenderingColumns) cell(out, numbers.Fixed6(valueOf(c, r)));
        for (const TColumn& c : kPlantColumns) cell(out, numbers.Fixed6(valueOf(c, r)));
        if (flicker) {
            const float v = isFlickerModel(FieldText(item->Model)) ? r.PctFlicker : kNotAvailable;
            cell(out, numbers.Fixed6(v));
        }
        // Each spectrum cell holds the item's own value at the column's
        // wavelength, 0 outside the item's range. An item without a
        // spectrum leaves its cells empty: it reads back with its own
        // values, not those of a dark spectrum.
        const TSpectrum* s = r.Spectrum;
        const int count = s ? SpcValidCount(s) : 0;
        const int start = s ? TruncToInt(s->StartNm) : 0;
        const int end = s ? TruncToInt(s->EndNm) : -1;
        for (int nm = first; nm <= last; ++nm) {
            if (count == 0) {
                cell(out, {});
                continue;
            }
            const int i = nm - start;
            const float v = (nm <= end && i >= 0 && i < count) ? s->Values[i] * r.PeakValue : 0.0f;
            cell(out, numbers.Digits6(v));  // a dim light's values keep their digits
        }
        out += "\r\n";
    }
    if (finite) *finite = numbers.Finite();
    return out;
}

bool WriteAllMeasurementsFile(const QString& path, const std::vector<TSPTankItem*>& items,
                              char sep) {
    if (items.empty() || !items.front() || !items.front()->Result) return false;
    bool finite = true;
    const std::string text = MeasurementTableText(items, sep, &finite);
    return finite && WriteWholeFile(path, text, "files");
}

void SetItemNumber(std::string_view name, float value, TSPTankItem* item) {
    if (item && item->Result) SetResultNumber(name, value, *item->Result);
}

// The row a table or log column fills: a quantity the readers take, by its
// name or, for the log's "XX" and "YY", by its log field name.
const TQuantityRow* ResultNumberRow(std::string_view name) {
    if (const TQuantityRow* row = FindQuantity(name); row && (row->Lookups & kQuantityFileRead))
        return row;
    for (const TQuantityRow& row : kQuantityTable)
        if ((row.Lookups & kQuantityFileRead) && row.Log.Name && name == row.Log.Name &&
            name != row.Name)
            return &row;
    return nullptr;
}

namespace {

template <class... F>
struct TOverloaded : F... {
    using F::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <class... F>
TOverloaded(F...) -> TOverloaded<F...>;

}  // namespace

void SetResultNumber(std::string_view name, float value, TMeasureResult& r) {
    if (const TQuantityRow* row = ResultNumberRow(name)) SetResultRowNumber(*row, value, r);
}

void SetResultRowNumber(const TQuantityRow& row, float value, TMeasureResult& r) {
    // The cell in percent (-999 as it is), the record a fraction.
    if ((row.Lookups & kQuantityFilePercent) && value != kNotAvailable) value /= 100.0f;
    std::visit(TOverloaded{
                   [&](float* field) { *field = value; },
                   [&](std::int32_t* field) { *field = TruncToInt(value); },
                   // Negative values (-999 included) and NaN store 0.
                   [&](std::uint32_t* field) {
                       *field = !(value > 0.0f)          ? 0u
                                : value >= 4294967296.0f ? std::numeric_limits<std::uint32_t>::max()
                                                         : static_cast<std::uint32_t>(value);
                   },
               },
               row.Field(r));
}

void SetResultRowCell(const TQuantityRow& row, std::string_view cell, float value,
                      TMeasureResult& r) {
    double percent = 0.0;
    const TQuantityStore field = row.Field(r);
    float* const* f = std::get_if<float*>(&field);
    if (f && (row.Lookups & kQuantityFilePercent) && ReadNumberCell(cell, percent)) {
        **f = FractionOfPercent(percent);
        return;
    }
    SetResultRowNumber(row, value, r);
}

void SetItemText(std::string_view name, const QString& value, TSPTankItem* item) {
    if (!item) return;
    if (name == "Name") {
        CopyCellToField(item->Name, value);
    } else if (name == "Model") {
        CopyCellToField(item->Model, value);
        item->UnitFlag = ReadUnitFlag(ModelTraitsOf(FieldText(item->Model)), std::nullopt);
    } else if (name == "SN") {
        CopyCellToField(item->SN, value);
    } else if (name == "Time") {
        CopyCellToField(item->Time, value);
    } else if (name == "Id") {
        if (item->Result) SetIdText(item->Result->IdText, value);
    } else if (name == "Memo") {
        CopyCellToField(item->Memo, value);
    }
}

bool IsIdentityColumn(std::string_view name) {
    return name == "Name" || name == "Model" || name == "SN" || name == "Time" || name == "Id" ||
           name == "Memo";
}

namespace {

// "380nm" or "380nm(mW/m^2)": the wavelength of a spectrum column; -1 for
// any other cell.
int spectrumColumn(std::string_view cellText) {
    std::size_t n = 0;
    while (n < cellText.size() && n < 5 && cellText[n] >= '0' && cellText[n] <= '9') ++n;
    if (n == 0) return -1;
    const std::string_view rest = cellText.substr(n);
    if (rest != "nm" && rest != "nm(mW/m^2)") return -1;
    int nm = 0;
    for (std::size_t i = 0; i < n; ++i) nm = nm * 10 + (cellText[i] - '0');
    return nm;
}

struct THeader {
    std::vector<std::string> names;  // canonical
    int first = 380;
    int last = 780;
    bool spectrum = false;
    // The unit its time column names: "I-Time(us)" true, "I-Time(ms)"
    // false; nothing without one.
    std::optional<bool> microseconds;
};

// The header line's cells (every cell followed by a TAB; a missing last TAB
// is tolerated); false with the title refused in `refused`.
bool parseHeader(std::string_view line, bool compare, THeader& h, std::string_view& refused) {
    std::vector<std::string_view> cells;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t tab = line.find('\t', pos);
        const std::size_t end = tab == std::string_view::npos ? line.size() : tab;
        // A name with blanks around it names its column all the same.
        cells.push_back(TrimCell(line.substr(pos, end - pos)));
        pos = end + 1;
    }
    // Empty cells after the last title (columns a sheet saved empty) name
    // nothing; an empty title between two others names a column of its own
    // (one inserted and left empty), and the titles after it are read.
    while (!cells.empty() && cells.back().empty()) cells.pop_back();
    std::size_t i = 0;
    for (; i < cells.size(); ++i) {
        std::string_view c = cells[i];
        if (compare && c.empty()) c = "ID";
        const int nm = spectrumColumn(c);
        if (nm >= 0) break;
        refused = c;
        if (c.size() > kMaxColumnName) return false;
        if (static_cast<int>(h.names.size()) >= kMaxNamedColumns) return false;
        if (c == "I-Time(us)" || c == "I-Time(ms)") h.microseconds = c == "I-Time(us)";
        h.names.push_back(NormalizeColumnName(c));
    }
    if (i == cells.size()) return true;
    // The spectrum columns: one per nm from the first on.
    h.first = spectrumColumn(cells[i]);
    int nm = h.first;
    for (std::size_t k = i + 1; k < cells.size(); ++k) {
        refused = cells[k];
        if (spectrumColumn(cells[k]) != nm + 1) return false;
        ++nm;
    }
    h.last = nm;
    h.spectrum = true;
    return h.last - h.first + 1 <= kSpectrumCapacity;
}

// What the rows' cells decide for the whole table: the decimal mark, from
// the cells of its quantity and spectrum columns (never from a model,
// serial number, ID, time or memo), and the order of a slash date, from its
// time column.
struct TTableDecisions {
    TDecimalMarkVote marks;
    TDateOrderVote dates;
};

// The rows start at pos, the header on line headLine.
TTableDecisions tableDecisions(std::string_view text, std::size_t pos, int headLine,
                               const THeader& h) {
    TTableDecisions d;
    long long number = headLine;
    for (std::string_view line; NextCrLfLine(text, pos, line);) {
        ++number;
        TLineCells cells(line);
        std::string_view c;
        for (const std::string& name : h.names) {
            if (!cells.Next(c)) break;
            if (name == "Time") d.dates.Add(c);
            if (!IsIdentityColumn(name) && ResultNumberRow(name)) d.marks.Add(TrimCell(c), number);
        }
        while (h.spectrum && d.marks.Mark() == TDecimalMark::Unknown && cells.Next(c))
            d.marks.Add(TrimCell(c), number);
    }
    return d;
}

// False, with the refusal recorded, when a row's cell cannot be read.
bool readRow(std::string_view line, int lineNumber, const THeader& h, bool compare,
             TSPTankItem* item) {
    TMeasureResult& r = *item->Result;
    r.Spectrum->StartNm = static_cast<float>(h.first);
    r.Spectrum->EndNm = static_cast<float>(h.last);
    std::memset(r.Spectrum->Values, 0, sizeof r.Spectrum->Values);

    TLineCells cells(line);
    for (const std::string& name : h.names) {
        std::string_view c;
        if (!cells.Next(c)) break;
        // Blanks around a cell (a fixed-width edit) are no part of it.
        c = CutText8(TrimTextCell(c), kMaxFieldText8);
        if (c.empty() || (!IsIdentityColumn(name) && TrimCell(c).empty())) {
            // A quantity's cell cleared would leave it at 0. A compare table
            // (written by the instruments' own tool) leaves the cells of a
            // quantity a row has not empty, as it always has.
            if (!compare && ResultNumberRow(name))
                return RefuseRead("M_READ_LINE_EMPTY", lineNumber);
            if (name == "Memo") item->Memo[0] = 0;
            continue;
        }
        std::string time;
        if (name == "Time" && !TrimCell(c).empty()) {
            if (!ReadTimeCell(c, time))
                return RefuseRead("M_READ_LINE_TIME", lineNumber, std::string(CutText8(c, 64)));
            c = time;
        }
        // A compare table's unnamed first columns count its rows: their
        // numbers are no IDs.
        if (float count = 0.0f; compare && name == "Id" && ReadNumberCell(c, count)) continue;
        const QString text = name == "Id" ? DecodeIdCellText8(c) : DecodeCellText8(c);
        if (IsIdentityColumn(name)) {
            SetItemText(name, text, item);
        } else if (float number = 0.0f; ReadNumberCell(c, number)) {
            if (const TQuantityRow* row = ResultNumberRow(name))
                SetResultRowCell(*row, c, number, r);
            continue;
        } else if (ResultNumberRow(name)) {
            // A quantity's cell that holds no number would leave it at 0.
            return RefuseRead("M_READ_LINE_NUMBER", lineNumber, std::string(CutText8(c, 64)));
        } else {
            SetItemText(name, text, item);
        }
        // The model whose spectrum starts at 360 nm, in whichever column.
        if (ModelTraitsOf(text).SpectrumFrom360) {
            r.Spectrum->StartNm = 360.0f;
            r.Spectrum->EndNm = 760.0f;
        }
    }
    // Each row's units follow its own model; a row whose model counts in no
    // unit of its own is in the header's (MeasurementTableText writes it so).
    const TModelTraits& model = ModelTraitsOf(FieldText(item->Model));
    item->UnitFlag = ReadUnitFlag(model, std::nullopt);
    r.TimeInMicroseconds = ReadTimeFlag(model, h.microseconds);
    // A log row saved without a spectrum has its spectrum cells empty.
    if (!h.spectrum || cells.NextEmpty(h.last - h.first + 1)) return true;

    return ReadSpectrumCells(cells, h.first, h.last, std::string_view::npos, nullptr, r,
                             lineNumber);
}

}  // namespace

bool ReadMeasurementTable(std::string_view text, bool compare, TSPTankItems& items) {
    if (text.size() > static_cast<std::size_t>(kMaxDataFileBytes)) return false;
    text = SkipUtf8ByteOrderMark(text);
    // Cells a spreadsheet quoted (an ID holding a TAB or a quote).
    std::string unquoted;
    text = UnquotedTabText(text, unquoted);
    std::size_t pos = 0;
    std::string_view head;
    int lineNumber = 1;
    // Empty rows above the header (rows inserted at the top of a sheet).
    while (NextCrLfLine(text, pos, head) && IsBlankLine(head)) ++lineNumber;
    if (head.empty()) return RefuseRead("M_READ_NOT_TABLE", 0);
    if (IsSemicolonLine(head)) return RefuseRead("M_READ_SEMICOLONS", lineNumber);
    if (compare) {
        if (head.substr(0, 6) != "\tModel") return RefuseRead("M_READ_NOT_TABLE", 0);
    } else if (head.substr(0, 5) != "Model" || head.size() < 12 || head[11] != 'S') {
        return RefuseRead("M_READ_NOT_TABLE", 0);
    }
    THeader h;
    if (std::string_view title; !parseHeader(head, compare, h, title))
        return RefuseRead("M_READ_TABLE_TITLE", lineNumber, std::string(CutText8(title, 64)));
    const int headerLine = lineNumber;
    const TTableDecisions decided = tableDecisions(text, pos, lineNumber, h);
    const TDecimalMarkScope marks(decided.marks);
    const TDateOrderScope dates(decided.dates.Order());

    TSPTankItems read;
    while (pos < text.size()) {
        std::string_view line;
        ++lineNumber;
        if (!NextCrLfLine(text, pos, line)) return RefuseRead("M_READ_LINE_END", lineNumber);
        // A blank row (only empty cells, as a sheet saves a row left empty)
        // holds no measurement.
        if (TrimEmptyCells(line).empty()) continue;
        std::unique_ptr<TSPTankItem> item = NewTankItem();
        if (!item || !readRow(line, lineNumber, h, compare, item.get())) return false;
        read.push_back(std::move(item));
    }
    // A header without rows holds no measurement: said, not read as none.
    if (read.empty()) return RefuseRead("M_READ_HEADER_ONLY", headerLine);
    for (std::unique_ptr<TSPTankItem>& item : read) items.push_back(std::move(item));
    return true;
}

namespace {

bool readTableFile(const QString& path, bool compare, TSPTankItems& items) {
    // A table saved as a workbook, UTF-16 or comma text reads as its TAB text.
    std::string text;
    if (!ReadTableFileText(path, text)) return false;
    return ReadMeasurementTable(text, compare, items);
}

}  // namespace

bool ReadMultiRecordFile(const QString& path, TSPTankItems& items) {
    return readTableFile(path, false, items);
}

bool ReadCompareFile(const QString& path, TSPTankItems& items) {
    return readTableFile(path, true, items);
}

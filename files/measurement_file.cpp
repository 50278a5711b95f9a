#include "files/measurement_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "app/settings/save_file.h"
#include "app/store/model_traits.h"
#include "app/store/quantity_table.h"
#include "app/store/sp_tank_q.h"
#include "base/byte_order_mark.h"
#include "base/text8.h"
#include "colour/number_text.h"
#include "colour/photometry.h"
#include "colour/records.h"
#include "files/file_quantities.h"
#include "files/reader_steps.h"
#include "files/text_codec.h"

namespace {

bool isPlantLightModel(const QString& model) { return ModelTraitsOf(model).PfdFileLines; }

bool isFlickerModel(const QString& model) { return ModelTraitsOf(model).Flicker; }

using TNames = std::span<const char* const>;

// The quantity lines of every measurement file, in file order
// (files/file_quantities.h); the table of quantities gives each its key and
// its form.
constexpr const char* kTimeLine[] = {"I-Time"};
constexpr const char* kBlueLines[] = {"BL%", "BL Ratio"};
constexpr TNames kLines[] = {kFileLeadQuantities, kTimeLine, kFileColourQuantities,
                             kFileRenderingQuantities, kBlueLines};
// A plant light instrument's lines after them, and last a flicker meter's.
constexpr TNames kPlantLines[] = {kFilePfdBands, kFilePfdRatios};
constexpr const char* kFlickerLine[] = {"Pct Flicker"};

// Each name listed has a row with a line, and each row with a line is listed.
constexpr bool linesMatchTheTable() {
    TNames all[std::size(kLines) + std::size(kPlantLines) + 1] = {};
    std::size_t n = 0;
    for (TNames names : kLines) all[n++] = names;
    for (TNames names : kPlantLines) all[n++] = names;
    all[n++] = kFlickerLine;
    auto listed = [&](std::string_view name) {
        for (TNames names : all)
            for (const char* listedName : names)
                if (name == listedName) return true;
        return false;
    };
    for (TNames names : all) {
        for (const char* name : names) {
            bool found = false;
            for (const TQuantityRow& row : kQuantityTable)
                if (name == std::string_view(row.Name)) found = row.FileLine != TFileLine::None;
            if (!found) return false;
        }
    }
    for (const TQuantityRow& row : kQuantityTable)
        if (row.FileLine != TFileLine::None && !listed(row.Name)) return false;
    return true;
}
static_assert(linesMatchTheTable(),
              "the listed lines are the rows of the table of quantities that have a line");

// The key of a quantity's line other than the time's and the custom flux's.
const char* plainLineKey(const TQuantityRow& row) {
    return row.FileLineKey ? row.FileLineKey : FileHeaderOf(row);
}

// The key of a quantity's line: the time's unit follows the record, and the
// custom photon flux names the band it was computed over (the band dialog's
// own default until one was chosen).
std::string lineKey(const TQuantityRow& row, const TMeasureResult& r) {
    if (&row == QuantityRow("I-Time"))
        return r.TimeInMicroseconds != 0 ? "I-Time(us)" : "I-Time(ms)";
    if (&row == QuantityRow("PFD-custom")) {
        const bool set = r.PfdCustomStart > 0;
        return "PFD-Custom(" + std::to_string(set ? r.PfdCustomStart : 380) + "~" +
               std::to_string(set ? r.PfdCustomEnd : 780) + "nm)";
    }
    return plainLineKey(row);
}

class TLines {
public:
    explicit TLines(char sep) : sep_(sep), numbers_(sep) {}
    void text(std::string_view key, const std::string& value) {
        out_ += key;
        out_ += '\t';
        out_ += value;
        out_ += "\r\n";
    }
    void f6(std::string_view key, float v) { text(key, FileFixed6(num_, v, sep_)); }
    void g(std::string_view key, float v) { text(key, FormatGeneral(num_, v, sep_)); }
    // A value the readers take back (the others they compute again from
    // the spectrum): it must be finite, and it keeps six significant digits,
    // so that a dim light's peak and spectrum read back as themselves.
    void read(std::string_view key, float v) { text(key, numbers_.Digits6(v)); }
    // A finite value with six decimals.
    void fixed(std::string_view key, float v) { text(key, numbers_.Fixed6(v)); }
    void integer(std::string_view key, long long v) { text(key, FormatInteger(num_, v)); }
    void quantity(const TQuantityRow& row, const TMeasureResult& r) {
        const std::string key = lineKey(row, r);
        const double v = row.Get(r);
        switch (row.FileLine) {
            case TFileLine::None:
                break;
            case TFileLine::General:
                g(key, static_cast<float>(v));
                break;
            case TFileLine::Fixed6:
                f6(key, static_cast<float>(v));
                break;
            case TFileLine::Integer:
                integer(key, static_cast<long long>(v));
                break;
            case TFileLine::Exact:
                // The flicker fraction keeps its six decimals; the peak
                // value scales the spectrum and keeps a dim light's digits.
                if (&row == QuantityRow("Pct Flicker"))
                    fixed(key, static_cast<float>(v));
                else
                    read(key, static_cast<float>(v));
                break;
        }
    }
    void raw(std::string_view line) {
        out_ += line;
        out_ += "\r\n";
    }
    std::string& out() { return out_; }
    std::string& num() { return num_; }
    char sep() const { return sep_; }
    bool finite() const { return numbers_.Finite(); }

private:
    char sep_;
    TFileNumbers numbers_;
    std::string out_;
    std::string num_;
};

}  // namespace

std::string MeasurementFileText(const TSPTankItem* item, char sep, bool* finite) {
    if (finite) *finite = true;
    if (!item || !item->Result) return {};
    const TMeasureResult& r = *item->Result;
    const QString model = FieldText(item->Model);
    TLines l(sep);
    // Each text on its one line, whatever it holds (EncodeCellText8).
    const auto text = [&](std::string_view key, const QString& value) {
        l.text(key, EncodeCellText8(value, kMaxFieldText8));
    };
    text("Model Name", model);
    text("Serial Number", FieldText(item->SN));
    const std::size_t idLen = strnlen(r.IdText, sizeof r.IdText);
    text("ID", DecodeIdText(std::string_view(r.IdText, idLen)));
    text("Time", FieldText(item->Time));
    // A blank memo (a loaded record's stand-in for none) is no memo line.
    const QString memo = FieldText(item->Memo);
    if (!IsBlankMemo(memo)) text("Memo", memo);
    auto write = [&](TNames names) {
        for (const char* name : names) l.quantity(*QuantityRow(name), r);
    };
    for (TNames names : kLines) write(names);
    if (isPlantLightModel(model))
        for (TNames names : kPlantLines) write(names);
    if (isFlickerModel(model)) write(kFlickerLine);

    // An item without a spectrum (one read from a table without spectrum
    // columns) writes no spectrum rows: it reads back with its lines' values.
    const TSpectrum* s = r.Spectrum;
    if (s && SpcValidCount(s) > 0) {
        const int count = SpcValidCount(s);
        const int start = TruncToInt(s->StartNm);
        const float stop = s->EndNm + 1.0f;
        for (int i = 0; i < count && static_cast<float>(start + i) < stop; ++i) {
            l.read(std::to_string(start + i) + "nm(mW/m^2)", s->Values[i] * r.PeakValue);
        }
        if (ModelTraitsOf(model).PpfdSpectrum) {
            l.raw("");
            l.raw("Wavelength\tPPFD");
            const int last = TruncToInt(s->EndNm);
            for (int i = 0; i < count && static_cast<float>(start + i) < stop; ++i) {
                const int nm = start + i;
                // Each row is the flux of the band nm..nm+1; the band of the
                // last row would lie past the spectrum's end (a flux of 0),
                // so that row takes the flux density at its own wavelength.
                const int to = nm < last ? nm + 1 : nm;
                l.fixed(std::to_string(nm) + "nm(umol/(m^2*s))",
                        SpcBandPhotonFlux(&r, nm, to) * r.PeakValue);
            }
        }
    }
    if (finite) *finite = l.finite();
    return std::move(l.out());
}

bool WriteMeasurementFile(const QString& path, const TSPTankItem* item, char sep) {
    if (!item || !item->Result) return false;
    bool finite = true;
    const std::string text = MeasurementFileText(item, sep, &finite);
    return finite && WriteWholeFile(path, text, "files");
}

namespace {

enum class TReaderKind { View, Bin };

// The unit its "I-Time" key names: "I-Time(us)" true, "I-Time(ms)" false,
// a plain "I-Time" nothing.
std::optional<bool> microsecondsKey(std::string_view line) {
    if (line.substr(0, 11) == "I-Time(us)\t") return true;
    if (line.substr(0, 11) == "I-Time(ms)\t") return false;
    return std::nullopt;
}

void setRowValue(const TQuantityRow& row, float value, TMeasureResult& r) {
    const TQuantityStore field = row.Field(r);
    if (float* const* f = std::get_if<float*>(&field)) **f = value;
    if (std::int32_t* const* i = std::get_if<std::int32_t*>(&field)) **i = TruncToInt(value);
    if (std::uint32_t* const* u = std::get_if<std::uint32_t*>(&field))
        **u = !(value > 0.0f) ? 0u : static_cast<std::uint32_t>(std::min(value, 4294967040.0f));
}

// "PFD-Custom(400~700nm)": the band's ends into r; false for another key.
bool readCustomBandKey(std::string_view key, TMeasureResult& r) {
    constexpr std::string_view kHead = "PFD-Custom(";
    if (key.substr(0, kHead.size()) != kHead || key.size() < kHead.size() + 5 ||
        key.substr(key.size() - 3) != "nm)")
        return false;
    const std::string_view band = key.substr(kHead.size(), key.size() - kHead.size() - 3);
    const std::size_t tilde = band.find('~');
    int first = 0;
    int last = 0;
    if (tilde == std::string_view::npos ||
        std::from_chars(band.data(), band.data() + tilde, first).ptr != band.data() + tilde ||
        std::from_chars(band.data() + tilde + 1, band.data() + band.size(), last).ptr !=
            band.data() + band.size())
        return false;
    r.PfdCustomStart = first;
    r.PfdCustomEnd = last;
    return true;
}

// A key line before the spectrum: its text and its line number.
struct TKeyLine {
    std::string_view text;
    int number = 0;
};

// A file written for an item without a spectrum has every quantity line
// and no spectrum rows: it keeps every line's value (the time, the flicker
// value and the identity texts are read already). False, with the refusal
// recorded, when a quantity line holds no number or a line every file has
// (kLines) is missing.
bool readQuantityLines(const std::vector<TKeyLine>& lines, TMeasureResult& r) {
    const TQuantityRow* const time = QuantityRow("I-Time");
    const TQuantityRow* const custom = QuantityRow("PFD-custom");
    std::vector<const TQuantityRow*> read;
    for (const TKeyLine& line : lines) {
        const std::size_t tab = line.text.find('\t');
        if (tab == std::string_view::npos) continue;
        const std::string_view key = TrimCell(line.text.substr(0, tab));
        const TQuantityRow* found = nullptr;
        if (readCustomBandKey(key, r)) {
            found = custom;
        } else {
            for (const TQuantityRow& row : kQuantityTable) {
                if (row.FileLine == TFileLine::None || &row == time || &row == custom) continue;
                if (key == plainLineKey(row)) found = &row;
            }
        }
        if (!found) continue;
        std::string_view rest = line.text.substr(tab + 1);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        const std::string_view cell = TrimCell(FirstCell(rest));
        float value = 0.0f;
        if (cell.empty()) return RefuseRead("M_READ_LINE_EMPTY", line.number);
        if (!ReadNumberCell(cell, value))
            return RefuseRead("M_READ_LINE_NUMBER", line.number, std::string(CutText8(cell, 64)));
        setRowValue(*found, value, r);
        read.push_back(found);
    }
    for (TNames names : kLines)
        for (const char* name : names)
            if (QuantityRow(name) != time &&
                std::find(read.begin(), read.end(), QuantityRow(name)) == read.end())
                return RefuseRead("M_READ_NO_KEY", 0, plainLineKey(*QuantityRow(name)));
    return true;
}

// What the key lines gave: the model, the unit of the time key, the scale.
struct TKeyValues {
    QString model;
    std::optional<bool> microseconds;
    bool scaleFound = false;
    float scale = 1.0f;
};

enum class TKeyStep { NoKey, Read, Refused };

// A line before the spectrum tested against every key of the readers;
// Refused (recorded) for a number key whose cell holds no number.
template <typename Item>
TKeyStep readKeyLine(std::string_view line, int lineNumber, Item* item, TReaderKind kind,
                     TKeyValues& keys) {
    TMeasureResult& r = *item->Result;
    const bool view = kind == TReaderKind::View;
    std::string value;
    if (MatchKeyText(line, "Model Name\t", value)) {
        keys.model = DecodeCellText8(value);
        CopyCellToField(item->Model, keys.model);
        return TKeyStep::Read;
    }
    if (MatchKeyText(line, "Serial Number\t", value)) {
        CopyCellToField(item->SN, DecodeCellText8(value));
        return TKeyStep::Read;
    }
    if (view && MatchKeyText(line, "ID\t", value)) {
        SetIdText(r.IdText, DecodeIdCellText8(value));
        return TKeyStep::Read;
    }
    if (MatchKeyText(line, "Time\t", value)) {
        std::string time;
        if (TrimCell(value).empty()) {
            time = value;
        } else if (!ReadTimeCell(value, time)) {
            RefuseRead("M_READ_LINE_TIME", lineNumber, value);
            return TKeyStep::Refused;
        }
        CopyCellToField(item->Time, DecodeCellText8(time));
        return TKeyStep::Read;
    }
    if (line.substr(0, 5) == "Memo\t") {
        // The memo is taken whole (its field holds 255 characters, written
        // as up to 765 bytes): a cut after 255 bytes would split a character.
        CopyCellToField(item->Memo, DecodeCellText8(CutText8(
                                        TrimTextCell(FirstCell(line.substr(5))), kMaxFieldText8)));
        return TKeyStep::Read;
    }
    float number = 0.0f;
    TKeyNumber m = TKeyNumber::NoMatch;
    auto number_of = [&](std::initializer_list<const char*> names) {
        for (const char* key : names) {
            m = MatchKeyNumber(line, key, number);
            if (m != TKeyNumber::NoMatch) return true;
        }
        return false;
    };
    const bool matched =
        number_of({"I-Time\t", "I-Time(us)\t", "I-Time(ms)\t"}) ||
        number_of({"LambdaPValue\t", "LambdaPV\t", "LambdaPValue(mW/m^2)", "Peak count ="}) ||
        number_of({"Flicker\t", "PFlicker\t", "Pct Flicker\t"}) ||
        (view && number_of({"du\t", "dv\t"}));
    if (!matched) return TKeyStep::NoKey;
    if (m == TKeyNumber::Malformed) {
        const std::size_t tab = line.find('\t');
        const std::string_view cell = tab == std::string_view::npos
                                          ? std::string_view()
                                          : TrimCell(FirstCell(line.substr(tab + 1)));
        if (cell.empty())
            RefuseRead("M_READ_LINE_EMPTY", lineNumber);
        else
            RefuseRead("M_READ_LINE_NUMBER", lineNumber, std::string(CutText8(cell, 64)));
        return TKeyStep::Refused;
    }
    if (line.substr(0, 6) == "I-Time") {
        r.IntegrationTime = TruncToInt(number);
        keys.microseconds = microsecondsKey(line);
    } else if (line.substr(0, 6) == "Lambda" || line.substr(0, 4) == "Peak") {
        keys.scale = number;
        keys.scaleFound = true;
    } else if (line.substr(0, 2) == "du" || line.substr(0, 2) == "dv") {
        (line[1] == 'u' ? r.DeltaUp : r.DeltaVp) = number;
    } else {
        r.PctFlicker = number;
    }
    return TKeyStep::Read;
}

// Where the spectrum rows stand: not begun, being read, or ended by a
// line that is no row (a second table's header, a note after them).
struct TRowsState {
    bool started = false;
    int endedAt = 0;            // the line that ended them; 0 while they run
    bool afterChecked = false;  // the first row after the end was looked at
};

// One line of the spectrum part: a row into rows, a blank line skipped, a
// line that is no row ending the spectrum. False, with the refusal
// recorded, for a row that cannot be read, a line that begins like one, or
// a row after the end that continues the spectrum (a line in its middle).
bool readSpectrumLine(std::string_view line, int lineNumber, TRawRows& rows, TRowsState& state,
                      const TMeasureResult& r) {
    // Blank rows inside the spectrum (a row inserted or cleared in a sheet)
    // are skipped: a second table is told by its header, not by them.
    if (TrimEmptyCells(line).empty()) return true;
    float wl = 0.0f;
    float v = 0.0f;
    const TSpectrumRow row = ParseSpectrumRow(line, wl, v);
    if (row == TSpectrumRow::Malformed) return RefuseSpectrumRow(line, lineNumber);
    // No key line begins with a digit: a line that does and is no readable
    // row is a damaged spectrum, which is refused rather than loaded as an
    // item without one.
    if (row == TSpectrumRow::None && BeginsLikeSpectrumRow(line))
        return RefuseRead("M_READ_LINE_ROW", lineNumber,
                          std::string(CutText8(TrimEmptyCells(line), 64)));
    if (row == TSpectrumRow::None) {
        if (state.started && state.endedAt == 0) state.endedAt = lineNumber;
        return true;
    }
    if (state.endedAt != 0) {
        // The rows of a second table begin again below the spectrum's
        // last wavelength; a row that goes on from it is the spectrum's
        // own, cut by the line before it.
        if (!state.afterChecked && rows.Count() > 0 && wl > r.RawWavelength[rows.Count() - 1])
            return RefuseRead("M_READ_LINE_AFTER", lineNumber, std::to_string(state.endedAt));
        state.afterChecked = true;
        return true;
    }
    if (!rows.AddRow(wl, v, lineNumber)) return false;
    state.started = true;
    return true;
}

// The key of a quantity's line: the time's (with or without its unit), the
// custom flux's with its band, or another quantity line's.
bool isQuantityLineKey(std::string_view key) {
    if (key == "I-Time" || key == "I-Time(us)" || key == "I-Time(ms)" ||
        key.starts_with("PFD-Custom("))
        return true;
    for (const TQuantityRow& row : kQuantityTable)
        if (row.FileLine != TFileLine::None && key == plainLineKey(row)) return true;
    return false;
}

// A key whose value cell holds a number: a quantity's line or a key the
// reader takes (the peak value, flicker, du and dv).
bool isNumberKey(std::string_view key) {
    for (const char* k : {"LambdaPValue", "LambdaPV", "LambdaPValue(mW/m^2)", "Flicker", "PFlicker",
                          "Pct Flicker", "du", "dv"})
        if (key == k) return true;
    return isQuantityLineKey(key);
}

// What the file's cells decide for the whole file: the decimal mark, from
// the value cells of its number keys and spectrum rows (never from the
// model, serial number, ID, time or memo), and the order of a slash date,
// from its time cell.
struct TFileDecisions {
    TDecimalMarkVote marks;
    TDateOrderVote dates;
};

TFileDecisions fileDecisions(std::string_view text) {
    TFileDecisions d;
    std::size_t pos = 0;
    long long number = 0;
    for (std::string_view line; NextCrLfLine(text, pos, line);) {
        ++number;
        if (BeginsLikeSpectrumRow(line)) {
            VoteSpectrumRow(line, number, d.marks);
            continue;
        }
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        const std::string_view key = TrimCell(line.substr(0, tab));
        std::string_view cell = TrimCell(FirstCell(line.substr(tab + 1)));
        if (key == "Time") d.dates.Add(cell);
        if (!isNumberKey(key)) continue;
        // The first word, as MatchKeyNumber reads it.
        d.marks.Add(cell.substr(0, cell.find(' ')), number);
    }
    return d;
}

// Every line that holds anything begins with a TAB: the sheet's first
// column is empty.
bool everyLineInSecondColumn(std::string_view text) {
    std::size_t pos = 0;
    bool any = false;
    for (std::string_view line; NextCrLfLine(text, pos, line);) {
        if (IsBlankLine(line)) continue;
        if (line.front() != '\t') return false;
        any = true;
    }
    return any;
}

// The text with each line's first (empty) cell left out.
std::string withoutFirstColumn(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (std::string_view line; NextCrLfLine(text, pos, line);) {
        if (!line.empty() && line.front() == '\t') line.remove_prefix(1);
        out += line;
        out += "\r\n";
    }
    out += text.substr(pos);
    return out;
}

// The keys every measurement file holds, in file order: a file that holds
// some of the file's keys and lacks one of these is refused naming them.
constexpr const char* kIdentityKeys[] = {"Model Name", "Serial Number", "ID", "Time"};

// Whether the key (a line's first cell) is one of the measurement file's
// own: an identity key, the time's, or a quantity line's.
bool isMeasurementKey(std::string_view key) {
    for (const char* k : kIdentityKeys)
        if (key == k) return true;
    return key == "Memo" || isQuantityLineKey(key);
}

// The keys of kIdentityKeys, the time's and the peak value's that none of
// the lines holds, as "A", "B", for a file whose keys were renamed: one
// without its "Model Name" line that holds a quantity line (a key of the
// file's own and its value) and a key line the program never writes;
// empty for any other (the program's own files without identity lines,
// the short forms of a spectrum with its scale read as they always were).
std::string missingKeys(const std::vector<TKeyLine>& lines, bool scaleFound) {
    std::vector<std::string_view> keys;
    bool quantities = false;
    bool foreign = false;  // a key line the program never writes (a key renamed)
    for (const TKeyLine& line : lines) {
        keys.push_back(TrimCell(FirstCell(line.text)));
        const std::string_view k = keys.back();
        const bool own = std::find(std::begin(kIdentityKeys), std::end(kIdentityKeys), k) !=
                             std::end(kIdentityKeys) ||
                         k == "Memo" || k.starts_with("I-Time") || k.starts_with("LambdaPV");
        const bool known = own || k.starts_with("LambdaP") || isMeasurementKey(k);
        quantities = quantities || (line.text.find('\t') != std::string_view::npos && !own &&
                                    isMeasurementKey(k));
        foreign = foreign || (!k.empty() && !known);
    }
    const auto has = [&](std::initializer_list<std::string_view> any) {
        return std::any_of(keys.begin(), keys.end(), [&](std::string_view k) {
            return std::find(any.begin(), any.end(), k) != any.end();
        });
    };
    // The program writes files without identity lines too: only a file
    // whose keys were renamed lacks them.
    if (!quantities || !foreign || has({"Model Name"})) return {};
    std::string missing;
    const auto add = [&](std::string_view key) {
        missing += missing.empty() ? "\"" : ", \"";
        missing += key;
        missing += '"';
    };
    for (const char* k : kIdentityKeys)
        if (!has({k})) add(k);
    if (!has({"I-Time", "I-Time(us)", "I-Time(ms)"})) add("I-Time(ms)");
    if (!scaleFound) add("LambdaPValue(mW/m^2)");
    return missing;
}

// Whether the spectrum rows read are scaled to the peak value (rows
// written relative to their peak, or in absolute units that peak there:
// the row at the peak line's wavelength holds their largest value) or
// taken as they stand (a spectrum cut short, its peak row deleted or
// changed: an absolute spectrum's rows, none of which passes the peak
// value). False, with the refusal recorded naming the peak value's line,
// when the rows cannot be read against the peak lines.
bool scaledToPeak(const std::vector<TKeyLine>& lines, const TMeasureResult& r, std::int32_t count,
                  float scale, float largest, bool& scaled) {
    scaled = true;
    std::optional<float> peakNm;
    int scaleLine = 0;
    for (const TKeyLine& line : lines) {
        const std::string_view key = TrimCell(FirstCell(line.text));
        const std::size_t tab = line.text.find('\t');
        const std::string_view cell = tab == std::string_view::npos
                                          ? std::string_view()
                                          : TrimCell(FirstCell(line.text.substr(tab + 1)));
        float v = 0.0f;
        if (key == "LambdaP(nm)" && ReadNumberCell(cell, v)) peakNm = v;
        if (key.starts_with("LambdaPValue") || key == "LambdaPV" || key.starts_with("Peak count"))
            scaleLine = line.number;
    }
    // A file without the peak's wavelength, or with rows relative to their
    // peak (its largest row 1), is read as it always was.
    if (!peakNm || largest == 1.0f || !(largest > 0.0f)) return true;
    for (std::int32_t i = 0; i < count; ++i)
        if (r.RawWavelength[i] == *peakNm && r.RawValue[i] >= largest * (1.0f - 1.0e-6f))
            return true;
    if (largest <= scale * (1.0f + 1.0e-6f)) {
        scaled = false;
        return true;
    }
    std::string peak;
    std::string most;
    return RefuseRead("M_READ_LINE_PEAK", scaleLine, FormatGeneral(peak, scale, '.'),
                      FormatGeneral(most, largest, '.'));
}

template <typename Item>
bool readMeasurement(std::string_view text, Item* item, std::int32_t mode, TReaderKind kind) {
    if (!item || !item->Result) return false;
    TMeasureResult& r = *item->Result;
    if (text.size() > static_cast<std::size_t>(kMaxDataFileBytes)) return false;
    text = SkipUtf8ByteOrderMark(text);
    // A measurement file a spreadsheet saved as comma-separated text is
    // read with its keys, line for line as the TAB text.
    std::string tabText;
    if (IsCommaMeasurementText(text)) {
        if (!TabTextOfCommaText(text, tabText)) return false;
        text = tabText;
    } else {
        // Cells a spreadsheet quoted (an ID holding a TAB or a quote).
        text = UnquotedTabText(text, tabText);
    }
    // An empty column inserted before the keys (every line beginning with a
    // TAB), as its workbook reads without it.
    std::string shifted;
    if (everyLineInSecondColumn(text)) {
        shifted = withoutFirstColumn(text);
        text = shifted;
    }
    // Comma text saved with semicolons (a spreadsheet's on a system whose
    // decimal mark is the comma) says so.
    if (const int line = SemicolonTextLine(text); line > 0 && HoldsMeasurementKeys(text, ';'))
        return RefuseRead("M_READ_SEMICOLONS", line);
    if (!IsMeasurementText(text)) {
        // A table of measurements (a log, a saved table) says so.
        std::size_t at = 0;
        std::string_view first;
        if (NextCrLfLine(text, at, first) && TrimCell(FirstCell(first)) == "Model Name" &&
            TrimCell(FirstCell(first.substr(first.find('\t') + 1))) == "Serial Number")
            return RefuseRead("M_READ_IS_TABLE", 0);
        // A file with the measurement file's own keys is one, whatever
        // other keys were renamed.
        if (!HoldsMeasurementKeys(text)) return false;
    }
    const TFileDecisions decided = fileDecisions(text);
    const TDecimalMarkScope marks(decided.marks);
    const TDateOrderScope dates(decided.dates.Order());

    // The units follow the file's model and the unit of its time key
    // (ReadUnitFlag, ReadTimeFlag): its "Lv(nits)" line is written for
    // every model and tells nothing.
    TKeyValues keys;
    TRowsState state;
    TRawRows rows(&r, 1.0f);
    std::vector<TKeyLine> keyLines;  // the lines before the spectrum
    std::size_t pos = 0;
    int lineNumber = 0;
    // The key lines may stand anywhere: a sheet's rows moved put the header
    // block below the spectrum.
    for (std::string_view line; NextCrLfLine(text, pos, line);) {
        ++lineNumber;
        if (BeginsLikeSpectrumRow(line)) {
            if (!readSpectrumLine(line, lineNumber, rows, state, r)) return false;
            continue;
        }
        keyLines.push_back({line, lineNumber});
        const TKeyStep step = readKeyLine(line, lineNumber, item, kind, keys);
        if (step == TKeyStep::Refused) return false;
        if (step == TKeyStep::Read) continue;
        if (!readSpectrumLine(line, lineNumber, rows, state, r)) return false;
    }
    // Text after the last line end (or a last line without one).
    if (pos != text.size()) return RefuseRead("M_READ_LINE_END", lineNumber + 1);
    const TModelTraits& traits = ModelTraitsOf(keys.model);
    // A file with its keys renamed (translated by hand) is no bare spectrum:
    // it is refused naming the keys it lacks.
    if (const std::string missing = missingKeys(keyLines, keys.scaleFound); !missing.empty())
        return RefuseRead("M_READ_NO_KEYS", 0, missing);
    if (!keys.scaleFound) return RefuseRead("M_READ_NO_KEY", 0, "LambdaPValue(mW/m^2)");
    if (rows.Count() == 0) {
        // Written for an item without a spectrum: it holds none again and
        // keeps its lines' values.
        if (!readQuantityLines(keyLines, r)) return false;
        r.Spectrum->Count = 0;
        r.Spectrum->StartNm = traits.SpectrumFrom360 ? 360.0f : 380.0f;
        r.Spectrum->EndNm = traits.SpectrumFrom360 ? 760.0f : 780.0f;
        item->UnitFlag = ReadUnitFlag(traits, std::nullopt);
        r.TimeInMicroseconds = ReadTimeFlag(traits, keys.microseconds);
        return true;
    }
    rows.Commit();
    bool scaled = true;
    if (!scaledToPeak(keyLines, r, rows.Count(), keys.scale, rows.LargestRead(), scaled))
        return false;
    // Each value times the scale, divided by the largest value read: a file
    // in absolute units whose peak squared passes the float range reads too.
    if (scaled && !ScaleValues(r.RawValue, keys.scale, rows.LargestRead(), rows.Count()))
        return false;
    const std::int32_t first = TruncToInt(r.RawWavelength[0]);
    const std::int32_t last = TruncToInt(r.RawWavelength[rows.Count() - 1]);
    if (!FinishRawSpectrum(&r, mode, first, last)) return false;
    item->UnitFlag = ReadUnitFlag(traits, std::nullopt);
    r.TimeInMicroseconds = ReadTimeFlag(traits, keys.microseconds);
    return true;
}

}  // namespace

bool HoldsMeasurementKeys(std::string_view text, char separator) {
    std::size_t pos = 0;
    for (std::string_view line; NextCrLfLine(text, pos, line);) {
        // No key begins with a digit: a spectrum row is passed over at once.
        if (!line.empty() && line.front() >= '0' && line.front() <= '9') continue;
        const std::size_t cut = line.find(separator);
        const std::string_view key =
            TrimCell(cut == std::string_view::npos ? line : line.substr(0, cut));
        if (isMeasurementKey(key)) return true;
    }
    return false;
}

bool ReadMeasurementText(std::string_view text, TSPTankItem* item, std::int32_t mode) {
    return readMeasurement(text, item, mode, TReaderKind::View);
}

bool ReadBinMeasurementText(std::string_view text, TBinTankItem* item, std::int32_t mode) {
    return readMeasurement(text, item, mode, TReaderKind::Bin);
}

bool ReadMeasurementFile(const QString& path, TSPTankItem* item, std::int32_t mode) {
    std::string text;
    if (!item || !ReadDataFileText(path, text)) return false;
    return ReadMeasurementText(text, item, mode);
}

bool ReadBinMeasurementFile(const QString& path, TBinTankItem* item, std::int32_t mode) {
    std::string text;
    if (!item || !ReadDataFileText(path, text)) return false;
    return ReadBinMeasurementText(text, item, mode);
}

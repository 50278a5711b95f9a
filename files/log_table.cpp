#include "files/log_table.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "app/settings/save_file.h"
#include "app/store/log_item.h"
#include "app/store/model_traits.h"
#include "app/store/quantity_table.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "base/byte_order_mark.h"
#include "base/cell_text.h"
#include "base/shims.h"
#include "base/text8.h"
#include "base/text_util.h"
#include "colour/number_text.h"
#include "colour/records.h"
#include "files/column_names.h"
#include "files/file_quantities.h"
#include "files/measurement_table.h"
#include "files/reader_steps.h"
#include "files/text_codec.h"
#include "files/workbook_import.h"

namespace {

constexpr int kMaxTitles = 100;
constexpr std::size_t kMaxTitle = 24;
// A spectrum cell: any number text the writer writes (FileFixed6).
constexpr std::size_t kMaxToken = kMaxNumberText;
constexpr int kMaxCellBytes = 30;

bool isPlantModel(QStringView model) { return ModelTraitsOf(model).PfdQuantities; }

bool isFlickerModel(QStringView model) { return ModelTraitsOf(model).Flicker; }

void spectrumRange(const TLogResult& r, int& first, int& last) {
    first = 0;
    last = -1;
    if (SpcValidCount(&r.Spectrum) == 0) return;
    first = TruncToInt(r.Spectrum.StartNm);
    last = TruncToInt(r.Spectrum.EndNm);
}

// What a column's cell holds.
enum class TCell : std::uint8_t {
    Model,
    SN,
    Id,
    Time,
    Memo,
    Quantity,  // LogItemQuantityValue of the name
    Percent,   // the stored fraction of the name in percent (PercentCellText)
    Purity,    // the stored fraction
    ITime,     // in the header's unit
    Plant,     // a photon-flux quantity; -999 for a model without them
    Flicker,   // the stored fraction; -999 for a model without flicker
};

struct TCol {
    const char* title;
    TCell cell;
    const char* name;  // quantity name
};

constexpr TCol kHead[] = {
    {"Model Name", TCell::Model, nullptr},
    {"Serial Number", TCell::SN, nullptr},
};
// A quantity's column under the header the table of quantities gives it.
constexpr TCol quantityCol(TCell cell, const char* name) {
    return {FileHeaderOf(*QuantityRow(name)), cell, name};
}
// The columns of a run of quantities; the purity cell holds the stored fraction.
template <std::size_t N>
constexpr std::array<TCol, N> quantityCols(TCell cell, const char* const (&names)[N]) {
    std::array<TCol, N> cols{};
    for (std::size_t i = 0; i < N; ++i) {
        cols[i] = std::string_view(names[i]) == "Purity"
                      ? TCol{FileHeaderOf(*QuantityRow(names[i])), TCell::Purity, nullptr}
                      : quantityCol(cell, names[i]);
    }
    return cols;
}
constexpr auto kLead = quantityCols(TCell::Quantity, kFileLeadQuantities);
constexpr auto kColour = quantityCols(TCell::Quantity, kFileColourQuantities);
constexpr auto kRendering = quantityCols(TCell::Quantity, kFileRenderingQuantities);
constexpr auto kPfdBands = quantityCols(TCell::Plant, kFilePfdBands);
constexpr auto kPfdRatios = quantityCols(TCell::Plant, kFilePfdRatios);

// Calls fn(column) for every named column of the set, in file order.
template <class Fn>
void forEachColumn(const TLogColumns& c, Fn&& fn) {
    for (const TCol& col : kHead) fn(col);
    if (!c.temporary) fn(TCol{"Id", TCell::Id, nullptr});
    fn(TCol{"Time", TCell::Time, nullptr});
    fn(TCol{"Memo", TCell::Memo, nullptr});
    const bool nits = c.temporary && c.luminance;
    for (const TCol& col : kLead) {
        if (std::string_view(col.name) == "LUX")
            fn(TCol{c.temporary && !c.luminance ? "LUX(lx)" : "Lv(nits)", TCell::Quantity, "LUX"});
        else
            fn(col);
    }
    fn(TCol{c.microseconds ? "I-Time(us)" : "I-Time(ms)", TCell::ITime, nullptr});
    for (const TCol& col : kColour) fn(col);
    if (c.temporary) {
        fn(TCol{nits ? "MEL(nits)" : "MEL(lx)", TCell::Quantity, "MEL"});
        fn(quantityCol(TCell::Quantity, "M/P"));
    }
    for (const TCol& col : kRendering) fn(col);
    if (c.temporary) {
        // Every model has these columns in the temporary file.
        for (const TCol& col : kPfdBands) fn(TCol{col.title, TCell::Quantity, col.name});
    } else {
        fn(quantityCol(TCell::Percent, "BL%"));
        if (c.plant) {
            for (const TCol& col : kPfdBands) fn(col);
            for (const TCol& col : kPfdRatios) fn(col);
        }
    }
    if (c.flicker) fn(TCol{"Pct Flicker", TCell::Flicker, nullptr});
}

void cell(std::string& out, std::string_view text) {
    out += text;
    out += '\t';
}

// An item text as a cell of at most 30 bytes.
void textCell(std::string& out, const QString& text) {
    cell(out, EncodeCellText8(text, kMaxCellBytes));
}

float integrationTimeIn(const TLogResult& r, bool microseconds) {
    const float v = static_cast<float>(r.IntegrationTime);
    if (r.IntegrationTime == static_cast<std::int32_t>(kNotAvailable)) return v;
    const bool own = r.TimeInMicroseconds != 0;
    if (own == microseconds) return v;
    return microseconds ? static_cast<float>(static_cast<double>(r.IntegrationTime) * 1000.0)
                        : static_cast<float>(static_cast<double>(r.IntegrationTime) / 1000.0);
}

// umol/(m^2 s nm) per mW/(m^2 nm) at nm, times 1000 (SpcPhotonFluxAt's).
double photonsPerMilliwatt(int nm) { return static_cast<double>(nm) * 0.008359347; }

// A photon-flux cell back to mW/(m^2 nm), as the reader takes it.
double umolToMilliwatt(double v, int nm) { return v * 1000.0 / photonsPerMilliwatt(nm); }

// A photon-flux cell of the value mw (mW/(m^2 nm)) at nm: six decimals, more
// where the reader would not take them back to mw itself (nine significant
// digits always do). A value so small that those pass kMaxNumberText
// characters keeps six decimals.
std::string& photonFluxCell(std::string& out, float mw, int nm, char sep) {
    if (!std::isfinite(mw)) return FileFixed6(out, mw, sep);
    if (mw == 0.0f) return FileFixed6(out, 0.0f, sep);  // -0 too
    const double umol = static_cast<double>(mw) * photonsPerMilliwatt(nm) / 1000.0;
    const int whole = static_cast<int>(std::floor(std::log10(std::fabs(umol)))) + 1;
    char buf[64];
    for (int decimals = std::max(6, 8 - whole);; ++decimals) {
        const auto [end, ec] =
            std::to_chars(buf, buf + sizeof buf, umol, std::chars_format::fixed, decimals);
        if (ec != std::errc() || static_cast<std::size_t>(end - buf) > kMaxNumberText) break;
        // The double the reader takes from the text (ReadNumberCell).
        double back = 0.0;
        if (std::from_chars(buf, end, back).ptr != end ||
            static_cast<float>(umolToMilliwatt(back, nm)) != mw)
            continue;
        std::replace(buf, end, '.', sep);
        return out.assign(buf, end);
    }
    return FileFixed6(out, static_cast<float>(umol), sep);
}

// The spectrum cells of a row at the header's wavelengths: the row's own
// values, 0 outside its range; false when a value is NaN or infinite. A row
// without a spectrum (one read from a file without spectrum cells) leaves
// them empty, so that it reads back with its own quantities rather than
// those of a dark spectrum. A cell reads back as the very float it was
// written from, in photon units (about 1/200 of the mW value) too: six
// decimals would round a dim light's spectrum, and the quantities computed
// from it, away.
bool appendSpectrumCells(std::string& out, const TLogColumns& c, const TLogResult& r, char sep) {
    const TLogSpectrum& s = r.Spectrum;
    const int count = SpcValidCount(&s);
    int start = 0;
    int end = -1;
    spectrumRange(r, start, end);
    bool finite = true;
    std::string text;
    for (int nm = c.first; nm <= c.last; ++nm) {
        if (count == 0) {
            cell(out, {});
            continue;
        }
        const int i = nm - start;
        const float mw = nm >= start && nm <= end && i < count ? s.Values[i] * r.PeakValue : 0.0f;
        finite = finite && std::isfinite(mw);
        cell(out, c.kind == 2 ? photonFluxCell(text, mw, nm, sep) : FileFixedExact(text, mw, sep));
    }
    return finite;
}

}  // namespace

TLogColumns LogTableColumns(const TLogTankItem& first, int kind) {
    TLogColumns c;
    c.temporary = false;
    c.kind = (kind == 1 || kind == 2) ? kind : 0;
    c.microseconds = first.Result.TimeInMicroseconds != 0;
    const QString model = FieldText(first.Model);
    c.plant = isPlantModel(model);
    c.flicker = isFlickerModel(model);
    if (c.kind != 0) spectrumRange(first.Result, c.first, c.last);
    c.valid = true;
    return c;
}

TLogColumns TemporaryLogColumns(const TLogTankItem& item) {
    TLogColumns c;
    c.temporary = true;
    c.kind = 1;
    c.microseconds = item.Result.TimeInMicroseconds != 0;
    c.luminance = item.UnitFlag != 0;
    c.flicker = isFlickerModel(FieldText(item.Model));
    spectrumRange(item.Result, c.first, c.last);
    c.valid = true;
    return c;
}

void AppendLogHeader(std::string& out, const TLogColumns& c) {
    forEachColumn(c, [&](const TCol& col) { cell(out, col.title); });
    const char* unit = c.kind == 2 ? "nm(umolm-2s-1)" : "nm(mW/m^2)";
    if (c.kind == 1 || c.kind == 2)
        for (int nm = c.first; nm <= c.last; ++nm) cell(out, std::to_string(nm) + unit);
    out += "\r\n";
}

bool AppendLogRow(std::string& out, const TLogColumns& c, const TLogTankItem& item, char sep) {
    const TLogResult& r = item.Result;
    const QString model = FieldText(item.Model);
    TFileNumbers numbers(sep);
    forEachColumn(c, [&](const TCol& col) {
        switch (col.cell) {
            case TCell::Model:
                textCell(out, model);
                break;
            case TCell::SN:
                textCell(out, FieldText(item.SN));
                break;
            case TCell::Id:
                textCell(out, DecodeIdText(
                                  std::string_view(r.IdText, strnlen(r.IdText, sizeof r.IdText))));
                break;
            case TCell::Time:
                textCell(out, TableTimeText(FieldText(item.Time)));
                break;
            case TCell::Memo:
                textCell(out, item.Memo);
                break;
            case TCell::Quantity:
                cell(out, numbers.Fixed6(LogItemQuantityValue(col.name, &item)));
                break;
            case TCell::Percent:
                cell(out, numbers.Percent(static_cast<float>(FindQuantity(col.name)->Get(r))));
                break;
            case TCell::Purity:
                cell(out, numbers.Fixed6(r.Purity));
                break;
            case TCell::ITime:
                cell(out, numbers.Fixed6(integrationTimeIn(r, c.microseconds)));
                break;
            case TCell::Plant: {
                const float v =
                    isPlantModel(model) ? LogItemQuantityValue(col.name, &item) : kNotAvailable;
                cell(out, numbers.Fixed6(v));
                break;
            }
            case TCell::Flicker:
                cell(out, numbers.Fixed6(isFlickerModel(model) ? r.PctFlicker : kNotAvailable));
                break;
        }
    });
    // The temporary file's spectrum is always written with ".".
    const bool spectrumFinite =
        (c.kind != 1 && c.kind != 2) || appendSpectrumCells(out, c, r, c.temporary ? '.' : sep);
    out += "\r\n";
    return numbers.Finite() && spectrumFinite;
}

bool WriteLogTableFile(const QString& path, const std::vector<TLogTankItem*>& items, int kind,
                       char sep, bool* finite) {
    if (finite) *finite = true;
    if (items.empty() || !items.front()) return false;
    TLogColumns columns = LogTableColumns(*items.front(), kind);
    // The integration time in microseconds when any row counts in them: a
    // row in ms is then written in us, which loses nothing, where a row in
    // us written in ms would lose its part below a millisecond (read back
    // as a whole number).
    columns.microseconds = std::any_of(items.begin(), items.end(), [](const TLogTankItem* item) {
        return item && item->Result.TimeInMicroseconds != 0;
    });
    // Rows read from a file without a spectrum have none: the spectrum's
    // columns are those of the first row that has one (none without).
    for (const TLogTankItem* item : items) {
        if (columns.kind == 0 || columns.first <= columns.last) break;
        if (item) spectrumRange(item->Result, columns.first, columns.last);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    std::string line;
    auto put = [&] {
        const qint64 n = static_cast<qint64>(line.size());
        const bool ok = file.write(line.data(), n) == n;
        line.clear();
        return ok;
    };
    AppendLogHeader(line, columns);
    if (!put()) {
        file.cancelWriting();
        return false;
    }
    for (const TLogTankItem* item : items) {
        if (!item) continue;
        if (!AppendLogRow(line, columns, *item, sep)) {
            if (finite) *finite = false;
            file.cancelWriting();
            return false;
        }
        if (!put()) {
            file.cancelWriting();
            return false;
        }
    }
    return CommitSaveFile(file);
}

bool AppendLogRecord(const TLogTankItem* item, QIODevice* file, bool withHeader,
                     TLogColumns& columns, char sep, bool* finite) {
    if (finite) *finite = true;
    if (!item || !file || !file->isOpen() || !(file->openMode() & QIODevice::WriteOnly))
        return false;
    if (withHeader || !columns.valid) columns = TemporaryLogColumns(*item);
    std::string text;
    if (withHeader) AppendLogHeader(text, columns);
    if (!AppendLogRow(text, columns, *item, sep)) {
        if (finite) *finite = false;
        return false;
    }
    const bool append = (file->openMode() & QIODevice::Append) != 0;
    if (!append && !file->isSequential() && !file->seek(file->size())) return false;
    const qint64 n = static_cast<qint64>(text.size());
    if (file->write(text.data(), n) != n) return false;
    if (auto* f = qobject_cast<QFileDevice*>(file)) return f->flush();
    return true;
}

// ---------------------------------------------------------------------------
// Reading.

void SetLogItemNumber(std::string_view title, float value, TMeasureResult* result) {
    if (result) SetResultNumber(NormalizeColumnName(title), value, *result);
}

namespace {

// A text a reader took from a cell as the item keeps it: cut to the item's
// text, then without the blanks the cut left at its end (a NUL reads as a
// blank), so that it is written and read back as itself. One blank alone
// (the empty text's stand-in) stays.
QString logCellText(const QString& value) {
    QString kept = LogItemText(value);
    if (kept == QStringLiteral(" ")) return kept;
    qsizetype end = kept.size();
    while (end > 0 && kept[end - 1] == u' ') --end;
    kept.truncate(end);
    return kept;
}

}  // namespace

void SetLogItemText(std::string_view name, const QString& value, TLogTankItem* item,
                    TMeasureResult* result) {
    if (!item) return;
    if (name == "Name") {
        item->Name = logCellText(value);
    } else if (name == "Model") {
        CopyCellToField(item->Model, value);
        const TModelTraits& traits = ModelTraitsOf(FieldText(item->Model));
        const float first = traits.SpectrumFrom360 ? 360.0f : 380.0f;
        if (result && result->Spectrum) {
            result->Spectrum->StartNm = first;
            result->Spectrum->EndNm = first + 400.0f;
        }
        item->UnitFlag = ReadUnitFlag(traits, std::nullopt);
    } else if (name == "SN") {
        CopyCellToField(item->SN, value);
    } else if (name == "Time") {
        CopyCellToField(item->Time, value);
    } else if (name == "Id") {
        SetIdText(result ? result->IdText : item->Result.IdText, value);
    } else if (name == "Memo") {
        item->Memo = logCellText(value);
    }
}

namespace {

// A named column of the log, as its header names it.
struct TLogColumn {
    std::string title;                  // as the header holds it
    std::string name;                   // canonical
    bool identity = false;              // read as text (IsIdentityColumn)
    const TQuantityRow* row = nullptr;  // else the quantity it fills, if any
    int ratio = -1;                     // a photon-flux ratio's place in kFilePfdRatios
};

struct TLogHeader {
    std::vector<TLogColumn> columns;  // the held titles
    int first = 380;
    int last = 780;
    bool spectrum = false;
    bool umol = false;
    bool microseconds = false;
    // Its time column's title names no unit ("I-Time"): each row's time is
    // in its model's unit (ReadTimeFlag), as the measurement and table
    // readers read it.
    bool timeByModel = false;
    // The decimal mark of its spectrum cells, which may differ from that of
    // its quantity cells: the temporary log writes those with the system's
    // separator and its spectrum with the point.
    TDecimalMarkVote spectrumMarks;
    // What its unit titles say of luminance: the temporary log's "LUX(lx)"
    // or "MEL(lx)" illuminance, its "MEL(nits)" luminance; nothing from the
    // whole log, whose "Lv(nits)" every model writes.
    std::optional<bool> luminance;
};

// The first spectrum titles the reader knows, with their ranges.
bool spectrumTitle(std::string_view t, TLogHeader& h) {
    struct Known {
        const char* prefix;
        int first, last;
    };
    static constexpr Known kKnown[] = {
        {"360nm", 360, 760}, {"380nm", 380, 780}, {"350nm", 350, 800}};
    for (const Known& k : kKnown) {
        const std::string_view p(k.prefix);
        if (t.substr(0, p.size()) != p) continue;
        const std::string_view rest = t.substr(p.size());
        if (rest.empty() || rest == "(mW/m^2)" || rest == "(umolm-2s-1)") {
            h.first = k.first;
            h.last = k.last;
            h.umol = rest == "(umolm-2s-1)";
            h.spectrum = true;
            return true;
        }
    }
    return false;
}

// The spectrum's titles after the first (at `titles`, the cells after it):
// one per nm, each in the first one's unit, up to the last title. A
// spectrum cut short (its last columns deleted) ends where its titles end;
// a title that is not the next wavelength (a spectrum in 5 nm steps, a
// column moved) refuses the file naming it.
bool readSpectrumTitles(std::string_view titles, std::string_view firstTitle, TLogHeader& h,
                        TLineRefusal& refusal) {
    const std::string_view unit = firstTitle.substr(firstTitle.find("nm"));
    int nm = h.first;
    std::size_t pos = 0;
    while (pos < titles.size()) {
        const std::size_t tab = titles.find('\t', pos);
        const std::size_t end = tab == std::string_view::npos ? titles.size() : tab;
        const std::string_view t = TrimCell(titles.substr(pos, end - pos));
        const std::string expected = std::to_string(nm + 1) + std::string(unit);
        if (t != expected || nm + 1 > h.first + kSpectrumCapacity - 1) {
            refusal = RefuseLine("M_LOG_SPECTRUM_TITLE", 0, t, expected);
            return false;
        }
        ++nm;
        if (tab == std::string_view::npos) break;
        pos = end + 1;
    }
    h.last = nm;
    return true;
}

// The header line (without its CR LF); false when it is refused.
bool parseLogHeader(std::string_view line, TLogHeader& h, TLineRefusal& refusal) {
    // Empty cells after the last title (columns a sheet saved empty) name
    // nothing; an empty title between two others names a column of its own
    // (one inserted and left empty), and the titles after it are read.
    line = TrimEmptyCells(line);
    std::size_t pos = 0;
    while (pos <= line.size()) {
        const std::size_t tab = line.find('\t', pos);
        const std::size_t end = tab == std::string_view::npos ? line.size() : tab;
        // A title with blanks around it, as a spreadsheet may save it, is
        // the title.
        const std::string_view t = TrimCell(line.substr(pos, end - pos));
        // A line's last TAB is followed by nothing: no further title.
        if (tab == std::string_view::npos && t.empty()) break;
        if (spectrumTitle(t, h))
            return tab == std::string_view::npos ||
                   readSpectrumTitles(line.substr(end + 1), t, h, refusal);
        if (t.size() > kMaxTitle || static_cast<int>(h.columns.size()) >= kMaxTitles) {
            refusal = RefuseLine("M_LOG_TITLE_REFUSED", 0, t);
            return false;
        }
        if (t == "I-Time(us)") h.microseconds = true;
        if (t == "I-Time") h.timeByModel = true;
        if (t == "LUX(lx)" || t == "MEL(lx)" || t == "MEL(nits)") h.luminance = t == "MEL(nits)";
        TLogColumn column;
        column.title = t;
        column.name = NormalizeColumnName(t);
        column.identity = IsIdentityColumn(column.name);
        if (!column.identity) column.row = ResultNumberRow(column.name);
        for (std::size_t k = 0; k < std::size(kFilePfdRatios); ++k)
            if (column.name == kFilePfdRatios[k]) column.ratio = static_cast<int>(k);
        h.columns.push_back(std::move(column));
        if (tab == std::string_view::npos) break;
        pos = end + 1;
    }
    return true;
}

// The header of a log: "Model" first and "S" as twelfth byte ("Model
// Name", TAB, "Serial Number"), or so once the blanks around its first two
// cells are dropped, as a spreadsheet may save them.
bool isLogHeader(std::string_view head) {
    if (head.substr(0, 5) == "Model" && head.size() >= 12 && head[11] == 'S') return true;
    const std::size_t tab = head.find('\t');
    if (tab == std::string_view::npos) return false;
    const std::string_view first = TrimCell(head.substr(0, tab));
    const std::string_view second = TrimCell(FirstCell(head.substr(tab + 1)));
    return first == "Model Name" && second.substr(0, 1) == "S";
}

// The photon-flux ratios and the custom band of a row (by their place in
// kFilePfdRatios): the readers leave them to be computed from a spectrum,
// but a row without one has nothing to compute them from and keeps its
// cells.
using TRatioCells = std::array<std::optional<float>, std::size(kFilePfdRatios)>;
void setRatiosOfRowWithoutSpectrum(const TRatioCells& cells, TMeasureResult& r) {
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (!cells[k]) continue;
        const TQuantityStore field = QuantityRow(kFilePfdRatios[k])->Field(r);
        if (float* const* f = std::get_if<float*>(&field)) **f = *cells[k];
    }
}

struct TResultDeleter {
    void operator()(TMeasureResult* r) const { SpcFreeResult(r); }
};

// What a row or a read gives while nothing failed (no reader's code).
constexpr int kRowRead = 1;

// The work record of a reading thread and the fresh record each row starts
// from. A row fills the record's quantities, its spectra and the first
// points of its raw point table; the count and net point tables and the raw
// pixels are an instrument's and never written here. So a row's start
// copies the fields, the spectra and the raw points up to the most any row
// has held (about 60 KB, not the whole 130 KB record): the record is then
// byte for byte the fresh one where anything reads it.
class TRowRecord {
public:
    TRowRecord() : fresh_(SpcNewResult()), work_(SpcNewResult()) {}
    explicit operator bool() const { return fresh_ && work_; }
    TMeasureResult& Work() { return *work_; }
    void Reset() {
        TMeasureResult& r = *work_;
        const TMeasureResult& f = *fresh_;
        const std::size_t points = std::min<std::size_t>(
            std::max<std::size_t>(raw_, static_cast<std::size_t>(std::max(r.RawCount, 0))),
            kRawPointCapacity);
        raw_ = points;
        // The fields (the work record keeps its own buffers), the spectra
        // and the raw points rows may have written.
        SpcCopyResultQuantities(&r, &f);
        TSpectrum* TMeasureResult::*const buffers[] = {
            &TMeasureResult::Spectrum,      &TMeasureResult::SpectrumCri,
            &TMeasureResult::SpectrumCqs,   &TMeasureResult::SpectrumTlci,
            &TMeasureResult::Tm30Reference, &TMeasureResult::Tm30Test,
        };
        for (auto buffer : buffers) std::memcpy(r.*buffer, f.*buffer, sizeof(TSpectrum));
        std::memcpy(r.RawWavelength, f.RawWavelength, points * sizeof(float));
        std::memcpy(r.RawValue, f.RawValue, points * sizeof(float));
    }
    // A row filled this many raw points.
    void Filled(std::size_t points) { raw_ = std::max(raw_, points); }

private:
    std::unique_ptr<TMeasureResult, TResultDeleter> fresh_;
    std::unique_ptr<TMeasureResult, TResultDeleter> work_;
    // Raw points that may differ from fresh's: none at first (both records
    // start as SpcNewResult makes them).
    std::size_t raw_ = 0;
};

// A number cell of a column into the record: the cell as a spreadsheet
// saves it (blanks around it, an exponent); false when it holds no number.
bool readNumberCell(std::string_view c, const TLogColumn& column, TMeasureResult& r,
                    TRatioCells& ratios) {
    float number = 0.0f;
    if (!ReadPlainNumberCell(c, number) && !ReadNumberCell(c, number)) return false;
    // A percent cell gives the fraction of its own value (SetResultRowCell).
    if (column.row) SetResultRowCell(*column.row, c, number, r);
    if (column.ratio >= 0) ratios[static_cast<std::size_t>(column.ratio)] = number;
    return true;
}

// The spectrum cells of a row as a spectrum row reads them
// (ReadSpectrumCells), each as a spreadsheet saves it: blanks around it,
// an exponent. For a row the plain reading refused; kRowRead or
// kLogReadNotLog with the refusal.
int readSpectrumCellsAsSaved(TLineCells cells, const TLogHeader& h, TMeasureResult& r,
                             TLineRefusal& refusal) {
    TRawRows rows(&r, 1.0f);
    for (int nm = h.first; nm <= h.last; ++nm) {
        std::string_view c;
        double value = 0.0;
        float number = 0.0f;
        const bool read = cells.Next(c) && TrimCell(c).size() <= kMaxToken &&
                          (h.umol ? ReadNumberCell(c, value) : ReadNumberCell(c, number));
        if (!read) {
            refusal = RefuseLine("M_LOG_LINE_NOT_NUMBER", 0, std::to_string(nm) + "nm", c);
            return kLogReadNotLog;
        }
        if (h.umol) number = static_cast<float>(umolToMilliwatt(value, nm));
        if (!rows.Add(static_cast<float>(nm), number)) {
            refusal = RefuseLine("M_LOG_LINE_SPECTRUM", 0);
            return kLogReadNotLog;
        }
    }
    rows.Commit();
    if (rows.LargestRead() == 1.0f && r.PeakValue > 0.0f && std::isfinite(r.PeakValue)) {
        for (int k = 0; k < rows.Count(); ++k) r.RawValue[k] *= r.PeakValue;
    }
    if (FinishRawSpectrum(&r, 0, h.first, h.last)) return kRowRead;
    refusal = RefuseLine("M_LOG_LINE_SPECTRUM", 0);
    return kLogReadNotLog;
}

// One row into the item through the work record: kRowRead, else the
// reader's code (kLogReadNotLog refuses the file, its reason in refusal,
// whose line the caller sets; kLogReadNoFile: memory is short). Every
// cell is read as a spreadsheet saves it; a cell of a quantity that holds
// no number refuses the row rather than leave the quantity at 0.
int readLogRow(std::string_view line, const TLogHeader& h, TLogTankItem& item, TRowRecord& record,
               TLineRefusal& refusal) {
    record.Reset();
    TMeasureResult& r = record.Work();
    TSpectrum& s = *r.Spectrum;
    s.StartNm = static_cast<float>(h.first);
    s.EndNm = static_cast<float>(h.last);
    r.TimeInMicroseconds = h.microseconds ? 1 : 0;

    // Cells a spreadsheet quoted (an ID holding a TAB or a quote).
    std::string unquoted;
    line = UnquotedTabText(line, unquoted);
    TLineCells cells(line);
    TRatioCells ratios;
    for (const TLogColumn& column : h.columns) {
        const std::string& name = column.name;
        std::string_view c;
        // A row without a cell for every title is cut: its missing
        // quantities would read as zeros.
        if (!cells.Next(c)) {
            refusal = RefuseLine("M_LOG_LINE_CELLS_MISSING", 0, column.title);
            return kLogReadNotLog;
        }
        // A text cell keeps the one blank the writers write for no text,
        // as the measurement file does; it holds what the log's cells hold
        // (the writers' 30 bytes), so that it is written back as read.
        c = column.identity ? TrimTextCell(CutText8(TrimTextCell(c), std::size_t{kMaxCellBytes}))
                            : TrimCell(c);
        if (c.empty()) {
            // A quantity's cell cleared would leave it at 0.
            if (column.row || column.ratio >= 0) {
                refusal = RefuseLine("M_LOG_LINE_EMPTY", 0, column.title);
                return kLogReadNotLog;
            }
            if (name == "Memo") item.Memo.clear();
            continue;
        }
        std::string time;
        if (name == "Time" && !TrimCell(c).empty()) {
            if (!ReadTimeCell(c, time)) {
                refusal = RefuseLine("M_LOG_LINE_TIME", 0, column.title, c);
                return kLogReadNotLog;
            }
            c = time;
        }
        if (column.identity) {
            SetLogItemText(name, name == "Id" ? DecodeIdCellText8(c) : DecodeCellText8(c), &item,
                           &r);
        } else if ((column.row || column.ratio >= 0) && !readNumberCell(c, column, r, ratios)) {
            refusal = RefuseLine("M_LOG_LINE_NOT_NUMBER", 0, column.title, c);
            return kLogReadNotLog;
        }
        // A column the reader does not know is left as it is.
    }
    // The unit its titles say, where they say one, before the model's
    // (ReadUnitFlag).
    if (h.luminance) item.UnitFlag = *h.luminance ? 1 : 0;
    if (h.timeByModel)
        r.TimeInMicroseconds = ReadTimeFlag(ModelTraitsOf(FieldText(item.Model)), std::nullopt);
    s.StartNm = static_cast<float>(h.first);
    s.EndNm = static_cast<float>(h.last);
    if (!h.spectrum || cells.NextEmpty(h.last - h.first + 1)) {
        // A row without a spectrum (or saved without one: its spectrum
        // cells empty) keeps every cell's value and holds no spectrum, so
        // that it is written again without one.
        setRatiosOfRowWithoutSpectrum(ratios, r);
        s.Count = 0;
        return CompactLogResult(item.Result, r) ? kRowRead : kLogReadNoFile;
    }

    const std::int32_t time = r.IntegrationTime;
    const float flicker = r.PctFlicker;
    const TDecimalMarkScope spectrumMarks(h.spectrumMarks);
    record.Filled(static_cast<std::size_t>(h.last - h.first + 1));
    if (const TLineCells spectrum = cells; !ReadSpectrumCells(
            cells, h.first, h.last, kMaxToken, h.umol ? umolToMilliwatt : nullptr, r)) {
        // Cells with blanks around them or in exponent form, as a
        // spreadsheet saves them, or a cell that is no number.
        if (const int code = readSpectrumCellsAsSaved(spectrum, h, r, refusal); code != kRowRead)
            return code;
    }
    r.IntegrationTime = time;
    r.PctFlicker = flicker;
    return CompactLogResult(item.Result, r) ? kRowRead : kLogReadNoFile;
}

// The line starting at pos, without its line end (CR LF or LF; a lone CR
// in a text whose lines end so: the writer writes CR LF, a spreadsheet
// saves with its system's line end); pos moves to the next line. lineEnd:
// a line end ended the line (else it is the text's last line).
std::string_view nextLogLine(std::string_view text, std::size_t& pos, bool& lineEnd, bool loneCr) {
    const std::size_t before = pos;
    const std::string_view line = NextTextLine(text, pos, loneCr);
    lineEnd = before + line.size() < text.size();
    return line;
}

// A reading thread's access to the bytes of a log: Get gives the bytes
// from..to in view (valid until the next Get); false when they cannot be
// read or memory is short.
class TLogBytes {
public:
    virtual ~TLogBytes() = default;
    virtual bool Get(std::size_t from, std::size_t to, std::string_view& view) = 0;
};

// The line (counted from 1) that starts at byte `at`: one more than the
// line ends before it (nextLogLine's), the bytes read in blocks. 0 when
// they cannot be read.
long long lineNumberAt(TLogBytes& bytes, std::size_t at, bool loneCr) {
    constexpr std::size_t kBlock = 1024 * 1024;
    const char end = loneCr ? '\r' : '\n';
    long long line = 1;
    for (std::size_t from = 0; from < at; from += kBlock) {
        std::string_view block;
        if (!bytes.Get(from, std::min(at, from + kBlock), block)) return 0;
        line += std::count(block.begin(), block.end(), end);
    }
    return line;
}

// A text in memory.
class TTextBytes final : public TLogBytes {
public:
    explicit TTextBytes(std::string_view text) : text_(text) {}
    bool Get(std::size_t from, std::size_t to, std::string_view& view) override {
        view = text_.substr(from, to - from);
        return true;
    }

private:
    std::string_view text_;
};

// A file read by position through a handle of the thread's own into a
// buffer that the thread keeps for all its pieces.
class TFileBytes final : public TLogBytes {
public:
    explicit TFileBytes(const QString& path) : file_(path) {}
    bool Open() { return file_.open(QIODevice::ReadOnly); }
    bool Get(std::size_t from, std::size_t to, std::string_view& view) override {
        const std::size_t want = to - from;
        if (capacity_ < want) {
            buffer_.reset(new (std::nothrow) char[want]);
            capacity_ = buffer_ ? want : 0;
            if (!buffer_) return false;
        }
        if (!file_.seek(static_cast<qint64>(from))) return false;
        std::size_t have = 0;
        while (have < want) {
            const qint64 n = file_.read(buffer_.get() + have, static_cast<qint64>(want - have));
            if (n <= 0) return false;
            have += static_cast<std::size_t>(n);
        }
        view = std::string_view(buffer_.get(), want);
        return true;
    }

private:
    QFile file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
};

// Bytes of a log seen through a window that is read again wherever a line
// runs past it.
struct TLogWindow {
    TLogWindow(TLogBytes& b, std::size_t s, bool cr) : bytes(b), size(s), loneCr(cr) {}
    TLogBytes& bytes;
    std::size_t size;       // of the whole text
    bool loneCr;            // a lone CR ends lines (nextLogLine)
    std::size_t from = 0;   // where the window starts
    std::string_view view;  // the window's bytes

    // The line starting at `at` (at most size), as nextLogLine gives it;
    // next is where the line after it starts. False when bytes cannot be
    // read.
    bool LineAt(std::size_t at, std::string_view& line, bool& lineEnd, std::size_t& next) {
        std::size_t span = kSpan;
        for (;;) {
            if (at >= from && at <= from + view.size()) {
                const std::string_view rest = view.substr(at - from);
                std::size_t pos = 0;
                line = nextLogLine(rest, pos, lineEnd, loneCr);
                if (lineEnd || from + view.size() >= size) {
                    next = at + pos;
                    return true;
                }
                span = std::max(span, 2 * rest.size());
            }
            if (!Fetch(at, std::min(size, at + span))) return false;
        }
    }
    bool Fetch(std::size_t a, std::size_t b) {
        from = a;
        return bytes.Get(a, b, view);
    }
    static constexpr std::size_t kSpan = 64 * 1024;
};

// The header of a log: its columns, whether a lone CR ends its lines (a
// text whose first bytes hold a CR but no LF: the header, well within them,
// has its line end there; else lines end at CR LF or LF and a CR elsewhere
// belongs to its line) and where its rows begin. kRowRead, else the
// reader's code.
int readLogHead(TLogBytes& bytes, std::size_t size, TLogHeader& h, bool& loneCr,
                std::size_t& rowsFrom, TLineRefusal& refusal) {
    {
        std::string_view first;
        if (!bytes.Get(0, std::min(size, TLogWindow::kSpan), first)) return kLogReadNoFile;
        loneCr = LoneCrEndsLines(first) && first.find('\r') != std::string_view::npos;
    }
    TLogWindow window(bytes, size, loneCr);
    std::string_view head;
    bool headEnd = false;
    rowsFrom = 0;
    long long headLine = 0;
    // Empty rows above the header (rows inserted at the top of a sheet), the
    // first of them after the text's byte-order mark.
    do {
        if (!window.LineAt(rowsFrom, head, headEnd, rowsFrom)) return kLogReadNoFile;
        if (headLine++ == 0) head = SkipUtf8ByteOrderMark(head);
    } while (headEnd && IsBlankLine(head));
    if (!headEnd) return kLogReadNotLog;
    // Titles a spreadsheet quoted (every cell quoted, as some save them).
    std::string unquoted;
    head = UnquotedTabText(head, unquoted);
    // Comma text saved with semicolons (a spreadsheet's on a system whose
    // decimal mark is the comma) says so.
    if (IsSemicolonLine(head) && TrimCell(head.substr(0, head.find(';'))) == "Model Name") {
        refusal = RefuseLine("M_READ_SEMICOLONS", headLine);
        return kLogReadNotLog;
    }
    if (!isLogHeader(head)) return kLogReadNotLog;
    if (!parseLogHeader(head, h, refusal)) {
        if (!refusal.Key.empty()) refusal.Line = headLine;
        return kLogReadNotLog;
    }
    return kRowRead;
}

// What the log's rows decide for the whole file, read from rowsFrom on:
// the decimal mark, from the first row whose number cells (its quantity
// and spectrum columns; never a model, serial number, ID, time or memo) say
// one, with that row's line; the order of a slash date, from the first time
// cell that says one, looked for while the rows' times are slash dates (a
// log the program wrote holds its own form and is not read twice). False
// when the bytes cannot be read.
struct TLogDecisions {
    TDecimalMarkVote marks;          // of the quantity cells
    TDecimalMarkVote spectrumMarks;  // of the spectrum cells
    TDateOrderVote dates;
};

bool logDecisions(TLogBytes& bytes, std::size_t size, bool loneCr, std::size_t rowsFrom,
                  const TLogHeader& h, TLogDecisions& d) {
    long long number = lineNumberAt(bytes, rowsFrom, loneCr) - 1;
    if (number < 0) return false;
    TLogWindow window(bytes, size, loneCr);
    std::size_t at = rowsFrom;
    bool dates = std::any_of(h.columns.begin(), h.columns.end(),
                             [](const TLogColumn& column) { return column.name == "Time"; });
    bool lineEnd = true;
    const auto undecided = [](const TDecimalMarkVote& vote) {
        return vote.Mark() == TDecimalMark::Unknown;
    };
    while (at < size && lineEnd &&
           (dates || undecided(d.marks) || (h.spectrum && undecided(d.spectrumMarks)))) {
        std::string_view line;
        if (!window.LineAt(at, line, lineEnd, at)) return false;
        ++number;
        if (IsBlankLine(line)) continue;
        std::string unquoted;
        TLineCells cells(UnquotedTabText(line, unquoted));
        std::string_view c;
        for (const TLogColumn& column : h.columns) {
            if (!cells.Next(c)) break;
            if (column.name == "Time") {
                const std::string_view t = TrimCell(c);
                d.dates.Add(t);
                const bool slashDate =
                    t.find('/') != std::string_view::npos && t.find('_') == std::string_view::npos;
                dates = dates && slashDate && DateOrderOfCell(t) == TDateOrder::Unknown;
            }
            if (column.row || column.ratio >= 0) d.marks.Add(TrimCell(c), number);
        }
        while (h.spectrum && undecided(d.spectrumMarks) && cells.Next(c))
            d.spectrumMarks.Add(TrimCell(c), number);
    }
    // A group of cells none of which decides reads by the other's mark.
    if (undecided(d.marks)) d.marks = d.spectrumMarks;
    if (undecided(d.spectrumMarks)) d.spectrumMarks = d.marks;
    return true;
}

// Runs worker on `threads` threads, each with bytes of its own (open), the
// calling thread's share last with own. With tell (a progress to tell) the
// calling thread calls it every 30 ms or so while the others read, and
// reads only at the end.
void runLogReaders(std::size_t threads,
                   const std::function<void(std::unique_ptr<TLogBytes>)>& worker,
                   const std::function<std::unique_ptr<TLogBytes>()>& open,
                   std::unique_ptr<TLogBytes> own, const std::function<void()>& tell) {
    std::vector<std::thread> pool;
    std::mutex lock;
    std::condition_variable ended;
    std::size_t running = 0;  // threads of the pool still reading
    for (std::size_t t = tell ? 0 : 1; t < threads; ++t) {
        {
            const std::lock_guard<std::mutex> hold(lock);
            ++running;
        }
        try {
            pool.emplace_back([&] {
                worker(open());
                const std::lock_guard<std::mutex> hold(lock);
                --running;
                ended.notify_one();
            });
        } catch (...) {
            const std::lock_guard<std::mutex> hold(lock);
            --running;
            break;  // fewer threads
        }
    }
    if (tell && !pool.empty()) {
        std::unique_lock<std::mutex> hold(lock);
        while (running > 0) {
            hold.unlock();
            tell();
            hold.lock();
            ended.wait_for(hold, std::chrono::milliseconds(30), [&] { return running == 0; });
        }
    }
    worker(std::move(own));
    for (std::thread& t : pool) t.join();
}

// The bytes of the text a piece of the rows covers.
constexpr std::size_t kPieceBytes = 256 * 1024;

// A read of a log's rows: the text's header read, the text after it cut
// into pieces of bytes, each piece's rows (the lines that start in it)
// read on one of several threads, each thread with its own bytes, records
// and buffer, then the pieces' items taken in their order.
int readLogText(std::size_t size, const std::function<std::unique_ptr<TLogBytes>()>& open,
                TLogTankItems& items, const TLogReadProgress& progress, TLineRefusal* refusal) {
    if (progress && !progress(TLogReadStep::Reading, 0, static_cast<std::int64_t>(size)))
        return kLogReadCancelled;
    const auto openOrNull = [&]() -> std::unique_ptr<TLogBytes> {
        try {
            return open();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    };
    std::unique_ptr<TLogBytes> own = openOrNull();
    if (!own) return kLogReadNoFile;
    TLogHeader h;
    bool loneCr = false;
    std::size_t pos = 0;
    TLineRefusal ignored;
    if (const int code = readLogHead(*own, size, h, loneCr, pos, refusal ? *refusal : ignored);
        code != kRowRead)
        return code;
    // The file's decimal separator and date order, decided once for every
    // thread's rows.
    TLogDecisions decided;
    if (!logDecisions(*own, size, loneCr, pos, h, decided)) return kLogReadNoFile;
    h.spectrumMarks = decided.spectrumMarks;
    if (progress && !progress(TLogReadStep::Splitting, static_cast<std::int64_t>(pos),
                              static_cast<std::int64_t>(size)))
        return kLogReadCancelled;
    // Every cell of a row is followed by a TAB.
    const std::size_t cellsOfRow =
        h.columns.size() + (h.spectrum ? static_cast<std::size_t>(h.last - h.first + 1) : 0);

    const std::size_t body = size - pos;
    const std::size_t pieces = (body + kPieceBytes - 1) / kPieceBytes;
    std::vector<TLogTankItems> read;
    std::vector<char> cut;
    // A piece's refused row: where it starts and why.
    struct TRefusedRow {
        std::size_t at = 0;
        TLineRefusal reason;
    };
    std::vector<TRefusedRow> refused;
    try {
        read.resize(pieces);
        cut.resize(pieces, 0);
        refused.resize(pieces);
    } catch (const std::bad_alloc&) {
        return kLogReadNoFile;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> doneBytes{0};
    std::atomic<std::size_t> doneRows{0};
    std::atomic<int> failure{kRowRead};  // else a refused row, no memory or cancelled
    // One piece's rows into its items: kRowRead or the reader's code.
    const auto readPiece = [&](TLogWindow& w, std::size_t piece, TRowRecord& record) {
        const std::size_t a = pos + piece * kPieceBytes;
        const std::size_t b = std::min(size, a + kPieceBytes);
        // The piece's first line starts after the first LF at or after
        // a - 1 (the header's LF for the first piece).
        if (!w.Fetch(a - 1, std::min(size, b + TLogWindow::kSpan))) return kLogReadNoFile;
        std::string_view line;
        bool lineEnd = false;
        std::size_t at = 0;
        if (!w.LineAt(a - 1, line, lineEnd, at)) return kLogReadNoFile;
        TLogTankItems& out = read[piece];
        try {
            out.reserve((b - a) / std::max<std::size_t>(cellsOfRow * 2, 16) + 1);
        } catch (const std::bad_alloc&) {
            return kLogReadNoFile;
        }
        while (at < b) {
            const std::size_t lineStart = at;
            if (!w.LineAt(at, line, lineEnd, at)) return kLogReadNoFile;
            if (IsBlankLine(line)) continue;
            // A last line without its line end that lacks cells is what a
            // write broken off leaves: the rows before it are whole.
            if (!lineEnd &&
                static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) < cellsOfRow) {
                cut[piece] = 1;
                break;
            }
            std::unique_ptr<TLogTankItem> item(new (std::nothrow) TLogTankItem{});
            if (!item) return kLogReadNoFile;
            if (const int code = readLogRow(line, h, *item, record, refused[piece].reason);
                code != kRowRead) {
                refused[piece].at = lineStart;
                return code;
            }
            try {
                out.push_back(std::move(item));
            } catch (const std::bad_alloc&) {
                return kLogReadNoFile;
            }
        }
        doneRows += out.size();
        doneBytes += b - a;
        return kRowRead;
    };
    const auto worker = [&](std::unique_ptr<TLogBytes> bytes) {
        const TDecimalMarkScope marks(decided.marks);
        const TDateOrderScope dates(decided.dates.Order());
        // The thread's items are cut from blocks of its own.
        const TLogStoreBlocks blocks;
        // Each row starts from a new record's state.
        TRowRecord record;
        if (!record || !bytes) {
            failure = kLogReadNoFile;
            return;
        }
        TLogWindow w(*bytes, size, loneCr);
        while (failure.load() == kRowRead) {
            const std::size_t piece = next.fetch_add(1);
            if (piece >= pieces) return;
            if (const int code = readPiece(w, piece, record); code != kRowRead) {
                failure = code;
                return;
            }
        }
    };
    runLogReaders(LogReadingThreads(pieces), worker, openOrNull, std::move(own),
                  progress ? std::function<void()>([&] {
                      if (failure.load() == kRowRead &&
                          !progress(TLogReadStep::Rows, static_cast<std::int64_t>(doneBytes.load()),
                                    static_cast<std::int64_t>(body)))
                          failure = kLogReadCancelled;
                  })
                           : std::function<void()>());
    if (failure.load() == kLogReadNotLog && refusal) {
        // The first refused row in the file names its line: the pieces
        // are taken in order and a piece begun is read to its end, so every
        // piece before a refused one was read.
        for (TRefusedRow& row : refused) {
            if (row.reason.Key.empty()) continue;
            *refusal = std::move(row.reason);
            const auto again = openOrNull();
            refusal->Line = again ? lineNumberAt(*again, row.at, loneCr) : 0;
            break;
        }
    }
    if (failure.load() != kRowRead) return failure.load();
    if (progress)
        progress(TLogReadStep::Rows, static_cast<std::int64_t>(body),
                 static_cast<std::int64_t>(body));
    const bool lastCut = std::find(cut.begin(), cut.end(), 1) != cut.end();
    try {
        items.reserve(items.size() + doneRows.load());
    } catch (const std::bad_alloc&) {
        return kLogReadNoFile;
    }
    for (TLogTankItems& piece : read)
        for (std::unique_ptr<TLogTankItem>& item : piece) items.push_back(std::move(item));
    return lastCut ? kLogReadLastRowCut : kLogReadDone;
}

// A log a spreadsheet saved in another form (a workbook, UTF-16 text, an
// .ods, comma text): read as its TAB text (ReadTableFileText), whole in
// memory; kLogReadNoFile for a file in the log's own form, which is read as
// it is.
int readOtherFormLog(const QString& path, TLogTankItems& items, const TLogReadProgress& progress,
                     TLineRefusal* refusal) {
    std::string head(512, '\0');
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return kLogReadNoFile;
        head.resize(static_cast<std::size_t>(std::max<qint64>(file.read(head.data(), 512), 0)));
    }
    const bool bigEndian = head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xFE &&
                           static_cast<unsigned char>(head[1]) == 0xFF;
    const std::string_view start = SkipUtf8ByteOrderMark(head);
    const bool comma =
        (start.starts_with("Model Name,") || start.starts_with("\"Model Name\",")) &&
        start.substr(0, start.find_first_of("\r\n")).find('\t') == std::string_view::npos;
    if (!IsExcelSignature(head) && !IsOdsBytes(head) && !bigEndian && !comma) return kLogReadNoFile;
    ClearReadRefusal();
    std::string text;
    if (!ReadTableFileText(path, text)) {
        if (refusal && !LastReadRefusal().Key.empty()) *refusal = LastReadRefusal();
        return kLogReadNotLog;
    }
    return ReadLogTable(text, items, progress, refusal);
}

}  // namespace

std::size_t LogReadingThreads(std::size_t pieces) {
    return std::max<std::size_t>(1, std::min<std::size_t>({SpcUsableCores(), 8, pieces}));
}

int ReadLogTable(std::string_view text, TLogTankItems& items, const TLogReadProgress& progress,
                 TLineRefusal* refusal) {
    if (text.size() > static_cast<std::size_t>(kMaxLogFileBytes)) return kLogReadNotLog;
    return readLogText(
        text.size(), [&] { return std::make_unique<TTextBytes>(text); }, items, progress, refusal);
}

int ReadLogTable(std::string_view text, TLogTankItems& items) {
    return ReadLogTable(text, items, {});
}

int ReadLogTableFile(const QString& path, TLogTankItems& items, const TLogReadProgress& progress,
                     TLineRefusal* refusal) {
    qint64 size = -1;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return kLogReadNoFile;
        size = file.size();
    }
    if (size < 0 || size > kMaxLogFileBytes) return kLogReadNoFile;
    if (const int code = readOtherFormLog(path, items, progress, refusal); code != kLogReadNoFile)
        return code;
    const auto open = [&]() -> std::unique_ptr<TLogBytes> {
        auto bytes = std::make_unique<TFileBytes>(path);
        return bytes->Open() ? std::move(bytes) : nullptr;
    };
    return readLogText(static_cast<std::size_t>(size), open, items, progress, refusal);
}

int ReadLogTableFile(const QString& path, TLogTankItems& items) {
    return ReadLogTableFile(path, items, {});
}

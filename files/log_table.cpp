#include "files/log_table.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

#include "app/settings/save_file.h"
#include "app/store/log_item.h"
#include "app/store/model_traits.h"
#include "app/store/quantity_table.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "base/text_util.h"
#include "colour/number_text.h"
#include "colour/photometry.h"
#include "colour/records.h"
#include "files/column_names.h"
#include "files/file_quantities.h"
#include "files/measurement_table.h"
#include "files/reader_steps.h"
#include "files/text_codec.h"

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
        fn(quantityCol(TCell::Quantity, "BL%"));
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
    if (c.kind == 1 || c.kind == 2) {
        // The temporary file's spectrum is always written with ".".
        const char specSep = c.temporary ? '.' : sep;
        const TLogSpectrum& s = r.Spectrum;
        const int count = SpcValidCount(&s);
        int start = 0;
        int end = -1;
        spectrumRange(r, start, end);
        for (int nm = c.first; nm <= c.last; ++nm) {
            const int i = nm - start;
            float v = 0.0f;
            if (nm >= start && nm <= end && i < count) {
                v = c.kind == 2 ? SpcPhotonFluxAt(s.Values[i], nm) * r.PeakValue
                                : s.Values[i] * r.PeakValue;
            }
            cell(out, numbers.Fixed6(v, specSep));
        }
    }
    out += "\r\n";
    return numbers.Finite();
}

bool WriteLogTableFile(const QString& path, const std::vector<TLogTankItem*>& items, int kind,
                       char sep, bool* finite) {
    if (finite) *finite = true;
    if (items.empty() || !items.front()) return false;
    const TLogColumns columns = LogTableColumns(*items.front(), kind);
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

void SetLogItemText(std::string_view name, const QString& value, TLogTankItem* item,
                    TMeasureResult* result) {
    if (!item) return;
    if (name == "Name") {
        item->Name = LogItemText(value);
    } else if (name == "Model") {
        CopyToField(item->Model, value);
        const float first = ModelTraitsOf(value).SpectrumFrom360 ? 360.0f : 380.0f;
        if (result && result->Spectrum) {
            result->Spectrum->StartNm = first;
            result->Spectrum->EndNm = first + 400.0f;
        }
        item->UnitFlag = ModelTraitsOf(value).Luminance ? 1 : 0;
    } else if (name == "SN") {
        CopyToField(item->SN, value);
    } else if (name == "Time") {
        CopyToField(item->Time, value);
    } else if (name == "Id") {
        SetIdText(result ? result->IdText : item->Result.IdText, value);
    } else if (name == "Memo") {
        item->Memo = LogItemText(value);
    }
}

namespace {

bool isIdentity(std::string_view name) {
    return name == "Name" || name == "Model" || name == "SN" || name == "Time" || name == "Id" ||
           name == "Memo";
}

struct TLogHeader {
    std::vector<std::string> names;  // canonical names of the held titles
    int first = 380;
    int last = 780;
    bool spectrum = false;
    bool umol = false;
    bool microseconds = false;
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

// The header line (without its CR LF); false when it is refused.
bool parseLogHeader(std::string_view line, TLogHeader& h) {
    std::size_t pos = 0;
    while (pos <= line.size()) {
        const std::size_t tab = line.find('\t', pos);
        const std::size_t end = tab == std::string_view::npos ? line.size() : tab;
        const std::string_view t = line.substr(pos, end - pos);
        // A line's last TAB is followed by nothing: no further title.
        if (tab == std::string_view::npos && t.empty()) break;
        if (spectrumTitle(t, h)) break;
        if (t.size() > kMaxTitle || static_cast<int>(h.names.size()) >= kMaxTitles) return false;
        if (t == "I-Time(us)") h.microseconds = true;
        h.names.push_back(NormalizeColumnName(t));
        if (t.empty() || tab == std::string_view::npos || tab + 1 == line.size()) break;
        pos = end + 1;
    }
    return true;
}

// The photon-flux ratios and the custom band: the readers leave them to be
// computed from a spectrum, but a row without one has nothing to compute
// them from and keeps its cells.
void setRatioOfRowWithoutSpectrum(std::string_view name, float value, TMeasureResult& r) {
    for (const char* ratio : kFilePfdRatios) {
        if (name != ratio) continue;
        const TQuantityStore field = QuantityRow(ratio)->Field(r);
        if (float* const* f = std::get_if<float*>(&field)) **f = value;
        return;
    }
}

// A photon-flux cell back to mW/(m^2 nm).
double umolToMilliwatt(double v, int nm) {
    return v * 1000.0 / (static_cast<double>(nm) * 0.008359347);
}

struct TResultDeleter {
    void operator()(TMeasureResult* r) const { SpcFreeResult(r); }
};

// What a row or a read gives while nothing failed (no reader's code).
constexpr int kRowRead = 1;

// One row into the item through the work record: kRowRead, else the
// reader's code (kLogReadNotLog refuses the file, kLogReadNoFile: memory is
// short).
int readLogRow(std::string_view line, const TLogHeader& h, TLogTankItem& item, TMeasureResult& r,
               const TMeasureResult& fresh) {
    SpcCopyResult(&r, &fresh);
    TSpectrum& s = *r.Spectrum;
    s.StartNm = static_cast<float>(h.first);
    s.EndNm = static_cast<float>(h.last);
    r.TimeInMicroseconds = h.microseconds ? 1 : 0;

    TLineCells cells(line);
    for (const std::string& name : h.names) {
        std::string_view c;
        // A row without a cell for every title is cut: its missing
        // quantities would read as zeros.
        if (!cells.Next(c)) return kLogReadNotLog;
        if (c.empty()) {
            if (name == "Memo") item.Memo.clear();
            continue;
        }
        if (isIdentity(name)) {
            SetLogItemText(name, name == "Id" ? DecodeIdText(c) : DecodeText8(c), &item, &r);
        } else if (IsNumberText(c)) {
            SetResultNumber(name, NumberOf(c), r);
            if (!h.spectrum) setRatioOfRowWithoutSpectrum(name, NumberOf(c), r);
        }
        // Any other text in a number column leaves the field as it is.
    }
    s.StartNm = static_cast<float>(h.first);
    s.EndNm = static_cast<float>(h.last);
    if (!h.spectrum) {
        s.Count = h.last - h.first + 1;
        return CompactLogResult(item.Result, r) ? kRowRead : kLogReadNoFile;
    }

    const std::int32_t time = r.IntegrationTime;
    const float flicker = r.PctFlicker;
    if (!ReadSpectrumCells(cells, h.first, h.last, kMaxToken, h.umol ? umolToMilliwatt : nullptr,
                           r))
        return kLogReadNotLog;
    r.IntegrationTime = time;
    r.PctFlicker = flicker;
    return CompactLogResult(item.Result, r) ? kRowRead : kLogReadNoFile;
}

// The splitting tells its progress after this many bytes.
constexpr std::size_t kSplitTellBytes = 8 * 1024 * 1024;

// The line starting at pos, without its line end (an LF and one CR before
// it); pos moves to the next line. lineEnd: an LF ended the line (else it
// is the text's last line).
std::string_view nextLogLine(std::string_view text, std::size_t& pos, bool& lineEnd) {
    const std::size_t from = pos;
    if (from >= text.size()) {
        lineEnd = false;
        return {};
    }
    const void* lf = std::memchr(text.data() + from, '\n', text.size() - from);
    lineEnd = lf != nullptr;
    if (!lineEnd) {
        pos = text.size();
        return text.substr(from);
    }
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
    pos = at + 1;
    std::size_t end = at;
    if (end > from && text[end - 1] == '\r') --end;
    return text.substr(from, end - from);
}

}  // namespace

int ReadLogTable(std::string_view text, TLogTankItems& items, const TLogReadProgress& progress) {
    if (text.size() > static_cast<std::size_t>(kMaxLogFileBytes)) return kLogReadNotLog;
    // Lines end at CR LF, and at an LF alone (a bare LF counts as CR LF);
    // a CR elsewhere belongs to its line.
    bool headEnd = false;
    std::size_t pos = 0;
    const std::string_view head = nextLogLine(text, pos, headEnd);
    if (!headEnd) return kLogReadNotLog;
    if (head.substr(0, 5) != "Model" || head.size() < 12 || head[11] != 'S') return kLogReadNotLog;
    TLogHeader h;
    if (!parseLogHeader(head, h)) return kLogReadNotLog;

    // The rows' lines first; the rows are independent and are read on
    // several threads.
    std::vector<std::string_view> lines;
    // Every cell of a row is followed by a TAB.
    const std::size_t cellsOfRow =
        h.names.size() + (h.spectrum ? static_cast<std::size_t>(h.last - h.first + 1) : 0);
    bool lastCut = false;
    std::size_t told = 0;
    while (pos < text.size()) {
        if (progress && pos - told >= kSplitTellBytes) {
            told = pos;
            if (!progress(TLogReadStep::Splitting, static_cast<std::int64_t>(pos),
                          static_cast<std::int64_t>(text.size())))
                return kLogReadCancelled;
        }
        bool lineEnd = false;
        const std::string_view line = nextLogLine(text, pos, lineEnd);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;  // blank line
        // A last line without its line end that lacks cells is what a write
        // broken off leaves: the rows before it are whole.
        if (!lineEnd &&
            static_cast<std::size_t>(std::count(line.begin(), line.end(), '\t')) < cellsOfRow) {
            lastCut = true;
            break;
        }
        lines.push_back(line);
    }
    if (progress && !progress(TLogReadStep::Splitting, static_cast<std::int64_t>(text.size()),
                              static_cast<std::int64_t>(text.size())))
        return kLogReadCancelled;
    TLogTankItems read(lines.size());
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<int> failure{kRowRead};  // else a refused row, no memory or cancelled
    constexpr std::size_t kChunk = 16;
    auto worker = [&] {
        // Each row starts from a new record's state.
        std::unique_ptr<TMeasureResult, TResultDeleter> fresh(SpcNewResult());
        std::unique_ptr<TMeasureResult, TResultDeleter> work(SpcNewResult());
        if (!fresh || !work) {
            failure = kLogReadNoFile;
            return;
        }
        while (failure.load() == kRowRead) {
            const std::size_t from = next.fetch_add(kChunk);
            if (from >= lines.size()) return;
            const std::size_t to = std::min(lines.size(), from + kChunk);
            for (std::size_t i = from; i < to; ++i) {
                std::unique_ptr<TLogTankItem> item(new (std::nothrow) TLogTankItem{});
                if (!item) {
                    failure = kLogReadNoFile;
                    return;
                }
                if (const int code = readLogRow(lines[i], h, *item, *work, *fresh);
                    code != kRowRead) {
                    failure = code;
                    return;
                }
                read[i] = std::move(item);
            }
            done += to - from;
        }
    };
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>({cores, 8, lines.size() / kChunk + 1});
    std::vector<std::thread> pool;
    // With a progress to tell, the calling thread reads only at the end.
    for (std::size_t t = progress ? 0 : 1; t < threads; ++t) {
        try {
            pool.emplace_back(worker);
        } catch (...) {
            break;  // fewer threads
        }
    }
    if (progress && !pool.empty()) {
        // The calling thread tells the progress while the others read.
        while (done.load() < lines.size() && failure.load() == kRowRead &&
               next.load() < lines.size())
            if (!progress(TLogReadStep::Rows, static_cast<std::int64_t>(done.load()),
                          static_cast<std::int64_t>(lines.size())))
                failure = kLogReadCancelled;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    worker();
    for (std::thread& t : pool) t.join();
    if (failure.load() != kRowRead) return failure.load();
    if (progress)
        progress(TLogReadStep::Rows, static_cast<std::int64_t>(lines.size()),
                 static_cast<std::int64_t>(lines.size()));
    items.reserve(items.size() + read.size());
    for (std::unique_ptr<TLogTankItem>& item : read) items.push_back(std::move(item));
    return lastCut ? kLogReadLastRowCut : kLogReadDone;
}

int ReadLogTable(std::string_view text, TLogTankItems& items) {
    return ReadLogTable(text, items, {});
}

namespace {

// The bytes of a file, not zeroed before they are read.
struct TFileBytes {
    std::unique_ptr<char[]> Data;
    std::size_t Size = 0;
};

// Reads the whole file in pieces of a few megabytes, on several threads
// (each with its own handle, so that the pieces and their first touches of
// memory are shared out), telling the progress from the calling thread.
// kLogReadDone, kLogReadNoFile (cannot be opened, larger than a log can be,
// reads short, no memory) or kLogReadCancelled.
int readLogFileBytes(const QString& path, TFileBytes& bytes, const TLogReadProgress& progress) {
    constexpr qint64 kPiece = 4 * 1024 * 1024;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return kLogReadNoFile;
    const qint64 size = file.size();
    if (size < 0 || size > kMaxLogFileBytes) return kLogReadNoFile;
    bytes.Data.reset(new (std::nothrow) char[static_cast<std::size_t>(std::max<qint64>(size, 1))]);
    if (!bytes.Data) return kLogReadNoFile;
    bytes.Size = static_cast<std::size_t>(size);
    if (progress && !progress(TLogReadStep::Reading, 0, size)) return kLogReadCancelled;
    const qint64 pieces = (size + kPiece - 1) / kPiece;
    std::atomic<qint64> next{0};
    std::atomic<qint64> got{0};
    std::atomic<int> outcome{kLogReadDone};
    auto reader = [&](QFile& own) {
        while (outcome.load() == kLogReadDone) {
            const qint64 piece = next.fetch_add(1);
            if (piece >= pieces) return;
            const qint64 at = piece * kPiece;
            const qint64 want = std::min(kPiece, size - at);
            qint64 have = 0;
            if (own.seek(at))
                while (have < want) {
                    const qint64 n = own.read(bytes.Data.get() + at + have, want - have);
                    if (n <= 0) break;
                    have += n;
                }
            if (have != want) {
                outcome = kLogReadNoFile;
                return;
            }
            got += want;
        }
    };
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads =
        std::min<std::size_t>({cores, 8, static_cast<std::size_t>(std::max<qint64>(pieces, 1))});
    std::vector<std::thread> pool;
    // With a progress to tell, the calling thread reads only at the end.
    for (std::size_t t = progress ? 0 : 1; t < threads; ++t) {
        try {
            pool.emplace_back([&] {
                QFile own(path);
                if (own.open(QIODevice::ReadOnly))
                    reader(own);
                else
                    outcome = kLogReadNoFile;
            });
        } catch (...) {
            break;  // fewer threads
        }
    }
    if (progress && !pool.empty()) {
        while (got.load() < size && outcome.load() == kLogReadDone && next.load() < pieces) {
            if (!progress(TLogReadStep::Reading, got.load(), size))
                outcome = kLogReadCancelled;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    }
    reader(file);
    for (std::thread& t : pool) t.join();
    if (outcome.load() != kLogReadDone) return outcome.load();
    if (progress && !progress(TLogReadStep::Reading, size, size)) return kLogReadCancelled;
    return kLogReadDone;
}

}  // namespace

int ReadLogTableFile(const QString& path, TLogTankItems& items, const TLogReadProgress& progress) {
    TFileBytes bytes;
    const int read = readLogFileBytes(path, bytes, progress);
    if (read != kLogReadDone) return read;
    return ReadLogTable(std::string_view(bytes.Data.get(), bytes.Size), items, progress);
}

int ReadLogTableFile(const QString& path, TLogTankItems& items) {
    return ReadLogTableFile(path, items, {});
}

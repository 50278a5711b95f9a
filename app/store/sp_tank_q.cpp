#include "app/store/sp_tank_q.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <vector>
#ifdef __linux__
#include <sys/mman.h>
#endif

#include "app/capture/engine_hooks.h"
#include "app/store/model_traits.h"
#include "app/store/text8_decode.h"
#include "colour/records.h"

#if defined(__SANITIZE_ADDRESS__)
#define LUMORA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMORA_ASAN 1
#endif
#endif
#ifdef LUMORA_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr std::int32_t kPalette[16] = {
    65280,    16711680, 8193233, 131071,  16744958, 14277119, 12358656, 7235819,
    11665289, 16711807, 5084430, 1406207, 16744320, 16776960, 7116274,  8454143,
};

// Photon flux density in umol/(m^2 s nm) of a spectral value in mW/(m^2 nm)
// at a wavelength; the products are kept in single precision, in order.
float photonFluxAt(float value, int wavelengthNm) {
    const float a = value * 0.008359347f;
    const float b = a * static_cast<float>(wavelengthNm);
    return b * 0.001f;
}

// Truncation toward zero of a float that may be out of range or NaN.
int truncToInt(float v) {
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
    return static_cast<int>(v);
}

void setField(char16_t* field, int capacity, const char* ascii) {
    CopyToField(field, capacity, QString::fromLatin1(ascii));
}

bool sameName(const TSPTankItem* item, QStringView name) {
    int n = 0;
    while (n < 256 && item->Name[n] != 0) ++n;
    return QStringView(item->Name, n) == name;
}

}  // namespace

std::unique_ptr<TSPTankItem> NewTankItem() {
    std::unique_ptr<TSPTankItem> item(new (std::nothrow) TSPTankItem);
    if (!item) return nullptr;
    item->Result = SpcNewResult();
    if (!item->Result) return nullptr;
    return item;
}

TSPTankItem::~TSPTankItem() { SpcFreeResult(Result); }

TBinTankItem::~TBinTankItem() { SpcFreeResult(Result); }

void CopyToField(char16_t* field, int capacity, QStringView text) {
    if (!field || capacity <= 0) return;
    // One character fewer where the cut would split a surrogate pair.
    const int n = static_cast<int>(CutToUnits(text, capacity - 1).size());
    for (int i = 0; i < n; ++i) field[i] = text[i].unicode();
    field[n] = 0;
}

std::int32_t PaletteColor(std::int32_t n) {
    const std::int32_t i = n % 16;
    return kPalette[i < 0 ? -i : i];
}

QString CaptureTimeText(const QDateTime& t) {
    const QDate d = t.date();
    const QTime h = t.time();
    return QString::asprintf("%04d/%02d/%02d_%02d:%02d:%02d", d.year(), d.month(), d.day(),
                             h.hour(), h.minute(), h.second());
}

void MaskModelQuantities(TMeasureResult& r, QStringView model, const std::uint8_t* option) {
    if (!option || *option != 1) return;
    MaskQuantitiesOfModel(r, model);
}

void MaskMissingQuantities(TLogTankItem* item, const std::uint8_t* option) {
    if (!item || !option || *option != 1) return;
    MaskQuantitiesOfModel(item->Result, FieldText(item->Model));
}

namespace {

// A block of the log storage: its count of pieces in use (and one for the
// thread cutting from it), then the pieces.
struct alignas(16) TLogBlock {
    std::atomic<std::size_t> Live{1};
};
// 2 MB on a 2 MB boundary: the system may map a block as one large page, with
// one fault rather than 512 (a day's log fills about a hundred blocks, and
// faults cost most of the time its pieces take); still small enough that each
// reading thread's last block, partly used, counts little beside them.
constexpr std::size_t kLogBlockBytes = 2 * 1024 * 1024;
constexpr std::align_val_t kLogBlockAlign{kLogBlockBytes};
// Larger pieces are heap blocks of their own.
constexpr std::size_t kLargestLogPiece = 16 * 1024;
static_assert(kLargestLogPiece <= kLogBlockBytes - sizeof(TLogBlock));

// The blocks in use by address, where a piece being freed finds its block.
struct TLogBlocks {
    std::mutex Lock;
    std::vector<TLogBlock*> Sorted;
};
TLogBlocks& logBlocks() {
    // Never destroyed: pieces may still be freed while the program ends.
    static auto* blocks = new TLogBlocks;
    return *blocks;
}

// Drops a use of the block (with the blocks' lock held); the block when that
// was its last use, out of the list then, else null.
TLogBlock* dropLogBlockUse(TLogBlocks& blocks, TLogBlock* block) noexcept {
    if (block->Live.fetch_sub(1, std::memory_order_acq_rel) != 1) return nullptr;
    blocks.Sorted.erase(std::lower_bound(blocks.Sorted.begin(), blocks.Sorted.end(), block,
                                         std::less<const TLogBlock*>()));
    return block;
}

void deleteLogBlock(TLogBlock* block) noexcept {
    if (!block) return;
#ifdef LUMORA_ASAN
    ASAN_UNPOISON_MEMORY_REGION(block, kLogBlockBytes);
#endif
    block->~TLogBlock();
    ::operator delete(block, kLogBlockAlign);
}

void releaseLogBlock(TLogBlock* block) noexcept {
    if (!block) return;
    TLogBlocks& blocks = logBlocks();
    TLogBlock* last = nullptr;
    {
        const std::lock_guard<std::mutex> hold(blocks.Lock);
        last = dropLogBlockUse(blocks, block);
    }
    deleteLogBlock(last);
}

// The block a thread cuts its pieces from while it makes a log's items.
struct TLogBlockCursor {
    int Scopes = 0;  // of TLogStoreBlocks living on the thread
    TLogBlock* Block = nullptr;
    std::size_t Used = kLogBlockBytes;
    void Release() {
        releaseLogBlock(Block);
        Block = nullptr;
        Used = kLogBlockBytes;
    }
    ~TLogBlockCursor() { Release(); }
};
thread_local TLogBlockCursor logCursor;

// Maps the whole pages of a new block in one call, as a large page where the
// system makes them on request: the pieces are written soon, and a fault per
// page costs far more than the call.
void populate(void* bytes, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(bytes, size, MADV_HUGEPAGE);
#endif
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const auto page = static_cast<std::uintptr_t>(4096);
    const auto a = (reinterpret_cast<std::uintptr_t>(bytes) + page - 1) & ~(page - 1);
    const auto b = (reinterpret_cast<std::uintptr_t>(bytes) + size) & ~(page - 1);
    if (b > a) madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_WRITE);
#else
    (void)bytes;
    (void)size;
#endif
}

// A new block in the list of blocks; throws std::bad_alloc.
TLogBlock* newLogBlock() {
    void* bytes = ::operator new(kLogBlockBytes, kLogBlockAlign);
    populate(bytes, kLogBlockBytes);
    auto* block = new (bytes) TLogBlock;
    TLogBlocks& blocks = logBlocks();
    try {
        const std::lock_guard<std::mutex> hold(blocks.Lock);
        blocks.Sorted.insert(std::upper_bound(blocks.Sorted.begin(), blocks.Sorted.end(), block,
                                              std::less<const TLogBlock*>()),
                             block);
    } catch (...) {
        deleteLogBlock(block);
        throw std::bad_alloc();
    }
#ifdef LUMORA_ASAN
    ASAN_POISON_MEMORY_REGION(block + 1, kLogBlockBytes - sizeof(TLogBlock));
#endif
    return block;
}

std::size_t pieceSize(std::size_t bytes) {
    return (std::max<std::size_t>(bytes, 1) + 7) & ~std::size_t{7};
}

}  // namespace

void* LogStoreAllocate(std::size_t bytes) {
    const std::size_t size = pieceSize(bytes);
    TLogBlockCursor& c = logCursor;
    if (c.Scopes == 0 || size > kLargestLogPiece) return ::operator new(bytes);
    if (c.Used + size > kLogBlockBytes) {
        TLogBlock* block = newLogBlock();
        releaseLogBlock(c.Block);
        c.Block = block;
        c.Used = sizeof(TLogBlock);
    }
    char* piece = reinterpret_cast<char*>(c.Block) + c.Used;
#ifdef LUMORA_ASAN
    ASAN_UNPOISON_MEMORY_REGION(piece, size);
#endif
    c.Block->Live.fetch_add(1, std::memory_order_relaxed);
    c.Used += size;
    return piece;
}

void LogStoreFree(void* piece, std::size_t bytes) noexcept {
    if (!piece) return;
    const std::size_t size = pieceSize(bytes);
    TLogBlocks& blocks = logBlocks();
    TLogBlock* last = nullptr;
    if (size <= kLargestLogPiece) {
        const std::lock_guard<std::mutex> hold(blocks.Lock);
        // The block the piece lies in: the last that starts before it, when
        // the piece is inside it (else the piece is a heap block).
        const auto* p = static_cast<const char*>(piece);
        const auto at =
            std::upper_bound(blocks.Sorted.begin(), blocks.Sorted.end(),
                             reinterpret_cast<const TLogBlock*>(p), std::less<const TLogBlock*>());
        if (at != blocks.Sorted.begin()) {
            TLogBlock* block = *(at - 1);
            const auto* start = reinterpret_cast<const char*>(block);
            if (std::less_equal<const char*>()(p + size, start + kLogBlockBytes)) {
#ifdef LUMORA_ASAN
                ASAN_POISON_MEMORY_REGION(piece, size);
#endif
                last = dropLogBlockUse(blocks, block);
                if (!last) return;
            }
        }
    }
    if (last) {
        deleteLogBlock(last);
        return;
    }
    ::operator delete(piece);
}

TLogStoreBlocks::TLogStoreBlocks() { ++logCursor.Scopes; }

TLogStoreBlocks::~TLogStoreBlocks() {
    if (--logCursor.Scopes == 0) logCursor.Release();
}

void* TLogTankItem::operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return LogStoreAllocate(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool CompactLogResult(TLogResult& out, const TMeasureResult& r) {
    static_cast<TQuantities&>(out) = r;
    std::memcpy(out.IdText, r.IdText, sizeof out.IdText);
    out.IdText[sizeof out.IdText - 1] = 0;
    if (r.Spectrum) return out.Spectrum.Assign(*r.Spectrum);
    out.Spectrum = TLogSpectrum{};
    return true;
}

bool TLogSpectrum::Assign(const TSpectrum& s) {
    StartNm = s.StartNm;
    EndNm = s.EndNm;
    Scale = s.Scale;
    Span = s.Span;
    Step = s.Step;
    Count = 0;
    Values.reset();
    const int n = SpcValidCount(&s);
    if (n == 0) return true;
    std::shared_ptr<float[]> values;
    try {
        // One piece of the log storage for the values and their count of
        // owners.
        values = std::allocate_shared_for_overwrite<float[]>(TLogStoreAllocator<float>(),
                                                             static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::copy(s.Values, s.Values + n, values.get());
    Values = std::move(values);
    Count = n;
    return true;
}

void TLogSpectrum::CopyTo(TSpectrum& s) const {
    const int n = SpcValidCount(this);
    s.Count = n;
    s.StartNm = StartNm;
    s.EndNm = EndNm;
    s.Scale = Scale;
    s.Span = Span;
    s.Step = Step;
    if (n > 0) std::copy(Values.get(), Values.get() + n, s.Values);
    std::fill(s.Values + n, s.Values + kSpectrumCapacity, 0.0f);
}

void MaskMissingQuantities(TSPTankItem* item, const std::uint8_t* option) {
    if (!item || !item->Result) return;
    MaskModelQuantities(*item->Result, FieldText(item->Model), option);
}

TSPTankQMgr::TSPTankQMgr() = default;

TSPTankQMgr::~TSPTankQMgr() = default;

namespace {

// Until the file-format readers are installed, no file is accepted.
class TNoReaders final : public TMeasurementFileReaders {
public:
    bool ReadMeasurementFile(const QString&, TSPTankItem*, int) override { return false; }
    bool ReadSpectrumTextFile(const QString&, TMeasureResult*, int, int) override { return false; }
    bool ReadMultiRecordFile(const QString&, TSPTankItems&) override { return false; }
    bool ReadCompareFile(const QString&, TSPTankItems&) override { return false; }
};

TMeasurementFileReaders* gInstalledReaders = nullptr;

}  // namespace

TMeasurementFileReaders& DefaultMeasurementFileReaders() {
    static TNoReaders none;
    return gInstalledReaders ? *gInstalledReaders : none;
}

void SetMeasurementFileReaders(TMeasurementFileReaders* readers) { gInstalledReaders = readers; }

TMeasurementFileReaders& TSPTankQMgr::readers() const {
    return Readers ? *Readers : DefaultMeasurementFileReaders();
}

TSPTankItem* TSPTankQMgr::append(std::unique_ptr<TSPTankItem> item) {
    // Its computation has ended: the list keeps what is read of it.
    SpcDropWorkBuffers(item->Result);
    TSPTankItem* kept = item.get();
    Items.push_back(std::move(item));
    return kept;
}

void TSPTankQMgr::nameFromFile(TSPTankItem* item, const QString& path) {
    CopyToField(item->Name, QString::asprintf("%04d_", NameCounter) + path);
    ++NameCounter;
}

TSPTankItem* TSPTankQMgr::AddMeasurement(const TMeasureResult* result, QStringView model,
                                         QStringView serial) {
    if (!result) return nullptr;
    std::unique_ptr<TSPTankItem> item = NewTankItem();
    if (!item) return nullptr;
    SpcDropWorkBuffers(item->Result);  // none are copied into a stored record
    CopyToField(item->Model, model);
    CopyToField(item->SN, serial);
    FillFromResult(item.get(), result);
    item->Color = PaletteColor(ColorCounter++);
    CopyToField(item->Name, QString::asprintf("%04d", NameCounter));
    TSPTankItem* kept = append(std::move(item));
    ++NameCounter;
    return kept;
}

void TSPTankQMgr::FillFromResult(TSPTankItem* item, const TMeasureResult* result) {
    if (!item || !item->Result || !result) return;
    SpcCopyResult(item->Result, result);
    item->State = 0;
    item->UnitFlag = result->UnitFlag != 0 ? 1 : 0;
    item->Memo[0] = 0;
    CopyToField(item->Time, CaptureTimeText(Now ? Now() : QDateTime::currentDateTime()));
    item->Live = 1;
}

TSPTankItem* TSPTankQMgr::AddFromFile(const QString& path, int spectrumUnit) {
    return AddReadItem(ReadFileItem(path, spectrumUnit), path);
}

std::unique_ptr<TSPTankItem> TSPTankQMgr::ReadFileItem(const QString& path,
                                                       int spectrumUnit) const {
    std::unique_ptr<TSPTankItem> item = NewTankItem();
    if (!item) return nullptr;
    setField(item->Model, 16, "null");
    setField(item->SN, 9, " ");
    setField(item->Memo, 256, " ");
    setField(item->Time, 20, "null");
    if (!readers().ReadMeasurementFile(path, item.get(), 0)) {
        // The rejected reader may have written part of the record: the plain
        // spectrum reader starts on a fresh one.
        TMeasureResult* fresh = SpcNewResult();
        if (!fresh) return nullptr;
        SpcFreeResult(item->Result);
        item->Result = fresh;
        if (!readers().ReadSpectrumTextFile(path, item->Result, 0, spectrumUnit)) return nullptr;
        setField(item->Model, 16, "SPD");
        setField(item->SN, 9, " ");
        setField(item->Memo, 256, " ");
        setField(item->Time, 20, "null");
    }
    return item;
}

TSPTankItem* TSPTankQMgr::AddReadItem(std::unique_ptr<TSPTankItem> read, const QString& path) {
    if (!read || !read->Result) return nullptr;
    // A record of its own, made here: what the reading left around the
    // record it read goes with it, and the list keeps its items together.
    std::unique_ptr<TSPTankItem> item = NewTankItem();
    if (!item) return nullptr;
    SpcDropWorkBuffers(item->Result);
    SpcCopyResult(item->Result, read->Result);
    item->UnitFlag = read->UnitFlag;
    std::memcpy(item->Model, read->Model, sizeof item->Model);
    std::memcpy(item->SN, read->SN, sizeof item->SN);
    std::memcpy(item->Memo, read->Memo, sizeof item->Memo);
    std::memcpy(item->Time, read->Time, sizeof item->Time);
    std::memcpy(item->ReportText, read->ReportText, sizeof item->ReportText);
    read.reset();
    item->State = 1;
    item->Color = PaletteColor(ColorCounter++);
    item->Live = 0;
    nameFromFile(item.get(), path);
    return append(std::move(item));
}

namespace {

// Whatever the reader appended before it gave up is not kept; items without
// a record cannot be shown and are dropped. The others are adopted in order
// and appended to newItems.
bool addFromTable(const QString& path, std::vector<TSPTankItem*>& newItems, bool multiRecord,
                  TMeasurementFileReaders& readers,
                  const std::function<TSPTankItem*(std::unique_ptr<TSPTankItem>)>& adopt) {
    TSPTankItems read;
    const bool ok =
        multiRecord ? readers.ReadMultiRecordFile(path, read) : readers.ReadCompareFile(path, read);
    if (!ok) return false;
    for (std::unique_ptr<TSPTankItem>& item : read)
        if (item && item->Result) newItems.push_back(adopt(std::move(item)));
    return true;
}

}  // namespace

bool TSPTankQMgr::AddFromMultiFile(const QString& path, std::vector<TSPTankItem*>& newItems) {
    return addFromTable(path, newItems, true, readers(), [&](std::unique_ptr<TSPTankItem> item) {
        item->State = 1;
        item->Color = PaletteColor(ColorCounter++);
        // The model's own unit where it counts in one, else the unit the
        // reader found in the table.
        item->Result->TimeInMicroseconds = ReadTimeFlag(ModelTraitsOf(FieldText(item->Model)),
                                                        item->Result->TimeInMicroseconds != 0);
        item->Live = 0;
        nameFromFile(item.get(), path);
        return append(std::move(item));
    });
}

bool TSPTankQMgr::AddFromCompareFile(const QString& path, std::vector<TSPTankItem*>& newItems) {
    return addFromTable(path, newItems, false, readers(), [&](std::unique_ptr<TSPTankItem> item) {
        item->State = 1;
        item->Color = PaletteColor(ColorCounter++);
        item->Live = 0;
        nameFromFile(item.get(), path);
        return append(std::move(item));
    });
}

TSPTankItem* TSPTankQMgr::AddFromCs2000File(const QString& path, int spectrumUnit) {
    const TEngineHooks& engine = EngineHooks();
    if (!engine.ImportSpectrumText || !engine.ComputeAll) return nullptr;
    std::unique_ptr<TSPTankItem> item = NewTankItem();
    if (!item) return nullptr;
    setField(item->SN, 9, " ");
    setField(item->Memo, 256, " ");
    setField(item->Time, 20, "null");
    const auto* wpath = reinterpret_cast<const char16_t*>(path.utf16());
    if (engine.ImportSpectrumText(wpath, item->Result, 0, spectrumUnit) != 0) return nullptr;
    engine.ComputeAll(item->Result);
    setField(item->Model, 16, "SPD");
    item->Color = PaletteColor(ColorCounter++);
    item->Live = 0;
    nameFromFile(item.get(), path);
    MaskMissingQuantities(item.get(), MaskOption);
    return append(std::move(item));
}

TSPTankItem* TSPTankQMgr::AddSpectrum(const float* values401, std::int32_t color, int lastNm,
                                      int firstNm, float peakValue, QStringView name) {
    if (!values401) return nullptr;
    std::unique_ptr<TSPTankItem> item = NewTankItem();
    if (!item) return nullptr;
    item->State = 1;
    item->Color = color;
    item->Live = 0;
    TSpectrum* s = item->Result->Spectrum;
    s->StartNm = static_cast<float>(firstNm);
    s->EndNm = static_cast<float>(lastNm);
    s->Count = lastNm - firstNm + 1;
    s->Scale = peakValue;
    std::memcpy(s->Values, values401, 401 * sizeof(float));
    item->Result->PeakValue = peakValue;
    CopyToField(item->Name, name);
    return append(std::move(item));
}

TSPTankItem* TSPTankQMgr::Add(std::unique_ptr<TSPTankItem> item) {
    if (!item) return nullptr;
    return append(std::move(item));
}

std::unique_ptr<TSPTankItem> TSPTankQMgr::Take(QStringView name) {
    const auto it = std::find_if(
        Items.begin(), Items.end(),
        [&](const std::unique_ptr<TSPTankItem>& item) { return sameName(item.get(), name); });
    if (it == Items.end()) return nullptr;
    std::unique_ptr<TSPTankItem> taken = std::move(*it);
    Items.erase(it);
    return taken;
}

TSPTankItems TSPTankQMgr::TakeAll(const QSet<QString>& names) {
    TSPTankItems taken, kept;
    kept.reserve(Items.size());
    for (std::unique_ptr<TSPTankItem>& item : Items)
        (names.contains(FieldText(item->Name)) ? taken : kept).push_back(std::move(item));
    kept.shrink_to_fit();
    Items.swap(kept);
    return taken;
}

std::vector<TSPTankItem*> TSPTankQMgr::View() const {
    std::vector<TSPTankItem*> items;
    items.reserve(Items.size());
    for (const std::unique_ptr<TSPTankItem>& item : Items) items.push_back(item.get());
    return items;
}

TSPTankItem* TSPTankQMgr::FindByName(QStringView name) const {
    for (const std::unique_ptr<TSPTankItem>& item : Items)
        if (sameName(item.get(), name)) return item.get();
    return nullptr;
}

void TSPTankQMgr::SetChecked(QStringView name, bool checked) {
    if (TSPTankItem* item = FindByName(name)) {
        if (checked)
            item->State |= 1;
        else
            item->State &= ~1;
    }
}

TSPTankItem* TSPTankQMgr::SetStateBits(QStringView name, std::int32_t bits) {
    TSPTankItem* item = FindByName(name);
    if (item) item->State |= bits;
    return item;
}

TSPTankItem* TSPTankQMgr::ClearStateBits(QStringView name, std::int32_t bits) {
    TSPTankItem* item = FindByName(name);
    if (item) item->State &= ~bits;
    return item;
}

void TSPTankQMgr::SetColor(QStringView name, std::int32_t color) {
    if (TSPTankItem* item = FindByName(name)) item->Color = color;
}

float TSPTankQMgr::MaxPeakValue(bool photon) const {
    float all = 0.0f;
    float checked = 0.0f;
    for (const std::unique_ptr<TSPTankItem>& item : Items) {
        const TMeasureResult* r = item->Result;
        if (!r) continue;
        const float v =
            photon ? photonFluxAt(r->Spectrum->Scale, truncToInt(r->PeakWl)) : r->PeakValue;
        if (v > all) all = v;
        if (item->State != 0 && v > checked) checked = v;
    }
    return checked > 0.0f ? checked : all;
}

float TSPTankQMgr::SpectrumValueAt(QStringView name, int w, bool photon, bool peak) const {
    const TSPTankItem* item = FindByName(name);
    return item ? SpectrumValueOf(*item, w, photon, peak) : 0.0f;
}

float TSPTankQMgr::SpectrumValueOf(const TSPTankItem& item, int w, bool photon, bool peak) {
    if (!item.Result) return 0.0f;
    const TMeasureResult* r = item.Result;
    const TSpectrum* s = r->Spectrum;
    float a = 1.0f;
    if (peak) a = photon ? photonFluxAt(s->Scale, truncToInt(r->PeakWl)) : r->PeakValue;
    const float wf = static_cast<float>(w);
    if (!(wf >= s->StartNm && wf <= s->EndNm)) return 0.0f;
    const int i = w - truncToInt(s->StartNm);
    if (i < 0 || i >= SpcValidCount(s)) return 0.0f;
    if (photon) {
        if (a == 0.0f) return 0.0f;  // no peak to relate to
        return photonFluxAt(s->Values[i] * s->Scale, w) / a;
    }
    return s->Values[i] * a;
}

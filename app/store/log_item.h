// The data-logging page's item: one logged sample with its identity texts
// and a compact copy of its result record. A full result carries the raw,
// count and net point tables, the raw pixels and the rendering work buffers
// (about 130 KB); a logging run keeps tens of thousands of samples, so an
// item keeps only what the log's pages, files and reports read: every
// quantity, the ID text, the integration time and the measured spectrum.
#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "app/store/model_traits.h"
#include "colour/records.h"

// Storage of log items and their spectra. A log file's reading threads make
// tens of thousands of both at once: a heap block each would grow the heap a
// page at a time under every thread. While a TLogStoreBlocks lives on a
// thread, the thread cuts them from blocks of its own of 2 MB instead; a
// block goes back to the heap when the last thing cut from it is freed (from
// any thread). Elsewhere (a log run adding one sample at a time) each is a
// heap block of its own. Pieces are aligned to 8 bytes.
void* LogStoreAllocate(std::size_t bytes);  // throws std::bad_alloc
void LogStoreFree(void* piece, std::size_t bytes) noexcept;
class TLogStoreBlocks {
public:
    TLogStoreBlocks();
    ~TLogStoreBlocks();  // the thread's last block is left to its pieces
    TLogStoreBlocks(const TLogStoreBlocks&) = delete;
    TLogStoreBlocks& operator=(const TLogStoreBlocks&) = delete;
};

// An allocator of the log storage (for the spectra's shared values).
template <class T>
struct TLogStoreAllocator {
    using value_type = T;
    static_assert(alignof(T) <= 8, "log storage pieces are aligned to 8 bytes");
    TLogStoreAllocator() = default;
    template <class U>
    TLogStoreAllocator(const TLogStoreAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(LogStoreAllocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { LogStoreFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const TLogStoreAllocator<U>&) const noexcept {
        return true;
    }
};

// The measured spectrum at the instrument's points only: the values the
// result record holds (normalised to the peak, float as there), none of the
// record's unused capacity. The ends, scale and grid are kept as they were.
// The values are shared, never written once made: a copy of the item and
// the log's data set record read the same values.
struct TLogSpectrum {
    std::int32_t Count = 0;  // values held
    float StartNm = 0;
    float EndNm = 0;
    float Scale = 0;
    float Span = 0;
    float Step = 0;
    std::shared_ptr<const float[]> Values;  // Count values (null for none)

    // Takes the valid values and the fields of a record's spectrum; false
    // (and no values) when memory is short.
    bool Assign(const TSpectrum& s);
    // The record's spectrum again (values past Count zero).
    void CopyTo(TSpectrum& s) const;
};

// The values a log spectrum holds (as SpcValidCount of the record's).
inline int SpcValidCount(const TLogSpectrum* s) { return s->Values ? s->Count : 0; }

// The compact record: the quantities of a TMeasureResult (the same struct,
// so code reading a quantity serves both records), its ID text and the
// measured spectrum.
struct TLogResult : TQuantities {
    char IdText[36];
    TLogSpectrum Spectrum;  // the measured spectrum, normalised to its peak
};

// The compact copy of a full record (a record without a spectrum gives an
// empty one); false when memory is short for the spectrum.
bool CompactLogResult(TLogResult& out, const TMeasureResult& full);

// Characters of an item's time text, its terminator included: the
// 19-character "yyyy/mm/dd_hh:nn:ss" of a capture, or what a file held, cut.
// The same for the items of every list.
inline constexpr int kTimeTextSize = 20;

// Characters kept of an item's name and memo.
inline constexpr int kLogTextChars = 255;

// One logged sample. The short texts are NUL-terminated 16-bit texts cut to
// their field like those of TSPTankItem; the name and the memo, mostly
// short or empty, are texts of at most kLogTextChars characters.
// The members are in an order that leaves no gaps: a log keeps tens of
// thousands of items.
struct TLogTankItem {
    QString Name;  // "%04d" of the list's counter, or the file's Name cell
    QString Memo;
    std::int32_t Color = 0;     // Windows colour value, red in the low byte
    std::int32_t Live = 0;      // 1: captured by the log page, 0: read from a file
    std::uint8_t State = 0;     // 1: made from a capture
    std::uint8_t UnitFlag = 0;  // 1: luminance measurement (Lv), 0: illuminance (LUX)
    char16_t Model[16] = {};
    char16_t SN[9] = {};
    char16_t Time[kTimeTextSize] = {};  // "yyyy/mm/dd_hh:nn:ss"
    TLogResult Result = {};

    // Items live in the log storage.
    static void* operator new(std::size_t bytes) { return LogStoreAllocate(bytes); }
    static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept;
    static void operator delete(void* p, std::size_t bytes) noexcept { LogStoreFree(p, bytes); }
    static void operator delete(void* p, std::size_t bytes, const std::nothrow_t&) noexcept {
        LogStoreFree(p, bytes);
    }
};

// text cut to an item's name or memo.
inline QString LogItemText(QStringView text) { return text.left(kLogTextChars).toString(); }

// Writes kNotAvailable into the quantities that the item's model does not
// provide, when the byte behind option is 1; otherwise nothing.
void MaskMissingQuantities(TLogTankItem* item, const std::uint8_t* option);

// The table of quantities each model lacks, for either record type.
template <class R>
void MaskQuantitiesOfModel(R& r, QStringView model) {
    const float na = kNotAvailable;
    auto pfdBands = [&] { r.Ppfd = r.PfdUv = r.PfdB = r.PfdG = r.PfdR = r.PfdFr = na; };
    auto deltas = [&] { r.DeltaX = r.DeltaY = r.DeltaUp = r.DeltaVp = na; };
    auto xyz = [&] { r.Xyz[0] = r.Xyz[1] = r.Xyz[2] = na; };
    const std::uint32_t missing = ModelTraitsOf(model).Missing;
    if (missing & kMissDuv) r.Duv = na;
    if (missing & kMissDominantWl) r.DominantWl = na;
    if (missing & kMissPurity) r.Purity = na;
    if (missing & kMissR9ToR15)
        for (int i = 8; i < 15; ++i) r.CriR[i] = na;
    if (missing & kMissPfdBands) pfdBands();
    if (missing & kMissDeltas) deltas();
    if (missing & kMissFlicker) r.PctFlicker = na;
    if (missing & kMissGai) r.Gai = na;
    if (missing & kMissCqs) r.CqsQa = na;
    if (missing & kMissXyz) xyz();
    if (missing & kMissSpRatio) r.SpRatio = na;
    if (missing & kMissTlci) r.Tlci = na;
}

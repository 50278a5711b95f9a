// The measurement store of a page: named, coloured measurement items, each
// with its own result record, and the item types of the logging and binning
// lists.
#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/store/log_item.h"

struct TMeasureResult;

// One measurement of a page's list. Texts are NUL-terminated 16-bit texts;
// longer texts are cut to the field (the terminator included). The item owns
// its result record and frees it with itself. Once in a list the record is
// a stored one (SpcDropWorkBuffers): its quantities and measured spectrum,
// without the computation's work buffers and raw tables.
struct TSPTankItem {
    TSPTankItem() = default;
    ~TSPTankItem();
    TSPTankItem(const TSPTankItem&) = delete;
    TSPTankItem& operator=(const TSPTankItem&) = delete;

    std::int32_t State = 0;  // bit 0: checked (shown in the chart); other bits belong to the pages
    std::uint8_t UnitFlag = 0;  // 1: luminance measurement
    std::int32_t Color = 0;     // Windows colour value, red in the low byte
    std::int32_t Live = 0;      // 1: a capture; 0: loaded from a file or built from a spectrum
    char16_t Name[256] = {};
    char16_t Model[16] = {};
    char16_t SN[9] = {};
    char16_t Memo[256] = {};
    char16_t Time[kTimeTextSize] = {};  // "yyyy/mm/dd_hh:nn:ss" or "null"
    char16_t ReportText[19] = {};       // read by the view page's report; the store does not set it
    TMeasureResult* Result = nullptr;   // owned (SpcNewResult)
};

// One measurement of the binning page's list. Texts are NUL-terminated 16-bit
// texts, cut to the field like those of TSPTankItem. The entry owns its
// result record and frees it with itself.
struct TBinTankItem {
    TBinTankItem() = default;
    ~TBinTankItem();
    TBinTankItem(const TBinTankItem&) = delete;
    TBinTankItem& operator=(const TBinTankItem&) = delete;

    std::uint8_t Valid = 0;   // 1 for every entry the list creates
    std::int32_t Origin = 0;  // 1: a live capture; 0: read from a file
    char16_t Name[256] = {};  // "%04d" for a capture, the file's path for a file
    char16_t Model[16] = {};
    char16_t SN[9] = {};
    char16_t Memo[256] = {};
    char16_t Time[kTimeTextSize] = {};  // "yyyy/mm/dd_hh:nn:ss" or "null"
    std::uint8_t UnitFlag = 0;          // 1: luminance measurement (its capture's or file's)
    std::int32_t Color = 0;            // colour of its point on the diagrams (Windows colour value)
    TMeasureResult* Result = nullptr;  // owned (SpcNewResult)
};

// A zeroed item with its own zeroed result record; null when memory is short.
std::unique_ptr<TSPTankItem> NewTankItem();
// The items a table reader makes, in the order of its rows.
using TSPTankItems = std::vector<std::unique_ptr<TSPTankItem>>;

// Copies text into a fixed 16-bit field of `capacity` characters, cutting it
// to capacity - 1 characters and terminating it.
void CopyToField(char16_t* field, int capacity, QStringView text);
template <int N>
void CopyToField(char16_t (&field)[N], QStringView text) {
    CopyToField(field, N, text);
}
// The text of a fixed field (up to its terminator or its end).
template <int N>
QString FieldText(const char16_t (&field)[N]) {
    int n = 0;
    while (n < N && field[n] != 0) ++n;
    return QString(reinterpret_cast<const QChar*>(field), n);
}
// A memo of blanks only is no memo: a record read from a file holds one
// blank (the empty text's stand-in) where it has none.
inline bool IsBlankMemo(QStringView memo) { return memo.trimmed().isEmpty(); }
// A text a reader took from a file cell into its field: cut to the field,
// then without the blanks the cut left at its end (a NUL reads as a blank),
// so that the field holds the text it is written and read back as. One
// blank alone (the empty text's stand-in) stays.
template <int N>
void CopyCellToField(char16_t (&field)[N], QStringView text) {
    CopyToField(field, text);
    const QString kept = FieldText(field);
    if (kept == QStringLiteral(" ")) return;
    qsizetype end = kept.size();
    while (end > 0 && kept[end - 1] == u' ') --end;
    CopyToField(field, QStringView(kept).first(end));
}

// Readers of saved measurement files. The file-format layer implements
// them and the program installs them (SetMeasurementFileReaders); until then
// the stores accept no file.
class TMeasurementFileReaders {
public:
    virtual ~TMeasurementFileReaders() = default;
    // One saved measurement into the item and its record; false when the file
    // is not a measurement file or cannot be read (texts may be partly written).
    virtual bool ReadMeasurementFile(const QString& path, TSPTankItem* item, int option) = 0;
    // Lines of wavelength, tab, value; unit 0 microwatt, 1 milliwatt, 2 watt.
    virtual bool ReadSpectrumTextFile(const QString& path, TMeasureResult* result, int option,
                                      int unit) = 0;
    // Tables of many measurements: each new item (NewTankItem) is appended to
    // items; false when the file is not such a table.
    virtual bool ReadMultiRecordFile(const QString& path, TSPTankItems& items) = 0;
    virtual bool ReadCompareFile(const QString& path, TSPTankItems& items) = 0;
};
// The installed readers, else readers that accept no file.
TMeasurementFileReaders& DefaultMeasurementFileReaders();
// Installs readers (not owned; they must outlive every store); null restores
// the built-in ones. Called on the window thread before any store is used.
void SetMeasurementFileReaders(TMeasurementFileReaders* readers);

// Palette entry n mod 16 (negative n counts as its magnitude).
std::int32_t PaletteColor(std::int32_t n);

// The time text of a capture: "yyyy/mm/dd_hh:nn:ss" (24-hour clock).
QString CaptureTimeText(const QDateTime& time);

// Writes kNotAvailable into the fields that the model (compared exactly)
// does not provide, when the byte behind option is 1; otherwise nothing.
void MaskModelQuantities(TMeasureResult& result, QStringView model, const std::uint8_t* option);
// MaskModelQuantities on the item's result with its model text.
void MaskMissingQuantities(TSPTankItem* item, const std::uint8_t* option);

// The in-memory list of a page's measurements.
class TSPTankQMgr {
public:
    TSPTankQMgr();
    ~TSPTankQMgr();
    TSPTankQMgr(const TSPTankQMgr&) = delete;
    TSPTankQMgr& operator=(const TSPTankQMgr&) = delete;

    std::int32_t NameCounter = 0;              // number of the next name; only grows
    std::int32_t ColorCounter = 0;             // number of the next palette colour; only grows
    TSPTankItems Items;                        // in order of arrival
    TSPTankItem* DeviceItems[16] = {};         // the pages' own; the store never touches it
    const std::uint8_t* MaskOption = nullptr;  // the shared MaskMissingOption, set by the page

    // Readers used by the file imports (not owned; the defaults when null).
    TMeasurementFileReaders* Readers = nullptr;
    // Clock of the capture time texts (tests replace it).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // New item from a capture; null when result is null or memory is short.
    TSPTankItem* AddMeasurement(const TMeasureResult* result, QStringView model,
                                QStringView serial);
    // Refills an existing item from a capture.
    void FillFromResult(TSPTankItem* item, const TMeasureResult* result);
    // New item from a saved measurement file or a plain spectrum text; null
    // when neither reader accepts the file.
    TSPTankItem* AddFromFile(const QString& path, int spectrumUnit);
    // The two halves of AddFromFile: the file read into a new item (touches
    // nothing of the list: any thread may read while the window thread
    // serves its events), and the item read taken into the list (its name,
    // colour and place; the list keeps a compact copy of it, without the
    // reader's work buffers: what a captured item keeps). Null when neither
    // reader accepts the file or memory is short.
    std::unique_ptr<TSPTankItem> ReadFileItem(const QString& path, int spectrumUnit) const;
    TSPTankItem* AddReadItem(std::unique_ptr<TSPTankItem> item, const QString& path);
    // Items from a table of many measurements (or a compare table), appended
    // to the store and to newItems; false when the reader rejects the file.
    bool AddFromMultiFile(const QString& path, std::vector<TSPTankItem*>& newItems);
    bool AddFromCompareFile(const QString& path, std::vector<TSPTankItem*>& newItems);
    // New item from a two-line spectrum text of another maker's instrument.
    TSPTankItem* AddFromCs2000File(const QString& path, int spectrumUnit);
    // New item from 401 spectral values (one per nm) of the transmission page.
    TSPTankItem* AddSpectrum(const float* values401, std::int32_t color, int lastNm, int firstNm,
                             float peakValue, QStringView name);
    // Appends the item and returns it (the list keeps it); null for null.
    TSPTankItem* Add(std::unique_ptr<TSPTankItem> item);
    // Takes the first item of that name out of the list and hands it to the
    // caller; null when no item has the name.
    std::unique_ptr<TSPTankItem> Take(QStringView name);
    // Takes every item of these names out of the list in one pass, in
    // order, and hands them to the caller.
    TSPTankItems TakeAll(const QSet<QString>& names);
    // Take, the item freed: 1 when one was taken out, else 0.
    int RemoveByName(QStringView name) { return Take(name) ? 1 : 0; }
    // The items in order, for the writers and the views (the list keeps
    // them).
    std::vector<TSPTankItem*> View() const;
    TSPTankItem* FindByName(QStringView name) const;
    void SetChecked(QStringView name, bool checked);
    TSPTankItem* SetStateBits(QStringView name, std::int32_t bits);
    TSPTankItem* ClearStateBits(QStringView name, std::int32_t bits);
    void SetColor(QStringView name, std::int32_t color);
    float MaxPeakValue(bool photon) const;
    float SpectrumValueAt(QStringView name, int wavelengthNm, bool photon, bool peak) const;
    // The same of an item found already.
    static float SpectrumValueOf(const TSPTankItem& item, int wavelengthNm, bool photon, bool peak);

private:
    TMeasurementFileReaders& readers() const;
    void nameFromFile(TSPTankItem* item, const QString& path);
    TSPTankItem* append(std::unique_ptr<TSPTankItem> item);
};

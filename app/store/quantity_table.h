// The table of quantities: one row per quantity name the program reads, with
// what each place that shows, stores or logs the quantity needs of it. The
// data list, the value texts, the log data set and chart, the column set-up
// and the file column spellings all read this table; a place that spells or
// formats a quantity its own way has its own field in the row, so every
// file, page and report keeps its texts.
//
// A few names are second spellings of a quantity (" X" beside "X", "Lv"
// beside "LUX", "lambdaD" beside "LambdaD", "SP-ratio" beside "S/P"): the
// pages and settings use both, so each has a row of its own that reads the
// same record field.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>

#include "colour/records.h"

// How a value text is written (colour/number_text.h).
enum class TQuantityFormat : std::uint8_t {
    Fixed0,
    Fixed1,
    Fixed2,
    Fixed3,
    Fixed4,
    Auto,   // FormatFloatAuto
    ITime,  // whole number and its unit, "us" or "ms" by the record's flag
};

// The name lookups that know a row (app/store/quantity_text.h).
constexpr std::uint8_t kQuantityText = 1;     // QuantityValueText
constexpr std::uint8_t kQuantityBinText = 2;  // BinItemQuantityText
constexpr std::uint8_t kQuantityValue = 4;    // QuantityValue, LogItemQuantityValue
constexpr std::uint8_t kQuantityAll = kQuantityText | kQuantityBinText | kQuantityValue;
constexpr std::uint8_t kQuantityFileRead = 8;  // the table and log readers take the column
constexpr std::uint8_t kQuantityFilePercent =
    16;  // the files hold it in percent, the record a fraction

// The record field a quantity is stored in, for the readers.
using TQuantityStore = std::variant<float*, std::int32_t*, std::uint32_t*>;

// The quantity's column of the measurement data list (TOmlexCDS); Id 0: none.
struct TDataListColumn {
    std::uint32_t Id = 0;
    std::uint32_t Size = 0;  // characters of the text field
    const char* Label = nullptr;
    std::uint32_t Width = 0;  // display width in characters
    const char* DefaultText = nullptr;
    bool Required = false;
};

// The quantity's number field of the log data set (TLogCDS); Order 0: none.
struct TLogDataField {
    const char* Name = nullptr;
    int Order = 0;         // place among the number fields, from 1
    bool Integer = false;  // an integer field (else a float field)
    bool Whole = false;    // the value is cut to a whole number
};

// How the log chart draws the quantity (log/log_chart.h).
enum class TLogSeriesKind : std::uint8_t {
    Plain,       // live: the data set field; history: the item's quantity
    Fraction,    // a percentage quantity: both read the stored fraction
    NewestItem,  // no data set field: live points from the newest item
};
struct TLogSeries {
    const char* Key = nullptr;  // the series key; null: the name as passed
    TLogSeriesKind Kind = TLogSeriesKind::Plain;
};

// The source list of the column set-up that offers the quantity.
enum class TSetupList : std::uint8_t { None, Basic, Pfd, Hcl };
struct TSetupEntry {
    TSetupList List = TSetupList::None;
    int Order = 0;  // place in that list, from 1
};

// How the measurement file writes the quantity's line (files/measurement_file.cpp).
enum class TFileLine : std::uint8_t {
    None,     // no line
    General,  // the shortest text that reads back the same
    Fixed6,   // six decimals
    Integer,  // a whole number
    Exact,    // six decimals of a value the reader takes back: it must be finite
};

struct TQuantityRow {
    const char* Name;                   // the name pages, settings and lookups use
    double (*Get)(const TQuantities&);  // the record field
    TQuantityStore (*Field)(TQuantities&);
    TQuantityFormat Format;
    bool Times100;  // a stored fraction: texts and values in percent
    std::uint8_t Lookups;
    bool PfdBand;                     // three decimals in the binning page's texts
    bool ValuePlain;                  // QuantityValue gives the stored fraction
    const char* Unit;                 // joined to the value text ("K"); null: none
    const char* ReportUnit;           // with its leading blank (" K"); null: none
    const char* ReportUnitLuminance;  // the same for a luminance measurement
    TDataListColumn Column;
    TLogDataField Log;
    TLogSeries Series;
    TSetupEntry Setup;
    // The header the measurement and log files write; null: the name.
    const char* FileHeader;
    // Other spellings of the name in file headers and stored settings.
    std::array<const char*, 3> FileColumns;
    // The measurement file's line and its key; a null key: the file header.
    TFileLine FileLine = TFileLine::None;
    const char* FileLineKey = nullptr;
};

#define LUMORA_Q(expr)                                     \
    [](const TQuantities& r) -> double { return (expr); }, \
        [](TQuantities& r) -> TQuantityStore { return &(expr); }
#define Q LUMORA_Q

// In the order of the data list's columns; a second spelling follows its
// quantity. Each row: name, field, format, times 100, lookups, PFD band, value plain,
// unit, report unit (illuminance, luminance), then the data list column,
// the log data set field, the log series, the column set-up entry, the
// file header, the other spellings, and for a quantity the measurement file
// writes, its line's form and key.
// clang-format off
inline constexpr TQuantityRow kQuantityTable[] = {
    {"I-Time", Q(r.IntegrationTime), TQuantityFormat::ITime, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8001, 12, "I-Time", 12, "0", false}, {"I-Time", 1, true, false}, {"ITIME", TLogSeriesKind::Plain}, {TSetupList::Basic, 1}, nullptr, {"I-Time(us)", "I-Time(ms)"}, TFileLine::Integer},
    {"LUX", Q(r.Lux), TQuantityFormat::Auto, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, " lx", " lx",
     {0x8007, 8, "LUX", 8, "0", true}, {"LUX", 11, false, false}, {}, {TSetupList::Basic, 2}, "Lv(nits)", {"LUX(lx)"}, TFileLine::General},
    {"Lv", Q(r.Lux), TQuantityFormat::Auto, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, " nits", " nits",
     {}, {}, {}, {}, nullptr, {"Lv(nits)"}},
    // A CCT of 0 is none (the light lies beyond the isotemperature lines or
    // too far from the Planckian locus): every place shows it as no value.
    {"CCT", [](const TQuantities& r) -> double { return r.Cct == 0 ? kNotAvailable : r.Cct; },
     [](TQuantities& r) -> TQuantityStore { return &r.Cct; }, TQuantityFormat::Fixed0, false, kQuantityAll | kQuantityFileRead, false, false, "K", " K", " K",
     {0x8006, 8, "CCT", 8, "0", true}, {"CCT", 10, false, false}, {}, {TSetupList::Basic, 3}, "CCT(K)", {"CCT(K)"}, TFileLine::Integer},
    {"Duv", Q(r.Duv), TQuantityFormat::Fixed4, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8009, 8, "Duv", 8, "0", true}, {"Duv", 13, false, false}, {}, {TSetupList::Basic, 4}, nullptr, {}, TFileLine::Fixed6},
    {" X", Q(r.Xyz[0]), TQuantityFormat::Fixed2, false, kQuantityText | kQuantityBinText, false, false, nullptr, nullptr, nullptr,
     {0x802C, 8, "X", 8, "0.00000", true}, {}, {}, {TSetupList::Basic, 5}, nullptr, {}},
    {" Y", Q(r.Xyz[1]), TQuantityFormat::Fixed2, false, kQuantityText | kQuantityBinText, false, false, nullptr, nullptr, nullptr,
     {0x802D, 8, "Y", 8, "0.00000", true}, {}, {}, {TSetupList::Basic, 6}, nullptr, {}},
    {" Z", Q(r.Xyz[2]), TQuantityFormat::Fixed2, false, kQuantityText | kQuantityBinText, false, false, nullptr, nullptr, nullptr,
     {0x802E, 8, "Z", 8, "0.00000", true}, {}, {}, {}, nullptr, {}},
    {"X", Q(r.Xyz[0]), TQuantityFormat::Fixed2, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {}, {"XX", 52, false, false}, {"XX", TLogSeriesKind::Plain}, {}, nullptr, {}, TFileLine::Fixed6},
    {"Y", Q(r.Xyz[1]), TQuantityFormat::Fixed2, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {}, {"YY", 53, false, false}, {"YY", TLogSeriesKind::Plain}, {}, nullptr, {}, TFileLine::Fixed6},
    {"Z", Q(r.Xyz[2]), TQuantityFormat::Fixed2, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {}, {"Z", 54, false, false}, {}, {TSetupList::Basic, 7}, nullptr, {}, TFileLine::Fixed6},
    {"x", Q(r.Yxy[1]), TQuantityFormat::Fixed4, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8002, 8, "x", 8, "0.00000", true}, {"x", 2, false, false}, {}, {TSetupList::Basic, 8}, nullptr, {}, TFileLine::Fixed6},
    {"y", Q(r.Yxy[2]), TQuantityFormat::Fixed4, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8003, 8, "y", 8, "0.00000", true}, {"y", 3, false, false}, {}, {TSetupList::Basic, 9}, nullptr, {}, TFileLine::Fixed6},
    {"u'", Q(r.Yupvp[1]), TQuantityFormat::Fixed4, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8004, 8, "u'", 8, "0.00000", true}, {"u'", 4, false, false}, {"u", TLogSeriesKind::Plain}, {TSetupList::Basic, 10}, nullptr, {}, TFileLine::Fixed6},
    {"v'", Q(r.Yupvp[2]), TQuantityFormat::Fixed4, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8005, 8, "v'", 8, "0.00000", true}, {"v'", 5, false, false}, {"v", TLogSeriesKind::Plain}, {TSetupList::Basic, 11}, nullptr, {}, TFileLine::Fixed6},
    {"x10", Q(r.Yxy10[1]), TQuantityFormat::Fixed4, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8035, 8, "x10", 8, "0.00000", true}, {"x10", 6, false, false}, {}, {TSetupList::Basic, 12}, nullptr, {}, TFileLine::Fixed6},
    {"y10", Q(r.Yxy10[2]), TQuantityFormat::Fixed4, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8036, 8, "y10", 8, "0.00000", true}, {"y10", 7, false, false}, {}, {TSetupList::Basic, 13}, nullptr, {}, TFileLine::Fixed6},
    {"u'10", Q(r.Yupvp10[1]), TQuantityFormat::Fixed4, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8037, 8, "u'10", 8, "0.00000", true}, {"u'10", 8, false, false}, {"u10", TLogSeriesKind::Plain}, {TSetupList::Basic, 14}, nullptr, {}, TFileLine::Fixed6},
    {"v'10", Q(r.Yupvp10[2]), TQuantityFormat::Fixed4, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8038, 8, "v'10", 8, "0.00000", true}, {"v'10", 9, false, false}, {"v10", TLogSeriesKind::Plain}, {TSetupList::Basic, 15}, nullptr, {}, TFileLine::Fixed6},
    {"deltax", Q(r.DeltaX), TQuantityFormat::Fixed4, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x800A, 8, "deltax", 8, "0.00000", true}, {"deltax", 14, false, false}, {}, {TSetupList::Basic, 17}, nullptr, {"dx"}, TFileLine::Fixed6},
    {"deltay", Q(r.DeltaY), TQuantityFormat::Fixed4, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x800B, 8, "deltay", 8, "0.00000", true}, {"deltay", 15, false, false}, {}, {TSetupList::Basic, 18}, nullptr, {"dy"}, TFileLine::Fixed6},
    {"deltau'", Q(r.DeltaUp), TQuantityFormat::Fixed4, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x800C, 8, "deltau'", 8, "0.00000", true}, {"deltau'", 16, false, false}, {"deltau", TLogSeriesKind::Plain}, {TSetupList::Basic, 19}, nullptr, {"du", "deltau"}, TFileLine::Fixed6},
    {"deltav'", Q(r.DeltaVp), TQuantityFormat::Fixed4, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x800D, 8, "deltav'", 8, "0.00000", true}, {"deltav'", 17, false, false}, {"deltav", TLogSeriesKind::Plain}, {TSetupList::Basic, 20}, nullptr, {"dv", "deltav"}, TFileLine::Fixed6},
    {"LambdaD", Q(r.DominantWl), TQuantityFormat::Fixed0, false, kQuantityAll | kQuantityFileRead, false, false, "nm", " nm", " nm",
     {0x8008, 8, "LambdaD", 8, "0", true}, {"LambdaD", 12, false, true}, {}, {TSetupList::Basic, 16}, "LambdaD(nm)", {"LambdaD(nm)"}, TFileLine::General},
    {"lambdaD", Q(r.DominantWl), TQuantityFormat::Fixed0, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {}, {}, {}, {}, nullptr, {}},
    {"Purity", Q(r.Purity), TQuantityFormat::Fixed2, true, kQuantityAll | kQuantityFileRead, false, false, "%", " %", " %",
     {0x800E, 8, "Purity", 8, "0", false}, {"Purity", 18, false, false}, {"Purity", TLogSeriesKind::Fraction}, {TSetupList::Basic, 21}, "Purity(%)", {"Purity(%)"}, TFileLine::Fixed6},
    {"fc", Q(r.FootCandles), TQuantityFormat::Auto, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x800F, 8, "fc", 8, "0", true}, {"fc", 20, false, false}, {}, {TSetupList::Basic, 23}, nullptr, {}, TFileLine::Fixed6},
    {"Lux-Photopic", Q(r.LuxPhotopic), TQuantityFormat::Auto, false, kQuantityText | kQuantityBinText, false, false, nullptr, nullptr, nullptr,
     {0x8029, 8, "Lux-Photopic", 8, "0.00000", true}, {}, {}, {}, nullptr, {}},
    {"Lux-Scotopic", Q(r.LuxScotopic), TQuantityFormat::Auto, false, kQuantityText | kQuantityBinText, false, false, nullptr, nullptr, nullptr,
     {0x802A, 8, "Lux-Scotopic", 8, "0.00000", true}, {}, {}, {}, nullptr, {}},
    // "S/P" has the report unit of "LUX": the reports decide whether they show it.
    {"S/P", Q(r.SpRatio), TQuantityFormat::Fixed2, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, " lx", " lx",
     {0x802B, 8, "S/P", 8, "0.00000", true}, {"S/P", 19, false, false}, {"SPratio", TLogSeriesKind::Plain}, {TSetupList::Basic, 22}, nullptr, {"SP-ratio"}, TFileLine::Fixed6},
    {"SP-ratio", Q(r.SpRatio), TQuantityFormat::Fixed2, false, kQuantityText, false, false, nullptr, nullptr, nullptr,
     {}, {}, {}, {}, nullptr, {}},
    {"CRI", Q(r.CriRa), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8010, 8, "CRI", 8, "0", true}, {"CRI", 21, false, false}, {}, {TSetupList::Basic, 24}, nullptr, {}, TFileLine::Fixed6},
    {"Rf", Q(r.Rf), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8033, 8, "Rf", 8, "0", true}, {"Rf", 22, false, false}, {}, {TSetupList::Basic, 25}, nullptr, {}, TFileLine::Fixed6},
    {"Rg", Q(r.Rg), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8034, 8, "Rg", 8, "0", true}, {"Rg", 23, false, false}, {}, {TSetupList::Basic, 26}, nullptr, {}, TFileLine::Fixed6},
    {"GAI", Q(r.Gai), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8031, 8, "GAI", 8, "0.00000", true}, {"GAI", 57, false, false}, {}, {TSetupList::Basic, 28}, nullptr, {}, TFileLine::Fixed6},
    {"CQS", Q(r.CqsQa), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8030, 8, "CQS", 8, "0.00000", true}, {"CQS", 56, false, false}, {}, {TSetupList::Basic, 29}, nullptr, {}, TFileLine::Fixed6},
    {"TLCI", Q(r.Tlci), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x802F, 8, "TLCI", 8, "0.00000", true}, {"TLCI", 55, false, false}, {}, {TSetupList::Basic, 27}, nullptr, {}, TFileLine::Fixed6},
    {"R1", Q(r.CriR[0]), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8011, 8, "R1", 8, "0", true}, {"R1", 25, false, false}, {}, {TSetupList::Basic, 30}, nullptr, {}, TFileLine::Fixed6},
    {"R2", Q(r.CriR[1]), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8012, 8, "R2", 8, "0", true}, {"R2", 26, false, false}, {}, {TSetupList::Basic, 31}, nullptr, {}, TFileLine::Fixed6},
    {"R3", Q(r.CriR[2]), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8013, 8, "R3", 8, "0", true}, {"R3", 27, false, false}, {}, {TSetupList::Basic, 32}, nullptr, {}, TFileLine::Fixed6},
    {"R4", Q(r.CriR[3]), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8014, 8, "R4", 8, "0", true}, {"R4", 28, false, false}, {}, {TSetupList::Basic, 33}, nullptr, {}, TFileLine::Fixed6},
    {"R5", Q(r.CriR[4]), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8015, 8, "R5", 8, "0", true}, {"R5", 29, false, false}, {}, {TSetupList::Basic, 34}, nullptr, {}, TFileLine::Fixed6},
    {"R6", Q(r.CriR[5]), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8016, 8, "R6", 8, "0", true}, {"R6", 30, false, false}, {}, {TSetupList::Basic, 35}, nullptr, {}, TFileLine::Fixed6},
    {"R7", Q(r.CriR[6]), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8017, 8, "R7", 8, "0", true}, {"R7", 31, false, false}, {}, {TSetupList::Basic, 36}, nullptr, {}, TFileLine::Fixed6},
    {"R8", Q(r.CriR[7]), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8018, 8, "R8", 8, "0", true}, {"R8", 32, false, false}, {}, {TSetupList::Basic, 37}, nullptr, {}, TFileLine::Fixed6},
    {"R9", Q(r.CriR[8]), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x8019, 8, "R9", 8, "0", true}, {"R9", 33, false, false}, {}, {TSetupList::Basic, 38}, nullptr, {}, TFileLine::Fixed6},
    {"R10", Q(r.CriR[9]), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x801A, 8, "R10", 8, "0", true}, {"R10", 34, false, false}, {}, {TSetupList::Basic, 39}, nullptr, {}, TFileLine::Fixed6},
    {"R11", Q(r.CriR[10]), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x801B, 8, "R11", 8, "0", true}, {"R11", 35, false, false}, {}, {TSetupList::Basic, 40}, nullptr, {}, TFileLine::Fixed6},
    {"R12", Q(r.CriR[11]), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x801C, 8, "R12", 8, "0", true}, {"R12", 36, false, false}, {}, {TSetupList::Basic, 41}, nullptr, {}, TFileLine::Fixed6},
    {"R13", Q(r.CriR[12]), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x801D, 8, "R13", 8, "0", true}, {"R13", 37, false, false}, {}, {TSetupList::Basic, 42}, nullptr, {}, TFileLine::Fixed6},
    {"R14", Q(r.CriR[13]), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x801E, 8, "R14", 8, "0", true}, {"R14", 38, false, false}, {}, {TSetupList::Basic, 43}, nullptr, {}, TFileLine::Fixed6},
    {"R15", Q(r.CriR[14]), TQuantityFormat::Fixed1, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {0x801F, 8, "R15", 8, "0", true}, {"R15", 39, false, false}, {}, {TSetupList::Basic, 44}, nullptr, {}, TFileLine::Fixed6},
    {"LambdaP", Q(r.PeakWl), TQuantityFormat::Fixed0, false, kQuantityAll | kQuantityFileRead, false, false, "nm", " nm", " nm",
     {0x8020, 8, "LambdaP", 8, "0.00000", true}, {"LambdaP", 40, false, false}, {}, {TSetupList::Basic, 45}, "LambdaP(nm)", {"lambdaP", "LambdaP(nm)"}, TFileLine::General},
    {"lambdaP", Q(r.PeakWl), TQuantityFormat::Fixed0, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {}, {}, {}, {}, nullptr, {}},
    {"LambdaPV", Q(r.PeakValue), TQuantityFormat::Auto, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, " mW/m^2", " mW/m^2",
     {0x8021, 8, "LambdaPV", 8, "0.00000", true}, {"LambdaPV", 41, false, false}, {}, {TSetupList::Basic, 46}, "LambdaPValue(mW/m^2)", {"LambdaPValue", "lambdaPV", "LambdaPValue(mW/m^2)"}, TFileLine::Exact},
    {"lambdaPV", Q(r.PeakValue), TQuantityFormat::Auto, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {}, {}, {}, {}, nullptr, {}},
    {"PPFD", Q(r.Ppfd), TQuantityFormat::Auto, false, kQuantityAll | kQuantityFileRead, true, false, nullptr, " umolm-2s-1", " umolm-2s-1",
     {0x8022, 8, "PPFD", 8, "0.00000", true}, {"PPFD", 42, false, false}, {}, {TSetupList::Pfd, 1}, nullptr, {"PPF", "PPFD(400~700nm)"}, TFileLine::Fixed6},
    {"PFD-UV", Q(r.PfdUv), TQuantityFormat::Auto, false, kQuantityAll | kQuantityFileRead, true, false, nullptr, " umolm-2s-1", " umolm-2s-1",
     {0x8023, 8, "PFD-UV", 8, "0.00000", true}, {"PFD-UV", 43, false, false}, {"PPFUV", TLogSeriesKind::Plain}, {TSetupList::Pfd, 5}, nullptr, {"PPF-UV", "PFD-UV(380~400nm)"}, TFileLine::Fixed6},
    {"PFD-B", Q(r.PfdB), TQuantityFormat::Auto, false, kQuantityAll | kQuantityFileRead, true, false, nullptr, " umolm-2s-1", " umolm-2s-1",
     {0x8024, 8, "PFD-B", 8, "0.00000", true}, {"PFD-B", 44, false, false}, {"PPFB", TLogSeriesKind::Plain}, {TSetupList::Pfd, 2}, nullptr, {"PPF-B", "PFD-B(400~500nm)"}, TFileLine::Fixed6},
    {"PFD-G", Q(r.PfdG), TQuantityFormat::Auto, false, kQuantityAll | kQuantityFileRead, true, false, nullptr, " umolm-2s-1", " umolm-2s-1",
     {0x8025, 8, "PFD-G", 8, "0.00000", true}, {"PFD-G", 45, false, false}, {"PPFG", TLogSeriesKind::Plain}, {TSetupList::Pfd, 3}, nullptr, {"PPF-G", "PFD-G(500~600nm)"}, TFileLine::Fixed6},
    {"PFD-R", Q(r.PfdR), TQuantityFormat::Auto, false, kQuantityAll | kQuantityFileRead, true, false, nullptr, " umolm-2s-1", " umolm-2s-1",
     {0x8026, 8, "PFD-R", 8, "0.00000", true}, {"PFD-R", 46, false, false}, {"PPFR", TLogSeriesKind::Plain}, {TSetupList::Pfd, 4}, nullptr, {"PPF-R", "PFD-R(600~700nm)"}, TFileLine::Fixed6},
    {"PFD-FR", Q(r.PfdFr), TQuantityFormat::Auto, false, kQuantityAll | kQuantityFileRead, true, false, nullptr, " umolm-2s-1", " umolm-2s-1",
     {0x8027, 8, "PFD-FR", 8, "0.00000", true}, {"PFD-FR", 47, false, false}, {"PPFNIR", TLogSeriesKind::Plain}, {TSetupList::Pfd, 6}, nullptr, {"PPF-NIR", "PFD-IR", "PFD-FR(700~780nm)"}, TFileLine::Fixed6},
    {"PFD", Q(r.Pfd), TQuantityFormat::Auto, false, kQuantityAll | kQuantityFileRead, true, false, nullptr, " umolm-2s-1", " umolm-2s-1",
     {0x8039, 8, "PFD", 8, "0.00000", true}, {"PFD", 48, false, false}, {}, {TSetupList::Pfd, 7}, nullptr, {"PFD(380~780nm)"}, TFileLine::Fixed6},
    {"PFD-B:G ratio", Q(r.PfdBgRatio), TQuantityFormat::Auto, false, kQuantityText | kQuantityValue, false, false, nullptr, nullptr, nullptr,
     {0x803D, 12, "PFD-B:G ratio", 12, "0.00000", true}, {"PFD-B:G ratio", 49, false, false}, {"BGratio", TLogSeriesKind::Plain}, {TSetupList::Pfd, 8}, nullptr, {}, TFileLine::Fixed6},
    {"PFD-R:FR ratio", Q(r.PfdRfrRatio), TQuantityFormat::Auto, false, kQuantityText | kQuantityValue, false, false, nullptr, nullptr, nullptr,
     {0x803E, 12, "PFD-R:FR ratio", 12, "0.00000", true}, {"PFD-R:FR ratio", 50, false, false}, {"RFRratio", TLogSeriesKind::Plain}, {TSetupList::Pfd, 9}, nullptr, {}, TFileLine::Fixed6},
    {"PFD-custom", Q(r.PfdCustom), TQuantityFormat::Auto, false, kQuantityText | kQuantityValue, false, false, nullptr, nullptr, nullptr,
     {0x804A, 12, "PFD-custom", 12, "0.00000", true}, {"PFD-custom", 51, false, false}, {"PFDcustom", TLogSeriesKind::Plain}, {TSetupList::Pfd, 10}, nullptr, {}, TFileLine::Fixed6},
    {"IRR", Q(r.Irradiance), TQuantityFormat::Auto, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, " W/m^2", " W/m^2",
     {0x803A, 12, "IRR", 12, "0.00000", true}, {"IRR", 24, false, false}, {}, {TSetupList::Basic, 47}, nullptr, {"IRR(W/m^2)"}, TFileLine::Fixed6, "IRR(W/m^2)"},
    {"BL%", Q(r.BluePercent), TQuantityFormat::Fixed2, true, kQuantityAll | kQuantityFileRead | kQuantityFilePercent, false, true, "%", nullptr, nullptr,
     {0x803F, 8, "BL%", 8, "0.00000", true}, {"BL%", 66, false, false}, {"BL", TLogSeriesKind::Fraction}, {TSetupList::Basic, 48}, nullptr, {}, TFileLine::Fixed6, "BL(%)"},
    {"Pct Flicker", Q(r.PctFlicker), TQuantityFormat::Fixed2, true, kQuantityAll | kQuantityFileRead, false, false, "%", " %", " %",
     {}, {}, {"PctFlicker", TLogSeriesKind::NewestItem}, {}, nullptr, {"Flicker", "PFlicker"}, TFileLine::Exact},
    {"MEL Irradiance", Q(r.MelIrradiance), TQuantityFormat::Fixed4, false, kQuantityAll, false, false, nullptr, nullptr, nullptr,
     {0x8042, 12, "MEL Irradiance", 12, "0.00000", true}, {"MEL Irradiance", 58, false, false}, {"MELIrradiance", TLogSeriesKind::Plain}, {TSetupList::Hcl, 1}, nullptr, {}},
    {"MEL Daylight Lux", Q(r.MelDaylightLux), TQuantityFormat::Fixed4, false, kQuantityAll, false, false, nullptr, nullptr, nullptr,
     {0x8043, 8, "MEL Daylight Lux", 8, "0.00000", true}, {"MEL Daylight Lux", 59, false, false}, {"MELDaylightLux", TLogSeriesKind::Plain}, {TSetupList::Hcl, 2}, nullptr, {}},
    {"Rhodopic Lux", Q(r.RhodopicLux), TQuantityFormat::Fixed4, false, kQuantityAll, false, false, nullptr, nullptr, nullptr,
     {0x8044, 12, "Rhodopic Lux", 12, "0.00000", true}, {"Rhodopic Lux", 60, false, false}, {"RhodopicLux", TLogSeriesKind::Plain}, {TSetupList::Hcl, 3}, nullptr, {}},
    {"Chloropic Lux", Q(r.ChloropicLux), TQuantityFormat::Fixed4, false, kQuantityAll, false, false, nullptr, nullptr, nullptr,
     {0x8045, 8, "Chloropic Lux", 8, "0.00000", true}, {"Chloropic Lux", 61, false, false}, {"ChloropicLux", TLogSeriesKind::Plain}, {TSetupList::Hcl, 4}, nullptr, {}},
    {"Erythropic Lux", Q(r.ErythropicLux), TQuantityFormat::Fixed4, false, kQuantityAll, false, false, nullptr, nullptr, nullptr,
     {0x8046, 12, "Erythropic Lux", 12, "0.00000", true}, {"Erythropic Lux", 62, false, false}, {"ErythropicLux", TLogSeriesKind::Plain}, {TSetupList::Hcl, 5}, nullptr, {}},
    {"Cyanopic Lux", Q(r.CyanopicLux), TQuantityFormat::Fixed4, false, kQuantityAll, false, false, nullptr, nullptr, nullptr,
     {0x8047, 8, "Cyanopic Lux", 8, "0.00000", true}, {"Cyanopic Lux", 63, false, false}, {"CyanopicLux", TLogSeriesKind::Plain}, {TSetupList::Hcl, 6}, nullptr, {}},
    {"Melanopic Lux", Q(r.MelanopicLux), TQuantityFormat::Fixed4, false, kQuantityAll, false, false, nullptr, nullptr, nullptr,
     {0x8048, 12, "Melanopic Lux", 12, "0.00000", true}, {"Melanopic Lux", 64, false, false}, {"MelanopicLux", TLogSeriesKind::Plain}, {TSetupList::Hcl, 7}, nullptr, {}},
    {"Melanopic Ratio", Q(r.MelanopicRatio), TQuantityFormat::Fixed4, false, kQuantityAll, false, false, nullptr, nullptr, nullptr,
     {0x8049, 8, "Melanopic Ratio", 8, "0.00000", true}, {"Melanopic Ratio", 65, false, false}, {"MelanopicRatio", TLogSeriesKind::Plain}, {TSetupList::Hcl, 8}, nullptr, {}},
    {"MEL", Q(r.MelanopicLux), TQuantityFormat::Auto, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, " lx", " nits",
     {}, {}, {}, {}, nullptr, {"MEL(lx)", "MEL(nits)"}},
    {"M/P", Q(r.MelanopicRatio), TQuantityFormat::Auto, false, kQuantityAll | kQuantityFileRead, false, false, nullptr, nullptr, nullptr,
     {}, {}, {"MPratio", TLogSeriesKind::NewestItem}, {}, nullptr, {}},
    {"BL Ratio", Q(r.BlueRatio), TQuantityFormat::Fixed2, true, kQuantityAll, false, false, "%", nullptr, nullptr,
     {0x804B, 8, "BL Ratio", 8, "0.00000", true}, {"BL Ratio", 67, false, false}, {"BLRATIO", TLogSeriesKind::Fraction}, {TSetupList::Basic, 49}, nullptr, {}, TFileLine::Fixed6, "Blue Light Ratio"},
};
// clang-format on

#undef Q
#undef LUMORA_Q

inline constexpr int kQuantityTableSize = static_cast<int>(std::size(kQuantityTable));

// The header the measurement and log files write for a quantity.
constexpr const char* FileHeaderOf(const TQuantityRow& row) {
    return row.FileHeader ? row.FileHeader : row.Name;
}

// The row of a name at compile time (a name outside the table does not
// compile where the call is a constant).
constexpr const TQuantityRow* QuantityRow(std::string_view name) {
    for (const TQuantityRow& row : kQuantityTable)
        if (name == row.Name) return &row;
    return nullptr;
}

// The row of a name (exact, case-sensitive); null for a name outside the table.
const TQuantityRow* FindQuantity(std::string_view name);

#include "app/store/quantity_text.h"

#include <QHash>
#include <QLocale>
#include <cmath>
#include <string>
#include <unordered_map>

#include "app/store/sp_tank_q.h"
#include "colour/records.h"

namespace {

// ---------------------------------------------------------------------------
// The name table.

enum class Fmt : std::uint8_t { F0, F1, F2, F3, F4, Auto, ITime };

constexpr std::uint8_t kText = 1;   // QuantityValueText
constexpr std::uint8_t kBin = 2;    // BinItemQuantityText
constexpr std::uint8_t kValue = 4;  // QuantityValue, LogItemQuantityValue
constexpr std::uint8_t kAll = kText | kBin | kValue;

using Getter = float (*)(const TMeasureResult&);
using LogGetter = float (*)(const TLogResult&);

struct Row {
    const char* name;
    Getter get;
    LogGetter getLog;  // the same field of a log item's compact record
    Fmt fmt;
    bool times100;  // value texts and values multiplied by 100
    std::uint8_t lists;
    bool pfdBand;     // three decimals in the binning page's texts
    bool valuePlain;  // QuantityValue skips the factor ("BL%")
};

#define FIELD(expr)                                                            \
    [](const TMeasureResult& r) -> float { return static_cast<float>(expr); }, \
        [](const TLogResult& r) -> float { return static_cast<float>(expr); }
#define CRI(i) \
    { "R" #i, FIELD(r.CriR[(i)-1]), Fmt::F1, false, kAll, false, false }

const Row kRows[] = {
    {"I-Time", FIELD(r.IntegrationTime), Fmt::ITime, false, kAll, false, false},
    {"LUX", FIELD(r.Lux), Fmt::Auto, false, kAll, false, false},
    {"Lv", FIELD(r.Lux), Fmt::Auto, false, kAll, false, false},
    {"CCT", FIELD(r.Cct), Fmt::F0, false, kAll, false, false},
    {"Duv", FIELD(r.Duv), Fmt::F4, false, kAll, false, false},
    {" X", FIELD(r.Xyz[0]), Fmt::F2, false, kText | kBin, false, false},
    {"X", FIELD(r.Xyz[0]), Fmt::F2, false, kAll, false, false},
    {" Y", FIELD(r.Xyz[1]), Fmt::F2, false, kText | kBin, false, false},
    {"Y", FIELD(r.Xyz[1]), Fmt::F2, false, kAll, false, false},
    {" Z", FIELD(r.Xyz[2]), Fmt::F2, false, kText | kBin, false, false},
    {"Z", FIELD(r.Xyz[2]), Fmt::F2, false, kAll, false, false},
    {"x", FIELD(r.Yxy[1]), Fmt::F4, false, kAll, false, false},
    {"y", FIELD(r.Yxy[2]), Fmt::F4, false, kAll, false, false},
    {"u'", FIELD(r.Yupvp[1]), Fmt::F4, false, kAll, false, false},
    {"v'", FIELD(r.Yupvp[2]), Fmt::F4, false, kAll, false, false},
    {"x10", FIELD(r.Yxy10[1]), Fmt::F4, false, kAll, false, false},
    {"y10", FIELD(r.Yxy10[2]), Fmt::F4, false, kAll, false, false},
    {"u'10", FIELD(r.Yupvp10[1]), Fmt::F4, false, kAll, false, false},
    {"v'10", FIELD(r.Yupvp10[2]), Fmt::F4, false, kAll, false, false},
    {"deltax", FIELD(r.DeltaX), Fmt::F4, false, kAll, false, false},
    {"deltay", FIELD(r.DeltaY), Fmt::F4, false, kAll, false, false},
    {"deltau'", FIELD(r.DeltaUp), Fmt::F4, false, kAll, false, false},
    {"deltav'", FIELD(r.DeltaVp), Fmt::F4, false, kAll, false, false},
    {"LambdaD", FIELD(r.DominantWl), Fmt::F0, false, kAll, false, false},
    {"lambdaD", FIELD(r.DominantWl), Fmt::F0, false, kAll, false, false},
    {"Purity", FIELD(r.Purity), Fmt::F2, true, kAll, false, false},
    {"fc", FIELD(r.FootCandles), Fmt::Auto, false, kAll, false, false},
    {"Lux-Photopic", FIELD(r.LuxPhotopic), Fmt::Auto, false, kText | kBin, false, false},
    {"Lux-Scotopic", FIELD(r.LuxScotopic), Fmt::Auto, false, kText | kBin, false, false},
    {"S/P", FIELD(r.SpRatio), Fmt::F2, false, kAll, false, false},
    {"SP-ratio", FIELD(r.SpRatio), Fmt::F2, false, kText, false, false},
    {"CRI", FIELD(r.CriRa), Fmt::F1, false, kAll, false, false},
    {"Rf", FIELD(r.Rf), Fmt::F1, false, kAll, false, false},
    {"Rg", FIELD(r.Rg), Fmt::F1, false, kAll, false, false},
    {"GAI", FIELD(r.Gai), Fmt::F1, false, kAll, false, false},
    {"CQS", FIELD(r.CqsQa), Fmt::F1, false, kAll, false, false},
    {"TLCI", FIELD(r.Tlci), Fmt::F1, false, kAll, false, false},
    CRI(1),
    CRI(2),
    CRI(3),
    CRI(4),
    CRI(5),
    CRI(6),
    CRI(7),
    CRI(8),
    CRI(9),
    CRI(10),
    CRI(11),
    CRI(12),
    CRI(13),
    CRI(14),
    CRI(15),
    {"LambdaP", FIELD(r.PeakWl), Fmt::F0, false, kAll, false, false},
    {"lambdaP", FIELD(r.PeakWl), Fmt::F0, false, kAll, false, false},
    {"LambdaPV", FIELD(r.PeakValue), Fmt::Auto, false, kAll, false, false},
    {"lambdaPV", FIELD(r.PeakValue), Fmt::Auto, false, kAll, false, false},
    {"PPFD", FIELD(r.Ppfd), Fmt::Auto, false, kAll, true, false},
    {"PFD-UV", FIELD(r.PfdUv), Fmt::Auto, false, kAll, true, false},
    {"PFD-B", FIELD(r.PfdB), Fmt::Auto, false, kAll, true, false},
    {"PFD-G", FIELD(r.PfdG), Fmt::Auto, false, kAll, true, false},
    {"PFD-R", FIELD(r.PfdR), Fmt::Auto, false, kAll, true, false},
    {"PFD-FR", FIELD(r.PfdFr), Fmt::Auto, false, kAll, true, false},
    {"PFD", FIELD(r.Pfd), Fmt::Auto, false, kAll, true, false},
    {"PFD-B:G ratio", FIELD(r.PfdBgRatio), Fmt::Auto, false, kText | kValue, false, false},
    {"PFD-R:FR ratio", FIELD(r.PfdRfrRatio), Fmt::Auto, false, kText | kValue, false, false},
    {"PFD-custom", FIELD(r.PfdCustom), Fmt::Auto, false, kText | kValue, false, false},
    {"IRR", FIELD(r.Irradiance), Fmt::Auto, false, kAll, false, false},
    {"BL%", FIELD(r.BluePercent), Fmt::F2, true, kAll, false, true},
    {"BL Ratio", FIELD(r.BlueRatio), Fmt::F2, true, kAll, false, false},
    {"Pct Flicker", FIELD(r.PctFlicker), Fmt::F2, true, kAll, false, false},
    {"MEL Irradiance", FIELD(r.MelIrradiance), Fmt::F4, false, kAll, false, false},
    {"MEL Daylight Lux", FIELD(r.MelDaylightLux), Fmt::F4, false, kAll, false, false},
    {"Rhodopic Lux", FIELD(r.RhodopicLux), Fmt::F4, false, kAll, false, false},
    {"Chloropic Lux", FIELD(r.ChloropicLux), Fmt::F4, false, kAll, false, false},
    {"Erythropic Lux", FIELD(r.ErythropicLux), Fmt::F4, false, kAll, false, false},
    {"Cyanopic Lux", FIELD(r.CyanopicLux), Fmt::F4, false, kAll, false, false},
    {"Melanopic Lux", FIELD(r.MelanopicLux), Fmt::F4, false, kAll, false, false},
    {"Melanopic Ratio", FIELD(r.MelanopicRatio), Fmt::F4, false, kAll, false, false},
    {"MEL", FIELD(r.MelanopicLux), Fmt::Auto, false, kAll, false, false},
    {"M/P", FIELD(r.MelanopicRatio), Fmt::Auto, false, kAll, false, false},
};

#undef CRI
#undef FIELD

// Names are unique in the table, so a lookup by exact name gives the row
// that the ordered comparison of every operation would reach first.
const Row* findRow(QStringView name) {
    static const QHash<QString, const Row*> index = [] {
        QHash<QString, const Row*> h;
        for (const Row& row : kRows) h.insert(QString::fromLatin1(row.name), &row);
        return h;
    }();
    const auto it = index.constFind(name.toString());
    return it == index.constEnd() ? nullptr : *it;
}

const Row* findRow(std::string_view name) {
    static const std::unordered_map<std::string_view, const Row*> index = [] {
        std::unordered_map<std::string_view, const Row*> h;
        for (const Row& row : kRows) h.emplace(row.name, &row);
        return h;
    }();
    const auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

float scaled(const Row& row, const TMeasureResult& r) {
    const float v = row.get(r);
    return row.times100 ? v * 100.0f : v;
}

void formatRow(const Row& row, const TMeasureResult& r, bool binPage, std::string& out, char sep) {
    const float v = scaled(row, r);
    Fmt fmt = row.fmt;
    if (binPage && row.pfdBand) fmt = Fmt::F3;
    switch (fmt) {
        case Fmt::F0:
            FormatFixed0(out, v, sep);
            break;
        case Fmt::F1:
            FormatFixed1(out, v, sep);
            break;
        case Fmt::F2:
            FormatFixed2(out, v, sep);
            break;
        case Fmt::F3:
            FormatFixed3(out, v, sep);
            break;
        case Fmt::F4:
            FormatFixed4(out, v, sep);
            break;
        case Fmt::Auto:
            FormatFloatAuto(out, v, sep);
            break;
        case Fmt::ITime:
            FormatFixed0(out, v, sep);
            if (!binPage) out.push_back(' ');
            out += r.TimeInMicroseconds != 0 ? "us" : "ms";
            break;
    }
}

void itemText(QStringView name, const TMeasureResult* r, bool binPage, std::string& out, char sep) {
    if (!r) {
        out = "0.00000";
        return;
    }
    const Row* row = findRow(name);
    if (!row || !(row->lists & (binPage ? kBin : kText))) return;
    formatRow(*row, *r, binPage, out, sep);
}

float itemValue(std::string_view name, const TMeasureResult* r) {
    const Row* row = findRow(name);
    if (!r || !row || !(row->lists & kValue)) return kNotAvailable;
    return row->valuePlain ? row->get(*r) : scaled(*row, *r);
}

bool oneOf(QStringView name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == QLatin1StringView(n)) return true;
    return false;
}

}  // namespace

char DecimalSeparatorOf(const QLocale& locale) {
    const QString s = locale.decimalPoint();
    if (s.size() == 1 && s.at(0).unicode() < 0x80) return static_cast<char>(s.at(0).unicode());
    return '.';
}

char GroupSeparatorOf(const QLocale& locale) {
    const char decimal = DecimalSeparatorOf(locale);
    const QString s = locale.groupSeparator();
    if (s.size() == 1) {
        const char16_t c = s.at(0).unicode();
        if (c < 0x80 && c != static_cast<unsigned char>(decimal)) return static_cast<char>(c);
        if (c == 0xA0 || c == 0x202F || c == 0x2009) return ' ';
    }
    return decimal == ',' ? '.' : ',';
}

std::string& GroupedFormatPattern(std::string& out, float value) {
    const float a = std::fabs(value);
    if (a < 1.0f)
        out = "#,##0.####";
    else if (a < 10.0f)
        out = "#,##0.###";
    else if (a < 100.0f)
        out = "#,##0.##";
    else
        out = "#,##0.#";
    return out;
}

void QuantityValueText(QStringView name, const TSPTankItem* item, std::string& out, char sep) {
    itemText(name, item ? item->Result : nullptr, false, out, sep);
}

bool QuantityNotAvailable(QStringView name, const TSPTankItem* item) {
    const Row* row = findRow(name);
    if (!row || !(row->lists & kText) || !item || !item->Result) return false;
    return row->get(*item->Result) == kNotAvailable;
}

void BinItemQuantityText(QStringView name, const TBinTankItem* item, std::string& out, char sep) {
    itemText(name, item ? item->Result : nullptr, true, out, sep);
}

float QuantityValue(std::string_view name, const TSPTankItem* item) {
    return itemValue(name, item ? item->Result : nullptr);
}

float LogItemQuantityValue(std::string_view name, const TLogTankItem* item) {
    const Row* row = findRow(name);
    if (!item || !row || !(row->lists & kValue)) return kNotAvailable;
    const float v = row->getLog(item->Result);
    // A quantity the model lacks stays kNotAvailable under the factor.
    return row->times100 && v != kNotAvailable ? v * 100.0f : v;
}

QString QuantityUnitText(QStringView name) {
    if (name == u"CCT") return QStringLiteral("K");
    if (oneOf(name, {"LambdaD", "LambdaP"})) return QStringLiteral("nm");
    if (oneOf(name, {"Purity", "Pct Flicker", "BL%", "BL Ratio"})) return QStringLiteral("%");
    return QString();
}

QString QuantityReportUnit(QStringView name, std::uint8_t luminanceFlag) {
    // "S/P" shares the unit of "LUX": the reports decide whether they show it.
    if (oneOf(name, {"LUX", "S/P"})) return QStringLiteral(" lx");
    if (name == u"Lv") return QStringLiteral(" nits");
    if (name == u"MEL") return luminanceFlag ? QStringLiteral(" nits") : QStringLiteral(" lx");
    if (name == u"CCT") return QStringLiteral(" K");
    if (oneOf(name, {"LambdaD", "LambdaP"})) return QStringLiteral(" nm");
    if (oneOf(name, {"Purity", "Pct Flicker"})) return QStringLiteral(" %");
    if (name == u"LambdaPV") return QStringLiteral(" mW/m^2");
    if (oneOf(name, {"PPFD", "PFD-UV", "PFD-B", "PFD-G", "PFD-R", "PFD-FR", "PFD"}))
        return QStringLiteral(" umolm-2s-1");
    if (name == u"IRR") return QStringLiteral(" W/m^2");
    return QString();
}

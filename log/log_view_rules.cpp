/*
 * Holds the widget-free rules of the logging page. They cover quantity captions and report units,
 * the series palette and its shown shades, the ten quantity names read from two settings sections,
 * and showing or hiding chart series by tick and by half. They also parse the Y-axis and
 * record-window box texts and compute the record window's growth, zoom and shift. Indices 0 to 4
 * are the photometric half and 5 to 9 the photon-flux half; chart calls go through TLogtm.
 */
#include "log/log_view_rules.h"

#include <QLocale>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

#include "app/store/log_item.h"
#include "app/store/number_check.h"
#include "app/store/quantity_text.h"
#include "base/text_util.h"
#include "colour/number_text.h"
#include "dialogs/column_settings.h"
#include "draw/legible_colour.h"
#include "log/log_chart.h"

namespace {

constexpr TColor kPalette[5] = {0x1FC38F, 0x7768EB, 0x5CF4FF, 0xDAAB88, 0x0098F3};

const QString kPhotometricSection = QStringLiteral("LOG_INFO");
const QString kPhotonSection = QStringLiteral("PFD_INFO");

QStringList photometricDefaults() { return {"x", "y", "u'", "v'", "CCT"}; }
QStringList photonDefaults() { return {"PPFD", "PFD-FR", "PFD-B", "PFD-G", "PFD-R"}; }

bool isDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

}  // namespace

QString LogQuantityCaption(const QString& name, std::optional<bool> microseconds) {
    // Names other than "I-Time", and "I-Time" with an unknown time unit, are returned unchanged.
    if (name != u"I-Time" || !microseconds) return name;
    return name + QStringLiteral(" (") + QLatin1String(TimeUnitText(*microseconds)) + u')';
}

QString LogReportUnit(const QString& name, const TLogTankItem* first) {
    if (name == u"I-Time")
        return first ? u' ' + QLatin1String(TimeUnitText(first->Result.TimeInMicroseconds != 0))
                     : QString();
    return QuantityReportUnit(name, first ? first->UnitFlag : 0);
}

TColor LogSeriesColor(int columnIndex) {
    // The remainder is taken before negating: -7 gives index 2 and 12 gives index 2.
    const int n = columnIndex < 0 ? -(columnIndex % 5) : columnIndex % 5;
    return kPalette[n];
}

std::array<TColor, kLogQuantityCount> LogSeriesColors() {
    std::array<TColor, kLogQuantityCount> colours{};
    for (int i = 0; i < kLogQuantityCount; ++i)
        colours[static_cast<std::size_t>(i)] = LogSeriesColor(i);
    return colours;
}

std::array<TColor, kLogQuantityCount> LogShownColours(
    const std::array<TColor, kLogQuantityCount>& stored) {
    constexpr std::size_t half = kLogQuantityCount / 2;
    std::array<QColor, kLogQuantityCount> shown;
    std::array<TColor, kLogQuantityCount> out{};
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Each colour is compared only with earlier colours of its own half, the five curves drawn
        // together.
        const std::size_t first = i < half ? 0 : half;
        const auto unlike = [&](const QColor& c) {
            for (std::size_t j = first; j < i; ++j)
                if (ColourDifference(c, shown[j]) < kUnlikeColours) return false;
            return true;
        };
        const QColor own = LogShownColour(stored[i]);
        QColor c = own;
        // Darker step by step: its brightness divided by 1.25, 1.5, ... 3.
        for (int step = 1; step <= 8 && !unlike(c); ++step) c = own.darker(100 + 25 * step);
        shown[i] = c;
        out[i] = LogTColor(c);
    }
    return out;
}

QStringList LogQuantityDefaults() { return photometricDefaults() + photonDefaults(); }

TLogQuantityNames ReadLogQuantityNames(std::uint8_t illuminance) {
    TLogQuantityNames out;
    const std::uint8_t flag = illuminance != 0 ? 1 : 0;
    const TColumnRead a = ReadColumnSection(kPhotometricSection, photometricDefaults(), &flag);
    const TColumnRead b = ReadColumnSection(kPhotonSection, photonDefaults(), &flag);
    // The NoFolder state follows the first section alone. Unreadable applies when either section
    // is unreadable.
    if (a.State == TColumnRead::NoFolder)
        out.State = TLogQuantityNames::NoFolder;
    else if (a.State == TColumnRead::Unreadable || b.State == TColumnRead::Unreadable)
        out.State = TLogQuantityNames::Unreadable;
    // The photometric names come first, so indices 0 to 4 hold "LOG_INFO" and 5 to 9 hold
    // "PFD_INFO".
    out.Names = a.Names + b.Names;
    return out;
}

void ApplyLogSeriesChoice(TLogtm& chart, const TLogSeriesRows& rows, bool photometricShown) {
    for (int i = 0; i < kLogQuantityCount; ++i) {
        const TLogSeriesRow& row = rows[static_cast<std::size_t>(i)];
        if (row.Ticked)
            chart.ShowSeries(row.Name);
        else
            chart.HideSeries(row.Name);
        const bool photometric = i < kLogQuantityCount / 2;
        // This runs after the tick decision, so a ticked row of the hidden half ends up hidden.
        // The colour is set either way.
        if (photometric != photometricShown) chart.HideSeries(row.Name);
        chart.SetSeriesColor(row.Name, row.Colour);
    }
}

void ShowLogCheckedSeries(TLogtm& chart, const TLogSeriesRows& rows, bool photometric) {
    constexpr int half = kLogQuantityCount / 2;
    // Only the series that are not to be shown are hidden: a shown series
    // is never hidden and shown again (each change refits and redraws a
    // whole series, and this runs after every sample).
    for (int i = 0; i < half; ++i) {
        const TLogSeriesRow& photo = rows[static_cast<std::size_t>(i)];
        // Row i and row i + half are the same position in the two halves.
        const TLogSeriesRow& flux = rows[static_cast<std::size_t>(i + half)];
        if (!(photometric && photo.Ticked)) chart.HideSeries(photo.Name);
        if (!(!photometric && flux.Ticked)) chart.HideSeries(flux.Name);
    }
    for (int i = 0; i < half; ++i) {
        const TLogSeriesRow& row = rows[static_cast<std::size_t>(photometric ? i : i + half)];
        if (row.Ticked) chart.ShowSeries(row.Name);
    }
}

std::optional<double> LogTypedYValue(const QString& text) {
    // Texts longer than 127 characters are refused before parsing.
    if (text.size() > 127) return std::nullopt;
    // Held to what the chart's float axis carries.
    const std::optional<double> v = DecimalNumberText(text);
    if (!v || std::fabs(*v) > 3.0e38) return std::nullopt;
    return v;
}

double LogYChoice(const QString& text) { return LogTypedYValue(text).value_or(1.0); }

QString LogYText(double value) {
    // The shortest digits that read back as the value, without an exponent,
    // in the form the box reads (ShownNumberText).
    char digits[400];
    const auto [end, ec] =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    if (ec != std::errc()) return QString();
    return ShownNumberText(QString::fromLatin1(digits, static_cast<qsizetype>(end - digits)));
}

int LogXWindowChoice(const QString& text) {
    bool ok = false;
    // Only plain digits are read, so a sign, a blank or an int overflow gives 1.
    const int v = isDigits(text) ? text.toInt(&ok) : 0;
    return ok ? v : 1;
}

std::optional<int> LogTypedXWindow(const QString& text) {
    const std::optional<std::int64_t> v = WholeNumberText(text);
    // Accepts 2 up to INT_MAX.
    if (!v || *v <= 1 || *v > INT_MAX) return std::nullopt;
    return static_cast<int>(*v);
}

std::int32_t LogXWindowAfterSample(std::int32_t nextRecord, std::int64_t itemCount,
                                   std::int32_t window) {
    // A window of 100 becomes 200 once the next record index or the item count reaches 100.
    if (nextRecord != window && itemCount != window) return window;
    // The window stops growing where the record numbers end.
    if (window > std::numeric_limits<std::int32_t>::max() / 2) return window;
    return window * 2;
}

TLogXZoom LogXZoom(int position, int window) {
    TLogXZoom z;
    const int h = std::max(window, 1);
    const int p = std::clamp(position, 1, 99);
    // Position 50 over 200 records gives From = ceil(50 × 200 / 100) = 100 and To = 200.
    z.From = static_cast<int>(std::ceil(static_cast<double>(p) * h / 100.0));
    z.To = h;
    if (p == 1) return z;
    // At From equal to h, h - 1 is used so the division by h - a stays nonzero. Position 99 over
    // 10 records gives a = 9 and ShiftMax = 10. Position 50 over 200 gives ShiftMax = 2.
    const int a = z.From == h ? h - 1 : z.From;
    z.ShiftMax = std::max(1, static_cast<int>(std::ceil(static_cast<double>(h) / (h - a))));
    return z;
}

std::pair<int, int> LogXShift(int position, int maximum, int window, bool zoomAtOne, int xMax) {
    const int m = std::max(maximum, 1);
    const int q = std::clamp(position, 1, m);
    const int h = std::max(window, 1);
    // Each shift position covers s records. For h = 200 and m = 2, s = 99: position 2 gives {101,
    // 200}.
    const int s = (h - 1) / m;
    if (q == m) return {h - s, h};
    int from = (q - 1) * s;
    int to = q * s;
    // Position 1 starts at record 1 instead of 0. With the zoom at 1 it reaches xMax, otherwise s.
    if (from == 0) {
        from = 1;
        if (zoomAtOne) to = xMax;
    }
    return {from, to};
}

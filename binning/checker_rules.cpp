/*
 * Turns the checker page's texts into decisions. Value labels are read as floats once their unit
 * is cut off. Limit texts count only when DecimalNumberText parses them to within kLimitMost. From
 * these, each row is judged and the whole limit table is checked for its first problem. Other
 * helpers build the value label texts from a measured item, the problem message and the settings
 * keys, and convert limits between the file's kept number form and the shown one.
 */
#include "binning/checker_rules.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "app/store/number_check.h"
#include "app/store/quantity_text.h"
#include "base/text_util.h"
#include "binning/page_notice.h"

QString StripUnitLetters(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text[i].unicode()) {
            case u'K':
            case u'%':
            case u'n':
            case u'm':
            case u'u':
                return text.left(i);
            default:
                break;
        }
    }
    // With no unit letter the whole text comes back, so an empty text or a bare number is
    // unchanged.
    return text;
}

float CheckerLabelValue(const QString& labelText) {
    QString text = StripUnitLetters(labelText);
    const qsizetype blank = text.indexOf(u' ');
    // StripUnitLetters leaves the blank before a unit ("100 ms" becomes "100 "), and any words
    // after the number are cut here too.
    if (blank >= 0) text.truncate(blank);
    return SpcTextToFloatW(reinterpret_cast<const char16_t*>(text.utf16()));
}

namespace {

// A limit within what a float holds, typed or kept.
std::optional<float> fitsLimit(std::optional<double> v) {
    // Written as a negated <= so that a NaN or infinite value is refused as well as one above
    // kLimitMost.
    if (!v || !(std::fabs(*v) <= kLimitMost)) return std::nullopt;
    return static_cast<float>(*v);
}

std::optional<float> typedLimit(const QString& text) { return fitsLimit(DecimalNumberText(text)); }

// In this file it is read only after IsLimitText passed, so RowPasses and FirstTermsProblem never
// see the 0 fallback.
float limitValue(const QString& text) { return typedLimit(text).value_or(0.0f); }

}  // namespace

bool IsLimitText(const QString& text) { return typedLimit(text).has_value(); }

bool LimitBeyondRange(const QString& text) {
    const std::optional<double> v = DecimalNumberText(text);
    // A text that is no number at all gives false, so its message uses notNumber rather than
    // beyond.
    return v && !fitsLimit(v);
}

QString LimitTextFromFile(const QString& text) {
    return IsLimitFileText(text) ? ShownNumberText(text) : text;
}

QString LimitTextForFile(const QString& text) {
    return IsLimitText(text) ? KeptNumberText(text) : text;
}

bool IsLimitFileText(const QString& text) { return fitsLimit(KeptNumberValue(text)).has_value(); }

bool RowPasses(const TCheckerRow& row) {
    if (row.Value == u"N/A" || !IsLimitText(row.Min) || !IsLimitText(row.Max)) return false;
    const float value = CheckerLabelValue(row.Value);
    // Both ends are included: with min 10 and max 20, a value of 10 or 20 passes and 20.5 fails.
    return limitValue(row.Min) <= value && value <= limitValue(row.Max);
}

TTermsProblem FirstTermsProblem(const TCheckerRow (&rows)[kCheckerRows]) {
    for (int k = 0; k < kCheckerRows; ++k) {
        if (!IsLimitText(rows[k].Min))
            return {TTermsProblem::MinNotNumber, k, LimitBeyondRange(rows[k].Min)};
        if (!IsLimitText(rows[k].Max))
            return {TTermsProblem::MaxNotNumber, k, LimitBeyondRange(rows[k].Max)};
        // Negated so that equal limits fail too: Min 5 and Max 5 give MinNotBelowMax for that row.
        // Within a row Min is reported before Max, and an earlier row before a later one.
        if (!(limitValue(rows[k].Min) < limitValue(rows[k].Max)))
            return {TTermsProblem::MinNotBelowMax, k};
    }
    // No fault found: Kind None and Row -1.
    return {};
}

QString TermsProblemText(const TTermsProblem& problem, const QString& rowName,
                         const QString& minCaption, const QString& maxCaption,
                         const QString& notNumber, const QString& minNotBelowMax,
                         const QString& beyond) {
    // A limit that is not a number: the page's own message, then the box
    // and why.
    const auto notNumberText = [&](const QString& caption) {
        return QLatin1String(kEnglishOnly) + u'\n' + rowName + QStringLiteral(", ") + caption +
               QStringLiteral(": ") + (problem.Beyond && !beyond.isEmpty() ? beyond : notNumber);
    };
    switch (problem.Kind) {
        case TTermsProblem::MinNotNumber:
            return notNumberText(minCaption);
        case TTermsProblem::MaxNotNumber:
            return notNumberText(maxCaption);
        case TTermsProblem::MinNotBelowMax:
            return rowName + QStringLiteral(": ") + minNotBelowMax;
        case TTermsProblem::None:
            break;
    }
    return QString();
}

QString ShownValueText(const QString& name, const TSPTankItem* item, char decimalSeparator) {
    // Nothing measured yet: no value (a 0 would read as a measured one).
    if (!item) return QString();
    // Checked before the value text, so an unavailable quantity never shows a number.
    if (QuantityNotAvailable(name, item)) return QStringLiteral("N/A");
    std::string text;
    QuantityValueText(name, item, text, decimalSeparator);
    return QString::fromStdString(text);
}

QString EvaluatedValueText(const QString& name, const TSPTankItem* item, char decimalSeparator) {
    if (!item) return QString();
    std::string text;
    QuantityValueText(name, item, text, decimalSeparator);
    // There is no N/A check here, and the unit follows the number with no blank; CheckerLabelValue
    // cuts it off again.
    return QString::fromStdString(text) + QuantityUnitText(name);
}

// The row number goes in as given: TermMinKey(3) gives "CHK3MIN".
QString TermStateKey(int row) { return QStringLiteral("CHK%1STATE").arg(row); }
QString TermMinKey(int row) { return QStringLiteral("CHK%1MIN").arg(row); }
QString TermMaxKey(int row) { return QStringLiteral("CHK%1MAX").arg(row); }

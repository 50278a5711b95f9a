#include "binning/checker_rules.h"

#include <algorithm>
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
    return text;
}

float CheckerLabelValue(const QString& labelText) {
    QString text = StripUnitLetters(labelText);
    const qsizetype blank = text.indexOf(u' ');
    if (blank >= 0) text.truncate(blank);
    return SpcTextToFloatW(reinterpret_cast<const char16_t*>(text.utf16()));
}

namespace {

float limitValue(const QString& text) {
    return SpcTextToFloatW(reinterpret_cast<const char16_t*>(text.utf16()));
}

}  // namespace

bool IsLimitText(const QString& text) {
    // A lone separator passes the number check but holds no number.
    return IsFloatText(text) &&
           std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool RowPasses(const TCheckerRow& row) {
    if (row.Value == u"N/A" || !IsLimitText(row.Min) || !IsLimitText(row.Max)) return false;
    const float value = CheckerLabelValue(row.Value);
    return limitValue(row.Min) <= value && value <= limitValue(row.Max);
}

TTermsProblem FirstTermsProblem(const TCheckerRow (&rows)[kCheckerRows]) {
    for (int k = 0; k < kCheckerRows; ++k) {
        if (!IsLimitText(rows[k].Min)) return {TTermsProblem::MinNotNumber, k};
        if (!IsLimitText(rows[k].Max)) return {TTermsProblem::MaxNotNumber, k};
        if (!(limitValue(rows[k].Min) < limitValue(rows[k].Max)))
            return {TTermsProblem::MinNotBelowMax, k};
    }
    return {};
}

QString TermsProblemText(const TTermsProblem& problem, const QString& rowName,
                         const QString& minCaption, const QString& maxCaption,
                         const QString& notNumber, const QString& minNotBelowMax) {
    // A limit that is not a number: the page's own message, then the box
    // and why.
    const auto notNumberText = [&](const QString& caption) {
        return QLatin1String(kEnglishOnly) + u'\n' + rowName + QStringLiteral(", ") + caption +
               QStringLiteral(": ") + notNumber;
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
    if (QuantityNotAvailable(name, item)) return QStringLiteral("N/A");
    std::string text;
    QuantityValueText(name, item, text, decimalSeparator);
    return QString::fromStdString(text);
}

QString EvaluatedValueText(const QString& name, const TSPTankItem* item, char decimalSeparator) {
    std::string text;
    QuantityValueText(name, item, text, decimalSeparator);
    return QString::fromStdString(text) + QuantityUnitText(name);
}

QString TermStateKey(int row) { return QStringLiteral("CHK%1STATE").arg(row); }
QString TermMinKey(int row) { return QStringLiteral("CHK%1MIN").arg(row); }
QString TermMaxKey(int row) { return QStringLiteral("CHK%1MAX").arg(row); }

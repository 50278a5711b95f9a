#include "binning/checker_rules.h"

#include <string>

#include "app/store/number_check.h"
#include "app/store/quantity_text.h"
#include "colour/text_util.h"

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

bool RowPasses(const TCheckerRow& row) {
    if (row.Value == u"N/A") return false;
    const float value = CheckerLabelValue(row.Value);
    return limitValue(row.Min) <= value && value <= limitValue(row.Max);
}

int FirstRowWithoutRange(const TCheckerRow (&rows)[kCheckerRows]) {
    for (int k = 0; k < kCheckerRows; ++k) {
        if (!(limitValue(rows[k].Min) < limitValue(rows[k].Max))) return k;
    }
    return -1;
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

QString LimitOrDefault(const QString& stored, const QString& fallback) {
    return IsFloatText(stored) ? stored : fallback;
}

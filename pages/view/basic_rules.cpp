/*
 * Free functions that decide, without widgets, the BASIC frame's names for the naming, the
 * PFD-custom caption, the name font sizes and the value texts with their units.
 */
#include "pages/view/basic_rules.h"

#include <string>

#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"

QString NameForNaming(const QString& name, bool illuminance) {
    if (!illuminance && name == u"LUX") return QStringLiteral("Lv");
    if (illuminance && name == u"Lv") return QStringLiteral("LUX");
    return name;
}

bool ItemIlluminance(const TSPTankItem* item, bool naming) {
    return item ? item->UnitFlag == 0 : naming;
}

bool IsCustomPfdName(const QString& caption) {
    // Indexes 4..9 must read custom, so both "PFD-custom" (10 characters) and its two-line band
    // caption pass, while "LUX" is too short to be checked.
    return caption.size() >= 10 && QStringView(caption).mid(4, 6) == u"custom";
}

QString PfdCustomCaption(int startNm, int endNm) {
    return QStringLiteral("PFD-custom\n(%1~%2nm)").arg(startNm).arg(endNm);
}

int NameFontSize(const QString& caption) {
    if (IsCustomPfdName(caption)) return 10;
    return caption.size() < 10 ? 18 : 12;
}

bool IsNotAvailableText(std::string_view text) {
    // Examples: "-999", "-999." and "-999,000" are the mark; "-999.5" and "-9990" are not.
    if (text.substr(0, 4) != "-999") return false;
    text.remove_prefix(4);
    if (text.empty()) return true;
    if (text.front() != '.' && text.front() != ',') return false;
    text.remove_prefix(1);
    return text.find_first_not_of('0') == std::string_view::npos;
}

QString BasicValueText(const QString& name, const TSPTankItem* item, char decimalSeparator) {
    std::string text;
    QuantityValueText(name, item, text, decimalSeparator);
    // An empty text means the name is unknown to the value texts, so no unit is appended.
    if (text.empty()) return QString();
    if (IsNotAvailableText(text)) return QStringLiteral("N/A");
    return QString::fromStdString(text) + QuantityUnitText(name);
}

// What the BASIC values frame shows, without widgets: the quantity names as
// the page's naming wants them, the PFD-custom entry, the name fonts and the
// value texts with their units.
#pragma once

#include <QString>
#include <string_view>

struct TSPTankItem;

// "LUX" becomes "Lv" with the illuminance flag clear, "Lv" becomes "LUX"
// with it set; every other name stays.
QString NameForNaming(const QString& name, bool illuminance);
// The naming of a measurement's values: illuminance ("LUX") unless the item
// holds a luminance measurement; without an item, `naming` as it stands.
bool ItemIlluminance(const TSPTankItem* item, bool naming);
// Characters 5 to 10 of the caption read "custom" ("PFD-custom" and its
// band form); a shorter caption is no PFD-custom name.
bool IsCustomPfdName(const QString& caption);
// "PFD-custom", a line break, then "(start~endnm)".
QString PfdCustomCaption(int startNm, int endNm);
// Point size of a name label: 10 for the PFD-custom name, 18 for a caption
// of fewer than 10 characters, else 12.
int NameFontSize(const QString& caption);
// A value text of the not-available mark: "-999", with or without decimal
// places.
bool IsNotAvailableText(std::string_view text);
// The value label of a quantity: "N/A" for the not-available mark, else the
// value text followed by its unit; empty for a name the value texts do not
// know. Without an item the value text is "0.00000".
QString BasicValueText(const QString& name, const TSPTankItem* item, char decimalSeparator);

// Texts every report form shares: the PDF file name of a page, the
// sub-model suffix of an ID text and the captions taken from the language
// file.
#pragma once

#include <QString>
#include <QStringView>

struct TQRItemInfo;
struct TSPTankItem;

// What every report prints in place of a value that is missing (a quantity
// the light or the model does not give); the files keep -999.
inline constexpr char kReportNoValue[] = "N/A";

// True for no value: -999, or not a number.
bool ReportValueMissing(double value);
// A number as a report prints it: kReportNoValue for no value (-999, or not
// a number), else its text.
QString ReportValueText(double value, const QString& text);
// A named quantity of an item as a report prints it: its value text with
// the unit joined, or kReportNoValue (without the unit) when the item's
// field holds no value.
QString ReportQuantityText(QStringView name, const TSPTankItem& item, char decimalSeparator,
                           const QString& unit = QString());

// The PDF name of one report page: a final ".pdf" (any case) is dropped
// from the chosen name, then the page suffix ("_p1", "_p2") and ".pdf" added.
QString ReportPageFileName(const QString& chosen, const QString& pageSuffix);

// The part of a measurement's ID text from its first "_" on, as many
// characters as there are bytes from the "_" to the end less one (the angle
// and its degree sign, the byte pair A2 58); empty without "_".
QString SubModelSuffix(const char* idText);

// The English caption of a report label, as the English section of the
// language file has it (empty for a label it does not name).
QString BuiltInReportCaption(const QString& labelName);

// A label's caption from the record's language file: key name + ".Caption"
// in the record's language section. Without the file or the key the built-in
// English caption, else the label's design caption.
QString ReportCaption(const TQRItemInfo& info, const QString& labelName,
                      const QString& design = QString());

// Whether a report label takes its caption from the language file: its class
// is exactly "TQRLabel" and its name begins with "QRL" but not with "QRLa"
// (case-sensitive).
bool IsTranslatedReportLabel(QStringView className, QStringView name);

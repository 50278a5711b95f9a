// The quantity catalogue (one row per column of the measurement data set)
// and TOmlexCDS, which defines that data set and writes one row per
// measurement item, keyed by the item's name.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <functional>

class TDataTable;
struct TSPTankItem;

// Quantity codes: 0x7001..0x700C list columns, 0x8001..0x804B quantities.
using TQuantityId = std::uint32_t;

struct TQuantityField {
    TQuantityId Id;
    const char* Name;         // field name in the data set
    std::uint32_t FieldType;  // TFieldType code
    std::uint32_t Size;       // characters of a text field, else 0
    const char* Label;        // display label
    std::uint32_t Width;      // display width in characters
    const char* DefaultText;  // carried with the row, not read here
    std::uint32_t Required;
};

constexpr int kQuantityCatalogueSize = 81;
constexpr int kFirstQuantityRow = 12;  // "I-Time"; rows before it are list columns
// The list columns, then one per quantity of the table of quantities that
// has a data list column, in the table's order.
extern const std::array<TQuantityField, kQuantityCatalogueSize> kQuantityCatalogue;

// The labels of the columns "LUX", "Lux-Scotopic" and "Lux-Photopic", in
// that order, for the kinds of measurement the list holds: illuminance
// ("LUX", "LUX-Scotopic", "LUX-Photopic"), luminance ("Lv", "Lv-Scotopic",
// "Lv-Photopic"), or both, when each label names both ("LUX / Lv" ...).
QStringList IlluminanceColumnLabels(bool illuminance, bool luminance);

// The data list's table: its columns and the catalogue of quantities.
class TOmlexCDS {
public:
    // Keeps the data set (not owned; without fields and inactive) and defines
    // it. Value texts use the given decimal separator; a failure to define the
    // data set is shown through errorHandler (the pages show a message box).
    TOmlexCDS(TDataTable* dataSet, char decimalSeparator,
              std::function<void(const QString&)> errorHandler = {});
    ~TOmlexCDS() = default;

    void Init();
    // Defines the catalogue's fields, creates and opens the data set, then
    // sets labels and widths; a failure is reported through ErrorHandler with
    // an empty text.
    void DefineFields(TDataTable* dataSet);
    // Writes every column of the row being edited or inserted from the item.
    void FillRow(TDataTable* dataSet, const TSPTankItem* item);
    // Writes one quantity column: value text joined to its display unit.
    void SetQuantityField(TDataTable* dataSet, const TSPTankItem* item, QStringView name);

    // Row operations by the item's name (compared ignoring case).
    int AddRow(const TSPTankItem* item);     // 1 added, 0 a row of that name exists
    int UpdateRow(const TSPTankItem* item);  // 1 rewritten, 0 no such row
    int DeleteRow(QStringView name);         // 1 deleted, 0 no such row
    bool DeleteAllRows();                    // false while a row is being edited
    // The rows of these names deleted in one pass; the rows deleted.
    int DeleteRows(const QSet<QString>& names);
    // "State" of every row; false while a row is being edited.
    bool SetAllChecked(bool checked);
    int SetRowColor(QStringView name, std::int32_t color);
    int MarkSaved(QStringView name);  // "Saved" = "Yes"

    // The kind the illuminance columns are labelled by while the list holds
    // no row: that of the connected instrument (true: illuminance). With
    // rows, the labels name the kinds of the rows' measurements.
    void SetNaming(bool illuminance);
    // The unit that follows the value of the named row in one of the
    // illuminance columns while the list holds measurements of both kinds
    // (" lx" or " nits", by the row's own); empty otherwise.
    QString MixedUnit(QStringView fieldName, QStringView rowName) const;

private:
    int locate(QStringView name);
    // Keeps the kind of the named row's measurement, then relabels.
    void setRowKind(QStringView name, bool luminance);
    // The labels of the illuminance columns for the kinds of the rows.
    void relabel();

    TDataTable* DataSet;
    char DecimalSeparator;
    std::function<void(const QString&)> ErrorHandler;
    bool Illuminance = true;
    // Luminance (true) or illuminance of each row's measurement, by its
    // name in lower case (rows are found ignoring case).
    QHash<QString, bool> RowLuminance;
    qsizetype LuminanceRows = 0;  // rows of a luminance measurement
    bool Mixed = false;           // rows of both kinds
};

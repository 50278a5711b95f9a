/*
 * Keeps a data table of measurements with one row per item, found by its Name. The columns are the
 * fixed list columns followed by each quantity of the quantity table that has a column id, and
 * they are defined once, at construction, through DefineFields. AddRow and UpdateRow fill a row
 * from an item through FillRow. Alongside the table, RowLuminance (keyed by the lowercased name)
 * and LuminanceRows record which rows hold luminance. Each change to them calls relabel, which
 * names the three illuminance columns for lux, Lv or both, and MixedUnit adds a unit to their
 * values only while both kinds are listed.
 */
#include "app/store/omlex_cds.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "app/store/data_table.h"
#include "app/store/quantity_table.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "app/store/text8_decode.h"
#include "colour/records.h"

namespace {

// The list columns before the quantities.
constexpr TQuantityField kListColumns[kFirstQuantityRow] = {
    {0x7001, "State", 5, 0, "State", 1, "0", 1},   {0x7002, "Color", 3, 0, "Color", 4, "0", 1},
    {0x7003, "Remove", 3, 0, "Remove", 7, "0", 1}, {0x7004, "Save", 3, 0, "Save", 5, "0", 1},
    {0x7005, "Saved", 1, 4, "Saved", 5, "0", 1},   {0x7006, "Type", 1, 4, "Type", 5, "0", 1},
    {0x7007, "Name", 24, 256, "Name", 5, "0", 1},  {0x7008, "Model", 1, 16, "Model", 16, "0", 0},
    {0x700C, "ID", 1, 20, "ID", 20, "0", 0},       {0x7009, "SN", 1, 8, "SN", 8, "0", 0},
    {0x700A, "Time", 1, 19, "Time", 18, "0", 1},   {0x700B, "Memo", 24, 256, "Memo", 16, "0", 0},
};

// Counts the quantity rows that own a list column; the static_assert below makes the list columns
// plus these fill the catalogue exactly, so MakeCatalogue's index stays inside the array.
constexpr int DataListQuantityCount() {
    int n = 0;
    for (const TQuantityRow& row : kQuantityTable) n += row.Column.Id != 0 ? 1 : 0;
    return n;
}
static_assert(DataListQuantityCount() == kQuantityCatalogueSize - kFirstQuantityRow);

// Built at compile time: the list columns first, in their order, then each quantity row with a
// nonzero Id as field type 1, with Required turned into 0 or 1; so catalogue index
// kFirstQuantityRow is the first quantity.
constexpr std::array<TQuantityField, kQuantityCatalogueSize> MakeCatalogue() {
    std::array<TQuantityField, kQuantityCatalogueSize> fields{};
    int i = 0;
    for (const TQuantityField& f : kListColumns) fields[static_cast<std::size_t>(i++)] = f;
    for (const TQuantityRow& row : kQuantityTable) {
        const TDataListColumn& c = row.Column;
        if (c.Id == 0) continue;
        fields[static_cast<std::size_t>(i++)] = {
            c.Id, row.Name, 1, c.Size, c.Label, c.Width, c.DefaultText, c.Required ? 1u : 0u};
    }
    return fields;
}

// The columns the kind of measurement names: the value, then its scotopic
// and photopic forms.
constexpr const char16_t* kIlluminanceColumns[] = {u"LUX", u"Lux-Scotopic", u"Lux-Photopic"};

// Names differing only in case share one RowLuminance entry.
QString rowKey(QStringView name) { return name.toString().toLower(); }

}  // namespace

constexpr std::array<TQuantityField, kQuantityCatalogueSize> kQuantityCatalogue = MakeCatalogue();

QStringList IlluminanceColumnLabels(bool illuminance, bool luminance) {
    const QStringList lux{QStringLiteral("LUX"), QStringLiteral("LUX-Scotopic"),
                          QStringLiteral("LUX-Photopic")};
    const QStringList lv{QStringLiteral("Lv"), QStringLiteral("Lv-Scotopic"),
                         QStringLiteral("Lv-Photopic")};
    // One kind, or none, gives that kind's names, and none falls to the lux names; both give "LUX
    // / Lv", "LUX-Scotopic / Lv-Scotopic" and "LUX-Photopic / Lv-Photopic".
    if (!(illuminance && luminance)) return luminance ? lv : lux;
    QStringList both;
    for (qsizetype k = 0; k < lux.size(); ++k) both << lux[k] + QStringLiteral(" / ") + lv[k];
    return both;
}

TOmlexCDS::TOmlexCDS(TDataTable* dataSet, char decimalSeparator,
                     std::function<void(const QString&)> errorHandler)
    : DataSet(dataSet), DecimalSeparator(decimalSeparator), ErrorHandler(std::move(errorHandler)) {
    // The fields are defined as soon as the object exists; each failure is reported by calling
    // ErrorHandler with an empty text.
    Init();
}

void TOmlexCDS::Init() { DefineFields(DataSet); }

// Stops at the first field that cannot be added and when the set cannot be created; a failed label
// or width only ends the labelling, and a failed Open is reported without undoing the rest.
void TOmlexCDS::DefineFields(TDataTable* dataSet) {
    auto fail = [&] {
        if (ErrorHandler) ErrorHandler(QString());
    };
    if (!dataSet) return fail();
    for (const TQuantityField& f : kQuantityCatalogue)
        if (!dataSet->AddFieldDef(QString::fromLatin1(f.Name), f.FieldType,
                                  static_cast<int>(f.Size), f.Required != 0))
            return fail();
    if (!dataSet->CreateDataSet()) return fail();
    // Rows are found by name: a row added is checked against every name.
    dataSet->IndexField(dataSet->FieldIndex(u"Name"));
    for (const TQuantityField& f : kQuantityCatalogue) {
        const int field = dataSet->FieldIndex(QString::fromLatin1(f.Name));
        if (!dataSet->SetDisplayLabel(field, QString::fromLatin1(f.Label)) ||
            !dataSet->SetDisplayWidth(field, static_cast<int>(f.Width)))
            break;  // the remaining columns keep their default label and width
    }
    if (!dataSet->Open()) fail();
}

// Writes into the current row, so the caller must have called Append or Edit first; Remove is
// always reset to 0 and Saved to "No", also on an update.
void TOmlexCDS::FillRow(TDataTable* ds, const TSPTankItem* item) {
    if (!ds || !item) return;
    ds->SetField(u"State", item->State != 0);
    ds->SetField(u"Color", item->Color);
    ds->SetField(u"Remove", 0);
    ds->SetField(u"Save", item->Live);
    ds->SetField(u"Saved", QStringLiteral("No"));
    ds->SetField(u"Type", item->Live ? QStringLiteral("Data") : QStringLiteral("File"));
    ds->SetField(u"Name", FieldText(item->Name));
    ds->SetField(u"Model", FieldText(item->Model));
    QString id;
    if (item->Result) {
        const char* text = item->Result->IdText;
        // UTF-8 or Windows-1252, the instrument's A2 58 read as the degree sign.
        id = DecodeIdText(std::string_view(text, strnlen(text, sizeof item->Result->IdText)));
    }
    ds->SetField(u"ID", id);
    ds->SetField(u"SN", FieldText(item->SN));
    ds->SetField(u"Time", FieldText(item->Time));
    ds->SetField(u"Memo", FieldText(item->Memo));
    for (int row = kFirstQuantityRow; row < kQuantityCatalogueSize; ++row)
        SetQuantityField(ds, item, QString::fromLatin1(kQuantityCatalogue[row].Name));
}

void TOmlexCDS::SetQuantityField(TDataTable* ds, const TSPTankItem* item, QStringView name) {
    if (!ds) return;
    std::string text;
    // The value text uses the table's decimal separator, and the quantity's unit text is appended
    // to it.
    QuantityValueText(name, item, text, DecimalSeparator);
    ds->SetField(name, QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())) +
                           QuantityUnitText(name));
}

int TOmlexCDS::locate(QStringView name) {
    // -1 also when there is no table or it is not open, which every caller treats as no row found.
    if (!DataSet || !DataSet->Active()) return -1;
    return DataSet->Locate(DataSet->FieldIndex(u"Name"), name, true);
}

int TOmlexCDS::AddRow(const TSPTankItem* item) {
    if (!item || !DataSet || !DataSet->Active()) return 0;
    // A name already listed adds nothing and returns 0; the row's kind is recorded only after a
    // successful Post.
    if (locate(FieldText(item->Name)) >= 0) return 0;
    if (!DataSet->Append()) return 0;
    FillRow(DataSet, item);
    if (!DataSet->Post()) return 0;
    setRowKind(FieldText(item->Name), item->UnitFlag != 0);
    return 1;
}

int TOmlexCDS::UpdateRow(const TSPTankItem* item) {
    if (!item || locate(FieldText(item->Name)) < 0 || !DataSet->Edit()) return 0;
    FillRow(DataSet, item);
    if (!DataSet->Post()) return 0;
    setRowKind(FieldText(item->Name), item->UnitFlag != 0);
    return 1;
}

int TOmlexCDS::DeleteRow(QStringView name) {
    if (locate(name) < 0 || !DataSet->Delete()) return 0;
    // The row's kind entry goes too, and the luminance count drops if it was a luminance row.
    if (const auto row = RowLuminance.constFind(rowKey(name)); row != RowLuminance.cend()) {
        LuminanceRows -= *row ? 1 : 0;
        RowLuminance.erase(row);
    }
    relabel();
    return 1;
}

bool TOmlexCDS::DeleteAllRows() {
    if (!DataSet->DeleteAll()) return false;
    RowLuminance.clear();
    LuminanceRows = 0;
    relabel();
    return true;
}

int TOmlexCDS::DeleteRows(const QSet<QString>& names) {
    if (!DataSet || !DataSet->Active() || names.isEmpty()) return 0;
    // Rows are found by name ignoring case; a row of a name given as it
    // stands needs no key made (a remove of the rows as they are listed).
    QSet<QString> keys;
    const auto keysMade = [&]() -> const QSet<QString>& {
        if (keys.isEmpty())
            for (const QString& name : names) keys.insert(rowKey(name));
        return keys;
    };
    const int nameField = DataSet->FieldIndex(u"Name");
    // The exact name is checked first; the lowercased keys are made only once a row fails that
    // check.
    const int deleted = DataSet->DeleteRows([&](int row) {
        const QString name = DataSet->Value(row, nameField).toString();
        return names.contains(name) || keysMade().contains(rowKey(name));
    });
    if (deleted <= 0) return 0;
    // An emptied table clears every kind; otherwise the entries of all given names are removed,
    // and names that were never rows find no entry.
    if (DataSet->RowCount() == 0) {
        RowLuminance.clear();
        LuminanceRows = 0;
    } else {
        for (const QString& key : keysMade())
            if (const auto row = RowLuminance.constFind(key); row != RowLuminance.cend()) {
                LuminanceRows -= *row ? 1 : 0;
                RowLuminance.erase(row);
            }
    }
    relabel();
    return deleted;
}

bool TOmlexCDS::SetAllChecked(bool checked) {
    return DataSet && DataSet->SetFieldOfAllRows(DataSet->FieldIndex(u"State"), checked);
}

void TOmlexCDS::setRowKind(QStringView name, bool luminance) {
    // operator[] adds a missing row as not luminance, so the count change is the new kind minus
    // the old one: a luminance row switched to lux gives 0 - 1 = -1, and the same kind again gives
    // 0.
    bool& kind = RowLuminance[rowKey(name)];
    LuminanceRows += (luminance ? 1 : 0) - (kind ? 1 : 0);
    kind = luminance;
    relabel();
}

void TOmlexCDS::SetNaming(bool illuminance) {
    Illuminance = illuminance;
    relabel();
}

void TOmlexCDS::relabel() {
    if (!DataSet) return;
    const qsizetype rows = RowLuminance.size();
    bool luminance = LuminanceRows > 0;
    // A row is counted as illuminance when it is not luminance; Mixed holds only while both kinds
    // are listed.
    bool illuminance = LuminanceRows < rows;
    const bool wasMixed = std::exchange(Mixed, illuminance && luminance);
    // With no rows, the naming from SetNaming decides: true gives the lux names, false the Lv
    // names.
    if (rows == 0) (Illuminance ? illuminance : luminance) = true;
    const QStringList labels = IlluminanceColumnLabels(illuminance, luminance);
    for (qsizetype k = 0; k < labels.size(); ++k) {
        const int field = DataSet->FieldIndex(kIlluminanceColumns[k]);
        // Only labels that differ are set again.
        if (field >= 0 && DataSet->FieldAt(field).DisplayLabel != labels[k])
            DataSet->SetDisplayLabel(field, labels[k]);
    }
    // Every row's value in those columns gains or loses its unit.
    if (Mixed != wasMixed)
        for (const char16_t* column : kIlluminanceColumns)
            DataSet->FieldShownChanged(DataSet->FieldIndex(column));
}

QString TOmlexCDS::MixedUnit(QStringView fieldName, QStringView rowName) const {
    // The unit is added only while both kinds are listed and only in the three illuminance
    // columns; a row with no kind entry gets none.
    if (!Mixed || std::none_of(std::begin(kIlluminanceColumns), std::end(kIlluminanceColumns),
                               [fieldName](const char16_t* c) { return fieldName == c; }))
        return QString();
    const auto row = RowLuminance.constFind(rowKey(rowName));
    if (row == RowLuminance.cend()) return QString();
    return *row ? QStringLiteral(" nits") : QStringLiteral(" lx");
}

int TOmlexCDS::SetRowColor(QStringView name, std::int32_t color) {
    // Both edit the row that locate found and return 1 only when the Post succeeds.
    if (locate(name) < 0 || !DataSet->Edit()) return 0;
    DataSet->SetField(u"Color", color);
    return DataSet->Post() ? 1 : 0;
}

int TOmlexCDS::MarkSaved(QStringView name) {
    if (locate(name) < 0 || !DataSet->Edit()) return 0;
    DataSet->SetField(u"Saved", QStringLiteral("Yes"));
    return DataSet->Post() ? 1 : 0;
}

#include "app/store/omlex_cds.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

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

constexpr int DataListQuantityCount() {
    int n = 0;
    for (const TQuantityRow& row : kQuantityTable) n += row.Column.Id != 0 ? 1 : 0;
    return n;
}
static_assert(DataListQuantityCount() == kQuantityCatalogueSize - kFirstQuantityRow);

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

}  // namespace

constexpr std::array<TQuantityField, kQuantityCatalogueSize> kQuantityCatalogue = MakeCatalogue();

TOmlexCDS::TOmlexCDS(TDataTable* dataSet, char decimalSeparator,
                     std::function<void(const QString&)> errorHandler)
    : DataSet(dataSet), DecimalSeparator(decimalSeparator), ErrorHandler(std::move(errorHandler)) {
    Init();
}

void TOmlexCDS::Init() { DefineFields(DataSet); }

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
    for (const TQuantityField& f : kQuantityCatalogue) {
        const int field = dataSet->FieldIndex(QString::fromLatin1(f.Name));
        if (!dataSet->SetDisplayLabel(field, QString::fromLatin1(f.Label)) ||
            !dataSet->SetDisplayWidth(field, static_cast<int>(f.Width)))
            break;  // the remaining columns keep their default label and width
    }
    if (!dataSet->Open()) fail();
}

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

    // Labels belong to the column: the item written last decides them.
    const bool luminance = item->UnitFlag != 0;
    ds->SetDisplayLabel(ds->FieldIndex(u"LUX"),
                        luminance ? QStringLiteral("Lv") : QStringLiteral("LUX"));
    ds->SetDisplayLabel(ds->FieldIndex(u"Lux-Scotopic"),
                        luminance ? QStringLiteral("Lv-Scotopic") : QStringLiteral("LUX-Scotopic"));
    ds->SetDisplayLabel(ds->FieldIndex(u"Lux-Photopic"),
                        luminance ? QStringLiteral("Lv-Photopic") : QStringLiteral("LUX-Photopic"));
}

void TOmlexCDS::SetQuantityField(TDataTable* ds, const TSPTankItem* item, QStringView name) {
    if (!ds) return;
    std::string text;
    QuantityValueText(name, item, text, DecimalSeparator);
    ds->SetField(name, QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())) +
                           QuantityUnitText(name));
}

int TOmlexCDS::locate(QStringView name) {
    if (!DataSet || !DataSet->Active()) return -1;
    return DataSet->Locate(DataSet->FieldIndex(u"Name"), name, true);
}

int TOmlexCDS::AddRow(const TSPTankItem* item) {
    if (!item || !DataSet || !DataSet->Active()) return 0;
    if (locate(FieldText(item->Name)) >= 0) return 0;
    if (!DataSet->Append()) return 0;
    FillRow(DataSet, item);
    return DataSet->Post() ? 1 : 0;
}

int TOmlexCDS::UpdateRow(const TSPTankItem* item) {
    if (!item || locate(FieldText(item->Name)) < 0 || !DataSet->Edit()) return 0;
    FillRow(DataSet, item);
    return DataSet->Post() ? 1 : 0;
}

int TOmlexCDS::DeleteRow(QStringView name) {
    if (locate(name) < 0) return 0;
    return DataSet->Delete() ? 1 : 0;
}

int TOmlexCDS::SetRowColor(QStringView name, std::int32_t color) {
    if (locate(name) < 0 || !DataSet->Edit()) return 0;
    DataSet->SetField(u"Color", color);
    return DataSet->Post() ? 1 : 0;
}

int TOmlexCDS::MarkSaved(QStringView name) {
    if (locate(name) < 0 || !DataSet->Edit()) return 0;
    DataSet->SetField(u"Saved", QStringLiteral("Yes"));
    return DataSet->Post() ? 1 : 0;
}

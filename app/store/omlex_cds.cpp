#include "app/store/omlex_cds.h"

#include <cstring>
#include <string>
#include <string_view>

#include "app/store/data_table.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "app/store/text8_decode.h"
#include "colour/records.h"

const TQuantityField kQuantityCatalogue[kQuantityCatalogueSize] = {
    {0x7001, "State", 5, 0, "State", 1, "0", 1},
    {0x7002, "Color", 3, 0, "Color", 4, "0", 1},
    {0x7003, "Remove", 3, 0, "Remove", 7, "0", 1},
    {0x7004, "Save", 3, 0, "Save", 5, "0", 1},
    {0x7005, "Saved", 1, 4, "Saved", 5, "0", 1},
    {0x7006, "Type", 1, 4, "Type", 5, "0", 1},
    {0x7007, "Name", 24, 256, "Name", 5, "0", 1},
    {0x7008, "Model", 1, 16, "Model", 16, "0", 0},
    {0x700C, "ID", 1, 20, "ID", 20, "0", 0},
    {0x7009, "SN", 1, 8, "SN", 8, "0", 0},
    {0x700A, "Time", 1, 19, "Time", 18, "0", 1},
    {0x700B, "Memo", 24, 256, "Memo", 16, "0", 0},
    {0x8001, "I-Time", 1, 12, "I-Time", 12, "0", 0},
    {0x8007, "LUX", 1, 8, "LUX", 8, "0", 1},
    {0x8006, "CCT", 1, 8, "CCT", 8, "0", 1},
    {0x8009, "Duv", 1, 8, "Duv", 8, "0", 1},
    {0x802C, " X", 1, 8, "X", 8, "0.00000", 1},
    {0x802D, " Y", 1, 8, "Y", 8, "0.00000", 1},
    {0x802E, " Z", 1, 8, "Z", 8, "0.00000", 1},
    {0x8002, "x", 1, 8, "x", 8, "0.00000", 1},
    {0x8003, "y", 1, 8, "y", 8, "0.00000", 1},
    {0x8004, "u'", 1, 8, "u'", 8, "0.00000", 1},
    {0x8005, "v'", 1, 8, "v'", 8, "0.00000", 1},
    {0x8035, "x10", 1, 8, "x10", 8, "0.00000", 1},
    {0x8036, "y10", 1, 8, "y10", 8, "0.00000", 1},
    {0x8037, "u'10", 1, 8, "u'10", 8, "0.00000", 1},
    {0x8038, "v'10", 1, 8, "v'10", 8, "0.00000", 1},
    {0x800A, "deltax", 1, 8, "deltax", 8, "0.00000", 1},
    {0x800B, "deltay", 1, 8, "deltay", 8, "0.00000", 1},
    {0x800C, "deltau'", 1, 8, "deltau'", 8, "0.00000", 1},
    {0x800D, "deltav'", 1, 8, "deltav'", 8, "0.00000", 1},
    {0x8008, "LambdaD", 1, 8, "LambdaD", 8, "0", 1},
    {0x800E, "Purity", 1, 8, "Purity", 8, "0", 0},
    {0x800F, "fc", 1, 8, "fc", 8, "0", 1},
    {0x8029, "Lux-Photopic", 1, 8, "Lux-Photopic", 8, "0.00000", 1},
    {0x802A, "Lux-Scotopic", 1, 8, "Lux-Scotopic", 8, "0.00000", 1},
    {0x802B, "S/P", 1, 8, "S/P", 8, "0.00000", 1},
    {0x8010, "CRI", 1, 8, "CRI", 8, "0", 1},
    {0x8033, "Rf", 1, 8, "Rf", 8, "0", 1},
    {0x8034, "Rg", 1, 8, "Rg", 8, "0", 1},
    {0x8031, "GAI", 1, 8, "GAI", 8, "0.00000", 1},
    {0x8030, "CQS", 1, 8, "CQS", 8, "0.00000", 1},
    {0x802F, "TLCI", 1, 8, "TLCI", 8, "0.00000", 1},
    {0x8011, "R1", 1, 8, "R1", 8, "0", 1},
    {0x8012, "R2", 1, 8, "R2", 8, "0", 1},
    {0x8013, "R3", 1, 8, "R3", 8, "0", 1},
    {0x8014, "R4", 1, 8, "R4", 8, "0", 1},
    {0x8015, "R5", 1, 8, "R5", 8, "0", 1},
    {0x8016, "R6", 1, 8, "R6", 8, "0", 1},
    {0x8017, "R7", 1, 8, "R7", 8, "0", 1},
    {0x8018, "R8", 1, 8, "R8", 8, "0", 1},
    {0x8019, "R9", 1, 8, "R9", 8, "0", 1},
    {0x801A, "R10", 1, 8, "R10", 8, "0", 1},
    {0x801B, "R11", 1, 8, "R11", 8, "0", 1},
    {0x801C, "R12", 1, 8, "R12", 8, "0", 1},
    {0x801D, "R13", 1, 8, "R13", 8, "0", 1},
    {0x801E, "R14", 1, 8, "R14", 8, "0", 1},
    {0x801F, "R15", 1, 8, "R15", 8, "0", 1},
    {0x8020, "LambdaP", 1, 8, "LambdaP", 8, "0.00000", 1},
    {0x8021, "LambdaPV", 1, 8, "LambdaPV", 8, "0.00000", 1},
    {0x8022, "PPFD", 1, 8, "PPFD", 8, "0.00000", 1},
    {0x8023, "PFD-UV", 1, 8, "PFD-UV", 8, "0.00000", 1},
    {0x8024, "PFD-B", 1, 8, "PFD-B", 8, "0.00000", 1},
    {0x8025, "PFD-G", 1, 8, "PFD-G", 8, "0.00000", 1},
    {0x8026, "PFD-R", 1, 8, "PFD-R", 8, "0.00000", 1},
    {0x8027, "PFD-FR", 1, 8, "PFD-FR", 8, "0.00000", 1},
    {0x8039, "PFD", 1, 8, "PFD", 8, "0.00000", 1},
    {0x803D, "PFD-B:G ratio", 1, 12, "PFD-B:G ratio", 12, "0.00000", 1},
    {0x803E, "PFD-R:FR ratio", 1, 12, "PFD-R:FR ratio", 12, "0.00000", 1},
    {0x804A, "PFD-custom", 1, 12, "PFD-custom", 12, "0.00000", 1},
    {0x803A, "IRR", 1, 12, "IRR", 12, "0.00000", 1},
    {0x803F, "BL%", 1, 8, "BL%", 8, "0.00000", 1},
    {0x8042, "MEL Irradiance", 1, 12, "MEL Irradiance", 12, "0.00000", 1},
    {0x8043, "MEL Daylight Lux", 1, 8, "MEL Daylight Lux", 8, "0.00000", 1},
    {0x8044, "Rhodopic Lux", 1, 12, "Rhodopic Lux", 12, "0.00000", 1},
    {0x8045, "Chloropic Lux", 1, 8, "Chloropic Lux", 8, "0.00000", 1},
    {0x8046, "Erythropic Lux", 1, 12, "Erythropic Lux", 12, "0.00000", 1},
    {0x8047, "Cyanopic Lux", 1, 8, "Cyanopic Lux", 8, "0.00000", 1},
    {0x8048, "Melanopic Lux", 1, 12, "Melanopic Lux", 12, "0.00000", 1},
    {0x8049, "Melanopic Ratio", 1, 8, "Melanopic Ratio", 8, "0.00000", 1},
    {0x804B, "BL Ratio", 1, 8, "BL Ratio", 8, "0.00000", 1},
};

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

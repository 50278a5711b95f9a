/*
 * Tests the quantity catalogue, the TOmlexCDS layer that fills a TDataTable with one row per
 * spectrum item, and TDataTable itself. The DataSetTest fixture supplies a table defined from the
 * catalogue, a TOmlexCDS over it, a store, a capture() factory and the cell() and label() readers.
 * Rows are keyed by item name, ignoring letter case, so adds, updates, deletes and marks all find
 * their row that way. The last two tests build tables directly. They check field definition, edit
 * state, cutting of texts and the case-folded name index kept alongside the rows.
 */
#include "app/store/omlex_cds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "app/store/data_table.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "core/data_set_fixture.h"

namespace {

TEST(QuantityCatalogue, RowsCodesAndTypes) {
    // 0x7001-0x700C gives 12 codes and 0x8001-0x804B gives 75. Less the six absent codes listed
    // below, that leaves 69, making 81 rows in all.
    ASSERT_EQ(kQuantityCatalogueSize, 81);
    std::set<TQuantityId> ids;
    std::set<std::string> names;
    for (int i = 0; i < kQuantityCatalogueSize; ++i) {
        const TQuantityField& f = kQuantityCatalogue[i];
        ids.insert(f.Id);
        names.insert(f.Name);
        // The rows before kFirstQuantityRow are the fixed record columns; the spot check below
        // places 0x8001 at row 12.
        if (i < kFirstQuantityRow) {
            EXPECT_TRUE(f.Id >= 0x7001 && f.Id <= 0x700C) << f.Name;
        } else {
            // Every quantity column is a text column filled by name.
            EXPECT_TRUE(f.Id >= 0x8001 && f.Id <= 0x804B) << f.Name;
            EXPECT_EQ(f.FieldType, static_cast<std::uint32_t>(kFieldString)) << f.Name;
            EXPECT_TRUE(f.Size == 8 || f.Size == 12) << f.Name;
            // A fresh item per row and a pre-set out text show that QuantityValueText recognises
            // every quantity name and writes a text for it.
            const std::unique_ptr<TSPTankItem> item = NewTankItem();
            std::string out = "<kept>";
            QuantityValueText(QString::fromLatin1(f.Name), item.get(), out, '.');
            EXPECT_NE(out, "<kept>") << f.Name;
        }
    }
    // Both sets must keep all 81 entries, so no id or name repeats.
    EXPECT_EQ(ids.size(), 81u);
    EXPECT_EQ(names.size(), 81u);
    for (TQuantityId missing : {0x8028u, 0x8032u, 0x803Bu, 0x803Cu, 0x8040u, 0x8041u})
        EXPECT_EQ(ids.count(missing), 0u) << std::hex << missing;

    const struct {
        int row;
        TQuantityId id;
        const char* name;
        std::uint32_t type, size;
        const char* label;
        std::uint32_t width;
        const char* def;
        std::uint32_t required;
    } spot[] = {
        {0, 0x7001, "State", 5, 0, "State", 1, "0", 1},
        {6, 0x7007, "Name", 24, 256, "Name", 5, "0", 1},
        {8, 0x700C, "ID", 1, 20, "ID", 20, "0", 0},
        {9, 0x7009, "SN", 1, 8, "SN", 8, "0", 0},
        {11, 0x700B, "Memo", 24, 256, "Memo", 16, "0", 0},
        {12, 0x8001, "I-Time", 1, 12, "I-Time", 12, "0", 0},
        {16, 0x802C, " X", 1, 8, "X", 8, "0.00000", 1},
        {32, 0x800E, "Purity", 1, 8, "Purity", 8, "0", 0},
        {67, 0x803D, "PFD-B:G ratio", 1, 12, "PFD-B:G ratio", 12, "0.00000", 1},
        {73, 0x8043, "MEL Daylight Lux", 1, 8, "MEL Daylight Lux", 8, "0.00000", 1},
        {80, 0x804B, "BL Ratio", 1, 8, "BL Ratio", 8, "0.00000", 1},
    };
    // Ids do not follow row order (row 8 is 0x700C, row 9 is 0x7009), and a name may differ from
    // its label, as the leading space in row 16 shows.
    for (const auto& s : spot) {
        const TQuantityField& f = kQuantityCatalogue[s.row];
        EXPECT_EQ(f.Id, s.id) << s.row;
        EXPECT_STREQ(f.Name, s.name);
        EXPECT_EQ(f.FieldType, s.type) << s.name;
        EXPECT_EQ(f.Size, s.size) << s.name;
        EXPECT_STREQ(f.Label, s.label);
        EXPECT_EQ(f.Width, s.width) << s.name;
        EXPECT_STREQ(f.DefaultText, s.def);
        EXPECT_EQ(f.Required, s.required) << s.name;
    }
}

TEST_F(DataSetTest, DefinesTheCatalogueFieldsAndOpens) {
    ASSERT_TRUE(table.Active());
    ASSERT_EQ(table.FieldCount(), 81);
    // Field i of the table carries catalogue row i's name, label, width and required flag, so
    // column order is catalogue order.
    for (int i = 0; i < 81; ++i) {
        const TDataTable::Field& f = table.FieldAt(i);
        EXPECT_EQ(f.Name, QString::fromLatin1(kQuantityCatalogue[i].Name));
        EXPECT_EQ(f.DisplayLabel, QString::fromLatin1(kQuantityCatalogue[i].Label));
        EXPECT_EQ(f.DisplayWidth, static_cast<int>(kQuantityCatalogue[i].Width));
        EXPECT_EQ(f.Required, kQuantityCatalogue[i].Required != 0);
    }
    // A second definition on the same data set fails and is reported.
    int reports = 0;
    QString text = QStringLiteral("x");
    // Defining the catalogue again on a table that already has it calls the report callback once
    // with an empty text and adds no field.
    TOmlexCDS again(&table, '.', [&](const QString& t) {
        ++reports;
        text = t;
    });
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(table.FieldCount(), 81);
    // A null table is reported as well, and the resulting object's AddRow returns 0.
    TOmlexCDS none(nullptr, '.', [&](const QString&) { ++reports; });
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(none.AddRow(capture()), 0);
}

TEST_F(DataSetTest, RowOfACaptureAndOfAFile) {
    TSPTankItem* item = capture();
    CopyToField(item->Memo, u"first memo");
    // AddRow returns the number of rows written.
    ASSERT_EQ(cds.AddRow(item), 1);
    EXPECT_EQ(table.Value(0, u"State").toBool(), false);
    EXPECT_EQ(table.Value(0, u"Color").toInt(), PaletteColor(0));
    EXPECT_EQ(table.Value(0, u"Remove").toInt(), 0);
    EXPECT_EQ(table.Value(0, u"Save").toInt(), 1);
    EXPECT_EQ(cell(0, "Saved"), u"No");
    EXPECT_EQ(cell(0, "Type"), u"Data");
    EXPECT_EQ(cell(0, "Name"), u"0000");
    EXPECT_EQ(cell(0, "Model"), u"RX610T");
    EXPECT_EQ(cell(0, "SN"), u"12345678");
    // Cut to the ID column's width of 20.
    EXPECT_EQ(cell(0, "ID"), u"ID-0123456789-ABCDEF");  // cut to 20
    EXPECT_EQ(cell(0, "Time"), u"2021/01/28_14:05:09");
    EXPECT_EQ(cell(0, "Memo"), u"first memo");
    EXPECT_EQ(cell(0, "CCT"), u"5234K");
    EXPECT_EQ(cell(0, "LambdaD"), u"589nm");
    EXPECT_EQ(cell(0, "x"), u"0.3127");
    EXPECT_EQ(cell(0, "I-Time"), u"100 ms");

    item->State = 1;
    item->Live = 0;
    CopyToField(item->Memo, u"second memo");
    // UpdateRow rewrites the existing row of the same name. State, Save and Type follow the item's
    // State and Live, and the row count stays 1.
    ASSERT_EQ(cds.UpdateRow(item), 1);
    EXPECT_EQ(table.Value(0, u"State").toBool(), true);
    EXPECT_EQ(table.Value(0, u"Save").toInt(), 0);
    EXPECT_EQ(cell(0, "Type"), u"File");
    EXPECT_EQ(cell(0, "Memo"), u"second memo");
    EXPECT_EQ(table.RowCount(), 1);

    // The instrument's degree sign (bytes A2 58) shows as "°".
    std::strcpy(item->Result->IdText, "A1232_60\xA2X");
    ASSERT_EQ(cds.UpdateRow(item), 1);
    // Byte A2 followed by X (0x58) becomes the UTF-8 degree sign C2 B0.
    EXPECT_EQ(cell(0, "ID"), QString::fromUtf8("A1232_60\xC2\xB0"));
}

TEST_F(DataSetTest, AddIsRefusedForANameThatExistsInAnyLetterCase) {
    TSPTankItem* item =
        store.AddSpectrum(std::vector<float>(401).data(), 1, 780, 380, 1.0f, u"Lamp");
    TSPTankItem* other =
        store.AddSpectrum(std::vector<float>(401).data(), 2, 780, 380, 1.0f, u"LAMP");
    EXPECT_EQ(cds.AddRow(item), 1);
    // A second add of the same item, and an add of a name differing only in case, are both refused
    // with 0.
    EXPECT_EQ(cds.AddRow(item), 0);
    EXPECT_EQ(cds.AddRow(other), 0);
    EXPECT_EQ(table.RowCount(), 1);
    // Lookups ignore case too.
    EXPECT_EQ(cds.SetRowColor(u"lamp", 255), 1);
    EXPECT_EQ(table.Value(0, u"Color").toInt(), 255);
    // Null items are refused with 0 by both calls.
    EXPECT_EQ(cds.AddRow(nullptr), 0);
    EXPECT_EQ(cds.UpdateRow(nullptr), 0);
}

TEST_F(DataSetTest, MarkSavedUntilTheNextFill) {
    TSPTankItem* item = capture();
    cds.AddRow(item);
    EXPECT_EQ(cds.MarkSaved(u"0000"), 1);
    EXPECT_EQ(cell(0, "Saved"), u"Yes");
    // Refilling the row resets Saved to No.
    EXPECT_EQ(cds.UpdateRow(item), 1);
    EXPECT_EQ(cell(0, "Saved"), u"No");
}

TEST_F(DataSetTest, MissingNamesChangeNothing) {
    cds.AddRow(capture());
    // Each name-based call returns 0 for a name with no row and leaves the table as it was. A
    // second delete of the same name finds nothing.
    EXPECT_EQ(cds.DeleteRow(u"0001"), 0);
    EXPECT_EQ(cds.SetRowColor(u"0001", 1), 0);
    EXPECT_EQ(cds.MarkSaved(u"0001"), 0);
    TSPTankItem* unknown = capture();
    EXPECT_EQ(cds.UpdateRow(unknown), 0);
    EXPECT_EQ(table.RowCount(), 1);
    EXPECT_EQ(cds.DeleteRow(u"0000"), 1);
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(cds.DeleteRow(u"0000"), 0);
}

// The illuminance columns are labelled by the kinds of all rows, whichever
// row was written last: a list of both kinds names both, and each row's
// values then carry their own unit; an empty list takes the instrument's.
TEST_F(DataSetTest, IlluminanceColumnsNameTheKindsOfTheirRows) {
    const auto labels = [&] {
        return QStringList{label("LUX"), label("Lux-Scotopic"), label("Lux-Photopic")};
    };
    const QStringList lux{"LUX", "LUX-Scotopic", "LUX-Photopic"};
    const QStringList lv{"Lv", "Lv-Scotopic", "Lv-Photopic"};
    const QStringList both{"LUX / Lv", "LUX-Scotopic / Lv-Scotopic", "LUX-Photopic / Lv-Photopic"};
    const auto units = [&](const char16_t* row) {
        QStringList u;
        for (const char16_t* field : {u"LUX", u"Lux-Scotopic", u"Lux-Photopic", u"CCT", u"I-Time"})
            u << cds.MixedUnit(field, row);
        return u;
    };
    // With naming off and no rows, the labels use the Lv names; UnitFlag 1 marks a luminance row.
    cds.SetNaming(false);
    EXPECT_EQ(labels(), lv);
    TSPTankItem* lum = capture(u"TS140N");
    lum->UnitFlag = 1;
    cds.AddRow(lum);  // 0000
    EXPECT_EQ(labels(), lv);
    EXPECT_EQ(units(u"0000"), QStringList(5, QString()));
    TSPTankItem* lux1 = capture(u"HT500N");  // 0001, written last
    cds.AddRow(lux1);
    // Once rows of both kinds exist, the labels join both names, and each row's illuminance values
    // get their own unit suffix, nits or lx. CCT and I-Time get none.
    EXPECT_EQ(labels(), both);
    EXPECT_EQ(units(u"0000"), (QStringList{" nits", " nits", " nits", "", ""}));
    EXPECT_EQ(units(u"0001"), (QStringList{" lx", " lx", " lx", "", ""}));
    EXPECT_EQ(cds.MixedUnit(u"LUX", u"0002"), QString());  // no such row
    // Rewriting a row keeps both; a row that turns out of the other kind
    // counts once.
    EXPECT_EQ(cds.UpdateRow(lum), 1);
    EXPECT_EQ(labels(), both);
    lux1->UnitFlag = 1;
    // With both rows now luminance, the labels return to Lv alone: the rewritten row counts under
    // its new kind only.
    EXPECT_EQ(cds.UpdateRow(lux1), 1);
    EXPECT_EQ(labels(), lv);
    lux1->UnitFlag = 0;
    EXPECT_EQ(cds.UpdateRow(lux1), 1);
    EXPECT_EQ(labels(), both);
    EXPECT_EQ(cds.DeleteRow(u"0000"), 1);
    // With only the lux row left, the labels are the LUX names and the units are dropped again.
    EXPECT_EQ(labels(), lux);
    EXPECT_EQ(units(u"0001"), QStringList(5, QString()));
    EXPECT_EQ(cds.DeleteRow(u"0001"), 1);
    EXPECT_EQ(labels(), lv);  // empty again: the instrument's naming
    cds.SetNaming(true);
    // Naming on with no rows gives the LUX names.
    EXPECT_EQ(labels(), lux);
}

TEST_F(DataSetTest, TextsAreCutToTheirColumns) {
    TSPTankItem* item = capture();
    item->Result->Lux = kNotAvailable;
    item->Result->PfdBgRatio = -1234567.5f;
    item->Result->Cct = 4000000000u;
    // Each text is cut from the right to its column's size, keeping the leading characters.
    cds.AddRow(item);
    EXPECT_EQ(cell(0, "LUX"), u"-999.000");                // "-999.0000" cut to 8
    EXPECT_EQ(cell(0, "PFD-B:G ratio"), u"-1234567.500");  // 13 characters cut to 12
    EXPECT_EQ(cell(0, "CCT"), u"40000000");                // "4000000000K" cut to 8
}

TEST_F(DataSetTest, NanValuesAndItemsWithoutRecordsBecomeTexts) {
    TSPTankItem* item = capture();
    item->Result->Yxy[1] = std::numeric_limits<float>::quiet_NaN();
    cds.AddRow(item);
    // A NaN value is written as NAN.
    EXPECT_EQ(cell(0, "x"), u"NAN");

    TSPTankItem bare{};
    CopyToField(bare.Name, u"bare");
    // An item without a result record still gets a row: a numeric quantity shows its zero form
    // with its unit, and ID is empty.
    ASSERT_EQ(cds.AddRow(&bare), 1);
    EXPECT_EQ(cell(1, "CCT"), u"0.00000K");
    EXPECT_EQ(cell(1, "ID"), u"");
}

TEST_F(DataSetTest, CommaSeparatorReachesTheCells) {
    TDataTable commaTable;
    // The separator given at construction is used in the numeric cell texts.
    TOmlexCDS comma(&commaTable, ',');
    comma.AddRow(capture());
    EXPECT_EQ(commaTable.Value(0, u"x").toString(), u"0,3127");
}

// A list's rows are found by name ignoring letter case; the names held are
// counted by a key, so the key must join exactly the names the search joins
// (case folding, not lower case: a final sigma, the Kelvin sign, a title-case
// digraph and characters of two 16-bit units), and must follow every change
// of the rows.
TEST(DataTable, NameIndexFindsExactlyWhatTheSearchFinds) {
    const auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
    struct TCase {
        QString Held;
        QString Asked;
        bool Found;
    };
    const std::vector<TCase> cases{
        {text("Lamp"), text("LAMP"), true},
        {text("\xCE\xA3\xCE\x91\xCE\xA3"), text("\xCF\x83\xCE\xB1\xCF\x82"), true},  // ΣΑΣ, σας
        {text("\xE2\x84\xAA"
              "1"),
         text("k1"), true},                                          // Kelvin sign
        {text("\xC7\x85"), text("\xC7\x86"), true},                  // ǅ, ǆ
        {text("\xF0\x90\x90\x80"), text("\xF0\x90\x90\xA8"), true},  // Deseret capital, small
        {text("stra\xC3\x9F"
              "e"),
         text("STRASSE"), false},
        {text("0001_a.txt"), text("0001_a.txt "), false},
        {QString(QChar(0xD801)) + u'x', QString(QChar(0xD801)) + u'X', true},  // a lone half
        {text("\xF0\x90\x90\x80"), QString(QChar(0xD801)), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Held.toStdString() + " / " + c.Asked.toStdString());
        // First confirms that Qt's case-insensitive compare gives the expected outcome, so the
        // index is checked against the same rule the search uses.
        ASSERT_EQ(QStringView(c.Held).compare(c.Asked, Qt::CaseInsensitive) == 0, c.Found);
        TDataTable t;
        ASSERT_TRUE(t.AddFieldDef(QStringLiteral("Name"), kFieldWideString, 64, true));
        ASSERT_TRUE(t.CreateDataSet() && t.Open());
        t.IndexField(0);
        ASSERT_TRUE(t.Append() && t.SetField(0, QStringLiteral("other")) && t.Post());
        ASSERT_TRUE(t.Append() && t.SetField(0, c.Held) && t.Post());
        // Row 0 holds "other" and row 1 the held name. Locate returns the row index or -1, and its
        // last argument chooses whether case is ignored.
        EXPECT_EQ(t.Locate(0, c.Asked, true), c.Found ? 1 : -1);
        EXPECT_EQ(t.Locate(0, c.Held, false), 1);
        // A name written over, deleted or taken by a pass goes from the count.
        ASSERT_TRUE(t.EditRow(1) && t.SetField(0, QStringLiteral("renamed")) && t.Post());
        EXPECT_EQ(t.Locate(0, c.Held, true), -1);
        EXPECT_EQ(t.Locate(0, u"RENAMED", true), 1);
        ASSERT_TRUE(t.EditRow(1) && t.SetField(0, c.Held) && t.Post());
        ASSERT_TRUE(t.Append() && t.SetField(0, c.Asked) && t.Post());
        // Row 1 is made current and deleted. The asked name, appended as row 2, then sits at row
        // 1, so a case-folded match still finds row 1.
        t.MoveTo(1);
        ASSERT_TRUE(t.Delete());
        EXPECT_EQ(t.Locate(0, c.Held, true), c.Found ? 1 : -1);
        // DeleteRows removes the rows the predicate picks, here the exact asked name, and returns
        // their count.
        EXPECT_EQ(t.DeleteRows([&](int row) { return t.Value(row, 0).toString() == c.Asked; }), 1);
        EXPECT_EQ(t.Locate(0, c.Asked, true), -1);
        EXPECT_EQ(t.Locate(0, u"OTHER", true), 0);
        // DeleteAll empties the rows and the name count with them.
        ASSERT_TRUE(t.DeleteAll());
        EXPECT_EQ(t.Locate(0, u"other", true), -1);
    }
}

TEST(DataTable, EditRulesAndConversions) {
    TDataTable t;
    // With no fields defined, neither opening nor creation succeeds. Field names clash ignoring
    // case, and an unknown type code is refused.
    EXPECT_FALSE(t.Open());
    EXPECT_FALSE(t.CreateDataSet());
    ASSERT_TRUE(t.AddFieldDef(QStringLiteral("Name"), kFieldWideString, 4, true));
    ASSERT_TRUE(t.AddFieldDef(QStringLiteral("N"), kFieldInteger, 0, false));
    EXPECT_FALSE(t.AddFieldDef(QStringLiteral("name"), kFieldString, 4, false));
    EXPECT_FALSE(t.AddFieldDef(QStringLiteral("X"), 99, 4, false));
    ASSERT_TRUE(t.CreateDataSet());
    ASSERT_TRUE(t.Open());
    // Writes need an Append or Edit in progress, and Edit needs a current row. A second Append
    // before Post fails.
    EXPECT_FALSE(t.SetField(0, QStringLiteral("x")));  // not editing
    EXPECT_FALSE(t.Edit());                            // no current row
    EXPECT_FALSE(t.Delete());
    ASSERT_TRUE(t.Append());
    EXPECT_FALSE(t.Append());
    // Text is cut to the field's size of 4, and an integer field refuses non-numeric text.
    EXPECT_TRUE(t.SetField(0, QStringLiteral("abcdef")));
    EXPECT_FALSE(t.SetField(1, QStringLiteral("twelve")));
    EXPECT_TRUE(t.SetField(1, QStringLiteral("12")));
    EXPECT_FALSE(t.SetField(u"missing", 1));
    ASSERT_TRUE(t.Post());
    EXPECT_EQ(t.Value(0, 0).toString(), u"abcd");
    EXPECT_EQ(t.Value(0, 1).toInt(), 12);
    EXPECT_FALSE(t.Value(5, 0).isValid());
    // Cancel drops the pending 13.
    ASSERT_TRUE(t.Edit());
    t.SetField(1, 13);
    t.Cancel();
    EXPECT_EQ(t.Value(0, 1).toInt(), 12);
    EXPECT_EQ(t.Locate(0, u"ABCD", false), -1);
    EXPECT_EQ(t.Locate(0, u"ABCD", true), 0);
    // Fields can no longer be added once the data set exists.
    EXPECT_FALSE(t.AddFieldDef(QStringLiteral("Late"), kFieldInteger, 0, false));
    // A text is never cut inside a character of two 16-bit units.
    ASSERT_TRUE(t.Edit());
    // abc plus U+1D11E is five 16-bit units. A cut at size 4 would fall between the pair's halves,
    // so the whole character is dropped.
    EXPECT_TRUE(t.SetField(0, QString::fromUtf8("abc\xF0\x9D\x84\x9E")));
    ASSERT_TRUE(t.Post());
    EXPECT_EQ(t.Value(0, 0).toString(), u"abc");
}

}  // namespace

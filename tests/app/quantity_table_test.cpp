// The table of quantities holds together: every name, data list column, log
// field, series key and file spelling is found once; a spelling or second
// name that is also a row reads the same record field; the column set-up's
// lists are numbered without gaps and offer only names with a value text.
#include "app/store/quantity_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace {

// A record whose every 32-bit word holds its own number, so that two rows
// give the same value only when they read the same field.
TQuantities NumberedRecord() {
    TQuantities q;
    static_assert(sizeof q % 4 == 0);
    std::uint32_t words[sizeof q / 4];
    for (std::uint32_t i = 0; i < sizeof q / 4; ++i) {
        // Float words 1.0f, 2.0f ...; the two 16-bit members share a word and
        // the integers read the same bits as distinct numbers.
        const float f = static_cast<float>(i + 1);
        std::memcpy(&words[i], &f, 4);
    }
    std::memcpy(&q, words, sizeof q);
    return q;
}

TEST(QuantityTable, EveryNameIsFoundAsItsOwnRow) {
    std::set<std::string> names;
    for (const TQuantityRow& row : kQuantityTable) {
        EXPECT_TRUE(names.insert(row.Name).second) << "twice: " << row.Name;
        EXPECT_EQ(FindQuantity(row.Name), &row) << row.Name;
    }
    EXPECT_EQ(FindQuantity("cct"), nullptr);
    EXPECT_EQ(FindQuantity("CCT "), nullptr);
    EXPECT_EQ(FindQuantity(""), nullptr);
}

TEST(QuantityTable, DataListColumnsLogFieldsAndSeriesKeysAreUnique) {
    std::set<std::uint32_t> ids;
    std::set<std::string> columns, logFields, keys;
    std::set<int> logOrders;
    for (const TQuantityRow& row : kQuantityTable) {
        if (row.Column.Id != 0) {
            EXPECT_TRUE(ids.insert(row.Column.Id).second) << row.Name;
            EXPECT_TRUE(columns.insert(row.Name).second) << row.Name;
            EXPECT_NE(row.Column.Label, nullptr) << row.Name;
            EXPECT_GT(row.Column.Size, 0u) << row.Name;
        }
        if (row.Log.Order != 0) {
            ASSERT_NE(row.Log.Name, nullptr) << row.Name;
            EXPECT_TRUE(logFields.insert(row.Log.Name).second) << row.Log.Name;
            EXPECT_TRUE(logOrders.insert(row.Log.Order).second) << row.Name;
        }
        if (row.Series.Key) {
            EXPECT_TRUE(keys.insert(row.Series.Key).second) << row.Series.Key;
            // A keyed series that reads the data set needs its field there.
            if (row.Series.Kind != TLogSeriesKind::NewestItem) {
                EXPECT_NE(row.Log.Order, 0) << row.Name;
            }
        }
    }
    // The log's number fields are numbered 1..n without a gap.
    ASSERT_FALSE(logOrders.empty());
    EXPECT_EQ(*logOrders.begin(), 1);
    EXPECT_EQ(*logOrders.rbegin(), static_cast<int>(logOrders.size()));
}

// Each quantity line of the measurement file has a key of its own, and a
// whole-number line is written only for a whole-number field (a float
// written as an integer would lose its fraction).
TEST(QuantityTable, MeasurementFileLinesHaveOneKeyEachAndAFormForTheirField) {
    TQuantities q{};
    std::set<std::string> keys;
    for (const TQuantityRow& row : kQuantityTable) {
        if (row.FileLine == TFileLine::None) continue;
        const std::string key = row.FileLineKey ? row.FileLineKey : FileHeaderOf(row);
        EXPECT_TRUE(keys.insert(key).second) << key;
        const bool whole = !std::holds_alternative<float*>(row.Field(q));
        EXPECT_EQ(row.FileLine == TFileLine::Integer, whole) << row.Name;
    }
    EXPECT_FALSE(keys.empty());
}

TEST(QuantityTable, SpellingsAndSecondNamesReadTheFieldOfTheirQuantity) {
    const TQuantities q = NumberedRecord();
    std::map<std::string, const TQuantityRow*> spellings;
    for (const TQuantityRow& row : kQuantityTable)
        for (const char* spelling : row.FileColumns) {
            if (!spelling) continue;
            EXPECT_TRUE(spellings.emplace(spelling, &row).second) << "twice: " << spelling;
            EXPECT_STRNE(spelling, row.Name);
            // A spelling that is also a name of the table reads the same field.
            if (const TQuantityRow* other = FindQuantity(spelling)) {
                EXPECT_EQ(other->Get(q), row.Get(q)) << spelling << " / " << row.Name;
            }
        }
    // The second spellings of the pages.
    for (const auto& [second, first] :
         std::vector<std::pair<const char*, const char*>>{{" X", "X"},
                                                          {" Y", "Y"},
                                                          {" Z", "Z"},
                                                          {"Lv", "LUX"},
                                                          {"lambdaD", "LambdaD"},
                                                          {"lambdaP", "LambdaP"},
                                                          {"lambdaPV", "LambdaPV"},
                                                          {"SP-ratio", "S/P"}}) {
        const TQuantityRow* a = FindQuantity(second);
        const TQuantityRow* b = FindQuantity(first);
        ASSERT_TRUE(a && b) << second;
        EXPECT_EQ(a->Get(q), b->Get(q)) << second;
    }
    // Otherwise every quantity with a data list column reads a field of its own.
    std::map<double, std::string> fieldOwner;
    for (const TQuantityRow& row : kQuantityTable) {
        if (row.Column.Id == 0) continue;
        const auto [it, fresh] = fieldOwner.emplace(row.Get(q), row.Name);
        EXPECT_TRUE(fresh) << row.Name << " reads the field of " << it->second;
    }
}

TEST(QuantityTable, TheHeaderAFileWritesReadsBackAsItsQuantity) {
    // A header is read back through the spellings: it must be the spelling
    // of a row that reads the same field ("Lv(nits)" of "LUX" reads as "Lv").
    const TQuantities q = NumberedRecord();
    for (const TQuantityRow& row : kQuantityTable) {
        const std::string header = FileHeaderOf(row);
        const TQuantityRow* readAs = nullptr;
        for (const TQuantityRow& other : kQuantityTable)
            for (const char* spelling : other.FileColumns)
                if (spelling && header == spelling) readAs = &other;
        if (!readAs) readAs = FindQuantity(header);
        ASSERT_NE(readAs, nullptr) << row.Name << " writes " << header;
        EXPECT_EQ(readAs->Get(q), row.Get(q)) << row.Name << " writes " << header;
    }
    EXPECT_EQ(QuantityRow("CCT"), FindQuantity("CCT"));
    EXPECT_EQ(QuantityRow("no such quantity"), nullptr);
}

TEST(QuantityTable, ColumnSetupListsAreNumberedAndOfferValueTexts) {
    std::map<TSetupList, std::vector<int>> orders;
    for (const TQuantityRow& row : kQuantityTable) {
        if (row.Setup.List == TSetupList::None) continue;
        orders[row.Setup.List].push_back(row.Setup.Order);
        // The pages show the chosen columns through the value texts.
        EXPECT_TRUE(row.Lookups & kQuantityText) << row.Name;
    }
    ASSERT_EQ(orders.size(), 3u);
    for (auto& [list, numbers] : orders) {
        std::sort(numbers.begin(), numbers.end());
        for (std::size_t i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(numbers[i], static_cast<int>(i) + 1) << static_cast<int>(list);
    }
}

TEST(QuantityTable, PercentQuantitiesShowAPercentUnit) {
    // A stored fraction shown times 100 must say so on the data list.
    for (const TQuantityRow& row : kQuantityTable)
        if (row.Times100) {
            EXPECT_STREQ(row.Unit, "%") << row.Name;
        }
}

}  // namespace

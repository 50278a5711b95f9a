// The Qt model of a data table follows the table's rows, labels and colours.
#include "app/window/data_table_model.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QSet>
#include <algorithm>
#include <vector>

#include "base/late_free.h"
#include "core/data_set_fixture.h"

namespace {

TEST_F(DataSetTest, ModelFollowsTheTable) {
    TDataTableModel model(&table);
    int inserted = 0, removed = 0, changed = 0, header = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    QObject::connect(&model, &QAbstractItemModel::headerDataChanged, [&] { ++header; });

    TSPTankItem* item = capture();
    item->UnitFlag = 1;
    cds.AddRow(item);
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 81);
    EXPECT_EQ(model.headerData(13, Qt::Horizontal).toString(), u"Lv");
    EXPECT_GE(header, 1);
    EXPECT_EQ(model.data(model.index(0, 14)).toString(), u"5234K");
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DecorationRole).value<QColor>(),
              QColor(0, 255, 0));  // palette entry 0: 65280

    cds.SetRowColor(u"0000", 255);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DecorationRole).value<QColor>(), QColor(255, 0, 0));
    cds.DeleteRow(u"0000");
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(model.rowCount(), 0);
}

// A remove resets the grid once and keeps the right rows, whether the rows
// it takes out are freed in place or by a freer on its own thread; either
// way nothing of them is held once the freer is through.
TEST_F(DataSetTest, RemovedRowsGoInOneResetAndAreFreedWhole) {
    struct TCase {
        const char* Name;
        bool Freer;
        bool All;  // DeleteAllRows, else DeleteRows of the rows `Gone` picks
        std::vector<int> Gone;
    };
    const TCase cases[] = {
        {"some, in place", false, false, {1, 3}},
        {"some, by the freer", true, false, {1, 3}},
        {"the first, by the freer", true, false, {0}},
        {"every row by name, by the freer", true, false, {0, 1, 2, 3}},
        {"all, in place", false, true, {}},
        {"all, by the freer", true, true, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLateFree freer;
        TDataTable rows;
        TOmlexCDS set(&rows, '.');
        if (c.Freer) rows.SetRowsFreer(&freer);
        TDataTableModel model(&rows);
        int resets = 0;
        QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
        // A copy of each row's text shares the row's own.
        QStringList names, texts;
        for (int i = 0; i < 4; ++i) {
            set.AddRow(capture());
            names << rows.Value(i, u"Name").toString();
            texts << rows.Value(i, u"ID").toString();
        }
        QSet<QString> gone;
        QStringList kept;
        for (int i = 0; i < 4; ++i) {
            const bool goes = c.All || std::find(c.Gone.begin(), c.Gone.end(), i) != c.Gone.end();
            if (goes)
                gone.insert(names[i]);
            else
                kept << names[i];
        }
        if (c.All)
            ASSERT_TRUE(set.DeleteAllRows());
        else
            ASSERT_EQ(set.DeleteRows(gone), static_cast<int>(gone.size()));
        EXPECT_EQ(resets, 1);
        QStringList left;
        for (int row = 0; row < rows.RowCount(); ++row) left << rows.Value(row, u"Name").toString();
        EXPECT_EQ(left, kept);
        freer.Drain();
        for (int i = 0; i < 4; ++i)  // a removed row's text is held by the copy alone
            EXPECT_EQ(texts[i].isDetached(), gone.contains(names[i])) << names[i].toStdString();
    }
}

}  // namespace

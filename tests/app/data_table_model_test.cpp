// The Qt model of a data table follows the table's rows, labels and colours.
#include "app/window/data_table_model.h"

#include <gtest/gtest.h>

#include <QColor>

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

}  // namespace

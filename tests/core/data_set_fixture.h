// A measurement data set on its table, with a store that makes the items,
// for the tests of the data set and of the views that show it.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <cstring>

#include "app/store/data_table.h"
#include "app/store/omlex_cds.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"

struct DataSetTest : ::testing::Test {
    TDataTable table;
    TSPTankQMgr store;
    TOmlexCDS cds{&table, '.'};

    DataSetTest() {
        store.Now = [] { return QDateTime(QDate(2021, 1, 28), QTime(14, 5, 9)); };
    }
    TSPTankItem* capture(const char16_t* model = u"RX610T") {
        TMeasureResult* r = SpcNewResult();
        r->Cct = 5234;
        r->DominantWl = 589.0f;
        r->Yxy[1] = 0.31271f;
        r->IntegrationTime = 100;
        std::strcpy(r->IdText, "ID-0123456789-ABCDEFGHIJ");
        TSPTankItem* item = store.AddMeasurement(r, model, u"12345678");
        SpcFreeResult(r);
        return item;
    }
    QString cell(int row, const char* field) const {
        return table.Value(row, QString::fromLatin1(field)).toString();
    }
    QString label(const char* field) const {
        return table.FieldAt(table.FieldIndex(QString::fromLatin1(field))).DisplayLabel;
    }
};

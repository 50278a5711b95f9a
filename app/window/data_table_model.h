// A Qt model of a TDataTable, for the measurement grids.
#pragma once

#include <QAbstractTableModel>

#include "app/store/data_table.h"

// A Qt model of a TDataTable: one column per field with its display label;
// booleans also as check states, the "Color" column also as a colour. Only
// the field made editable takes typed text (the table's own edit and post).
class TDataTableModel : public QAbstractTableModel, private TDataTable::Listener {
    Q_OBJECT
public:
    explicit TDataTableModel(TDataTable* table, QObject* parent = nullptr);
    ~TDataTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The one field typed into (-1: none, the default).
    void SetEditableField(int field) { editable_ = field; }

signals:
    // The user typed another text into the editable field of the row.
    void FieldTyped(int row);

private:
    void BeforeRowInserted(int row) override;
    void AfterRowInserted() override;
    void BeforeRowRemoved(int row) override;
    void AfterRowRemoved() override;
    void RowChanged(int row) override;
    void FieldOfAllRowsChanged(int field) override;
    void FieldLabelChanged(int field) override;
    void BeforeReset() override;
    void AfterReset() override;

    TDataTable* table_;
    int editable_ = -1;
};

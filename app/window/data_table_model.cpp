/*
 * Shows a TDataTable as a flat Qt table and registers itself as the table's listener. Each insert,
 * remove, change and reset notice from the table becomes the begin/end call or change signal that
 * views expect. Cells are read straight from the table on each request. The one editable column
 * writes through the table's edit, set and post sequence and raises FieldTyped when the text
 * changes. A null table gives an empty model, and the destructor clears the listener so the table
 * stops calling a destroyed model.
 */
#include "app/window/data_table_model.h"

#include <QColor>

TDataTableModel::TDataTableModel(TDataTable* table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
    if (table_) table_->SetListener(this);
}

TDataTableModel::~TDataTableModel() {
    if (table_) table_->SetListener(nullptr);
}

int TDataTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for children, and a flat table has none.
    return parent.isValid() || !table_ ? 0 : table_->RowCount();
}

int TDataTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !table_ ? 0 : table_->FieldCount();
}

QVariant TDataTableModel::data(const QModelIndex& index, int role) const {
    if (!table_ || !index.isValid()) return QVariant();
    const QVariant v = table_->Value(index.row(), index.column());
    const TDataTable::Field& f = table_->FieldAt(index.column());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return v;
        case Qt::CheckStateRole:
            // Only boolean fields that hold a value get a check box; a null value shows none.
            if (f.Type == kFieldBoolean && v.isValid())
                return v.toBool() ? Qt::Checked : Qt::Unchecked;
            return QVariant();
        case Qt::DecorationRole:
            if (f.Name == u"Color" && v.isValid()) {
                // Windows colour value: red in the low byte, blue in the third.
                const int c = v.toInt();
                // For example, 0x0080FF gives red 255, green 128, blue 0.
                return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
            }
            return QVariant();
        default:
            return QVariant();
    }
}

QVariant TDataTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Anything other than the horizontal display label of an existing field falls back to the base
    // class.
    if (!table_ || orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= table_->FieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return table_->FieldAt(section).DisplayLabel;
}

Qt::ItemFlags TDataTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Every other cell keeps the base flags and cannot be edited.
    if (index.isValid() && index.column() == editable_) f |= Qt::ItemIsEditable;
    return f;
}

bool TDataTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!table_ || !index.isValid() || role != Qt::EditRole || index.column() != editable_)
        return false;
    // The old value is read before the edit, so posting the same text raises no FieldTyped.
    const QVariant before = table_->Value(index.row(), index.column());
    if (!table_->EditRow(index.row())) return false;
    // A refused value cancels the open edit so the table does not stay in edit mode.
    if (!table_->SetField(index.column(), value)) {
        table_->Cancel();
        return false;
    }
    if (!table_->Post()) return false;
    // The compare is done as text, so 5 and "5" count as the same input.
    if (before.toString() != value.toString()) emit FieldTyped(index.row());
    return true;
}

// Each pair brackets a single row, which matches the table's one-row notices.
void TDataTableModel::BeforeRowInserted(int row) { beginInsertRows(QModelIndex(), row, row); }
void TDataTableModel::AfterRowInserted() { endInsertRows(); }
void TDataTableModel::BeforeRowRemoved(int row) { beginRemoveRows(QModelIndex(), row, row); }
void TDataTableModel::AfterRowRemoved() { endRemoveRows(); }
void TDataTableModel::RowChanged(int row) {
    // The range covers every column of the row, so text, check and colour roles are all read
    // again.
    emit dataChanged(index(row, 0), index(row, table_->FieldCount() - 1));
}
void TDataTableModel::FieldOfAllRowsChanged(int field) {
    // The range spans every row of one column; for example, a changed Color field redraws the
    // decoration in each row.
    emit dataChanged(index(0, field), index(table_->RowCount() - 1, field));
}
void TDataTableModel::FieldLabelChanged(int field) {
    emit headerDataChanged(Qt::Horizontal, field, field);
}
// Views drop all their indexes between these two calls while the table rebuilds rows and fields.
void TDataTableModel::BeforeReset() { beginResetModel(); }
void TDataTableModel::AfterReset() { endResetModel(); }

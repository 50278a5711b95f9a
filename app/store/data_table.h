// An in-memory table with named, typed columns, a current row with an edit
// buffer, and a case-insensitive lookup by one column: the data set behind the
// measurement grids (app/window/data_table_model.h shows it in a Qt view).
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <vector>

// Field type codes of the data set.
enum TFieldType : std::uint32_t {
    kFieldString = 1,   // 8-bit text of at most `size` characters
    kFieldInteger = 3,  // 32-bit integer
    kFieldBoolean = 5,
    kFieldWideString = 24,  // 16-bit text of at most `size` characters
};

class TLateFree;

class TDataTable {
public:
    struct Field {
        QString Name;
        std::uint32_t Type = kFieldString;
        int Size = 0;
        bool Required = false;
        QString DisplayLabel;
        int DisplayWidth = 0;
    };

    // Told about every change, so that a view can follow the table.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void BeforeRowInserted(int row) = 0;
        virtual void AfterRowInserted() = 0;
        virtual void BeforeRowRemoved(int row) = 0;
        virtual void AfterRowRemoved() = 0;
        virtual void RowChanged(int row) = 0;
        // One field of every row changed.
        virtual void FieldOfAllRowsChanged(int field) = 0;
        virtual void FieldLabelChanged(int field) = 0;
        virtual void BeforeReset() = 0;
        virtual void AfterReset() = 0;
    };

    enum class State { Inactive, Browse, Edit, Insert };

    // Definition, while inactive and before CreateDataSet. False for a
    // duplicate name (compared ignoring case), an unknown type or an active table.
    bool AddFieldDef(const QString& name, std::uint32_t type, int size, bool required);
    // Creates the fields from the definitions (no rows); false when there are
    // none or the table is active. Labels default to the names, widths to 0.
    bool CreateDataSet();
    // Opens a created table; false when it has no fields.
    bool Open();
    State CurrentState() const { return state_; }
    bool Active() const { return state_ != State::Inactive; }

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    const Field& FieldAt(int field) const { return fields_[static_cast<std::size_t>(field)]; }
    // Index of the field with that name (exact), or -1.
    int FieldIndex(QStringView name) const;
    bool SetDisplayLabel(int field, const QString& label);
    bool SetDisplayWidth(int field, int width);

    int RowCount() const { return static_cast<int>(rows_.size()); }
    int CurrentRow() const { return current_; }
    // Makes the row current (a row out of range changes nothing).
    void MoveTo(int row) {
        if (row >= 0 && row < RowCount()) current_ = row;
    }
    // The stored value (an invalid QVariant for an unset cell).
    QVariant Value(int row, int field) const;
    QVariant Value(int row, QStringView fieldName) const;

    // Makes the first row whose field equals text current; its index, or -1
    // (the current row is kept).
    int Locate(int field, QStringView text, bool caseInsensitive);
    // Keeps the texts of one field (-1: none) counted by their case-folded
    // form, so that a Locate on it of a text no row holds answers without
    // reading the rows: a list of thousands of rows checks each row it
    // adds for its name.
    void IndexField(int field);
    // The key two texts share exactly when Locate ignoring case finds one
    // for the other.
    static QString FoldedKey(QStringView text);
    // Starts a new row (insert state) or edits the current row (edit state).
    bool Append();
    bool Edit();
    // Makes `row` current and edits it; false for no such row or outside
    // browse state.
    bool EditRow(int row);
    // Writes a field of the row being edited or inserted; texts are cut to
    // the field's size, values converted to the field's type. False outside
    // edit and insert state, for an unknown field or an unconvertible value.
    bool SetField(int field, const QVariant& value);
    bool SetField(QStringView fieldName, const QVariant& value);
    // Stores the edited or inserted row; false outside edit and insert state.
    bool Post();
    void Cancel();
    // Deletes the current row; false when there is none or a row is being edited.
    bool Delete();
    // Deletes every row at once (one reset of a view); false while a row is
    // being edited.
    bool DeleteAll();
    // Deletes the rows `gone` picks in one pass (one reset of a view, none
    // when it picks none); the rows deleted, or -1 while a row is being
    // edited. No row is current afterwards.
    int DeleteRows(const std::function<bool(int row)>& gone);
    // Writes one field of every row (converted as SetField does; one change
    // told); false outside browse state, for an unknown field or an
    // unconvertible value.
    bool SetFieldOfAllRows(int field, const QVariant& value);
    // Tells the view that the field's shown text changed in every row while
    // its values did not (a view that adds to the value a text taken from
    // outside the row, as a unit, shows it anew).
    void FieldShownChanged(int field);

    void SetListener(Listener* listener) { listener_ = listener; }
    // The rows DeleteRows and DeleteAll take out are freed on this freer's
    // thread (thousands of rows take tens of milliseconds to free); null,
    // as at first: freed in place. The freer must outlive the table.
    void SetRowsFreer(TLateFree* freer) { freer_ = freer; }

private:
    QVariant converted(const Field& f, const QVariant& value, bool* ok) const;
    void freeRows(std::vector<std::vector<QVariant>>&& rows);
    // The indexed field's counts: a row's value in or out; all rows again.
    void countIndexed(const std::vector<QVariant>& row, int step);
    void reindex();

    std::vector<Field> defs_;
    std::vector<Field> fields_;
    QHash<QString, int> fieldIndex_;
    std::vector<std::vector<QVariant>> rows_;
    std::vector<QVariant> buffer_;
    State state_ = State::Inactive;
    int current_ = -1;
    Listener* listener_ = nullptr;
    TLateFree* freer_ = nullptr;
    int indexed_ = -1;
    QHash<QString, int> indexCounts_;
};

// The log data set: one record per sample logged since the last Delete,
// with the sample's identity, every logged quantity as a number and the
// spectrum as one column per nm from 350 to 800 nm (normalised to the peak,
// as the result stores it). The page owns the table; TLogCDS fills it.
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <deque>
#include <vector>

struct TLogTankItem;

enum class TLogFieldType : std::uint8_t { Integer, Text, Float };

// What a field reads of its record.
enum class TLogFieldSource : std::uint8_t {
    Id,    // the number the record was appended with
    Type,  // "Data" for a captured item, "File" for one read from a file
    Name,  // the item's texts; the time as a table writes it
    Model,
    SN,
    Time,
    Memo,      // empty
    Quantity,  // the quantity field of place Slot (a spectrum end among them)
    Spectrum,  // the spectrum's value at Slot nm
};

struct TLogFieldDef {
    QString Name;
    TLogFieldType Type;
    int Size;  // characters of a text field, else 0
    bool Required;
    TLogFieldSource Source;
    int Slot = 0;  // see TLogFieldSource
};

// First and last wavelength of the spectrum columns.
constexpr int kLogCdsFirstNm = 350;
constexpr int kLogCdsLastNm = 800;

// An in-memory table of fixed fields over the log's items. A record holds
// no values of its own: it names its item and reads the item's texts,
// quantities and spectrum when a field is asked for (integer and float
// fields as doubles, texts cut to their field's size; a spectrum field
// outside the spectrum's whole-nm range reads 0). The items are not owned:
// each must outlive its record (the page empties the table before it drops
// the items), and an item is not changed once it has a record.
class TLogDataSet {
public:
    struct Record {
        const TLogTankItem* Item = nullptr;
        std::int32_t Id = 0;
        std::uint32_t NameHash = 0;  // of the case-folded name
    };

    // Adds a field definition (before Open).
    void AddField(const QString& name, TLogFieldType type, int size, bool required,
                  TLogFieldSource source, int slot = 0);
    // Fixes the fields; records can be appended from now on.
    void Open() { open_ = true; }
    bool IsOpen() const { return open_; }

    const std::vector<TLogFieldDef>& Fields() const { return fields_; }
    // Index of the field of that exact name, -1 when there is none.
    int FieldIndex(QStringView name) const;
    int RecordCount() const { return static_cast<int>(records_.size()); }
    const Record& At(int record) const { return records_[static_cast<std::size_t>(record)]; }

    // Value of a numeric field (0 for a text field or an index outside).
    double Number(int record, QStringView field) const;
    double Number(int record, int field) const;
    QString Text(int record, QStringView field) const;

    // The index of a record whose "Name" equals name ignoring letter case,
    // -1 when there is none.
    int FindName(QStringView name) const;

    // Appends a record of the item with the number id, unless the item is
    // null, the table is not open or a record's name equals the item's
    // ignoring letter case: false then, and nothing changed.
    bool Append(const TLogTankItem* item, int id);
    // Removes every record.
    void Empty();

private:
    QString text(const Record& record, const TLogFieldDef& def) const;
    // The record of that case-folded name and its hash, -1 for none.
    int findFolded(const QString& folded, std::uint32_t hash) const;
    void index(int record);

    std::vector<TLogFieldDef> fields_;
    QHash<QString, int> fieldIndex_;
    std::deque<Record> records_;  // grows without moving or spare room
    // Open addressing over the records by name: record + 1, 0 for a free
    // slot; at most half the slots are taken.
    std::vector<std::int32_t> names_;
    bool open_ = false;
};

class TLogCDS {
public:
    // Keeps the table (not owned) and defines its fields.
    explicit TLogCDS(TLogDataSet* dataSet);

    // Adds the 527 field definitions and opens the table.
    void DefineFields();
    // Appends one record reading the item (which must outlive it): 1, or 0
    // (nothing changed) when a record of the item's name (letter case
    // ignored) exists or the item is null.
    int AppendRecord(const TLogTankItem* item, int id);
    // Empties the table.
    void Clear();

    TLogDataSet* DataSet() const { return dataSet_; }

private:
    TLogDataSet* dataSet_;
};

// The log data set: one record per sample logged since the last Delete,
// with the sample's identity, every logged quantity as a number and the
// spectrum as one column per nm from 350 to 800 nm (normalised to the peak,
// as the result stores it). The page owns the table; TLogCDS fills it.
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

struct TLogTankItem;

enum class TLogFieldType : std::uint8_t { Integer, Text, Float };

struct TLogFieldDef {
    QString Name;
    TLogFieldType Type;
    int Size;  // characters of a text field, else 0
    bool Required;
    int Slot;               // index into the record's texts or numbers; nm of a spectrum field
    bool Spectral = false;  // a float field read from the record's spectrum
};

// First and last wavelength of the spectrum columns.
constexpr int kLogCdsFirstNm = 350;
constexpr int kLogCdsLastNm = 800;

// An in-memory table of fixed fields. Integer and float fields are held as
// doubles, text fields as texts cut to their size; a spectrum field (one
// per nm) reads the record's spectrum, whose float values the record shares
// with the log item they came from rather than holding a copy.
class TLogDataSet {
public:
    // Values of whole nm from FirstNm on (Count of them), shared and never
    // written; a spectrum field outside them reads 0.
    struct Spectrum {
        std::shared_ptr<const float[]> Values;
        int FirstNm = 0;
        int Count = 0;
    };
    struct Record {
        std::array<QString, 7> Texts;
        std::vector<double> Numbers;
        Spectrum Spectral;
    };

    // Adds a field definition (before Open).
    void AddField(const QString& name, TLogFieldType type, int size, bool required);
    // Adds a float field of the spectrum's value at nm (before Open).
    void AddSpectrumField(const QString& name, int nm);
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

    // Appends a record (zero numbers, empty texts) and gives it to fill.
    Record& Append();
    // Sets a field of a record being filled; a text is cut to the field's size.
    void SetNumber(Record& record, int field, double value) const;
    void SetText(Record& record, int field, const QString& text) const;
    // Gives a record being filled its spectrum.
    static void SetSpectrum(Record& record, Spectrum spectrum) {
        record.Spectral = std::move(spectrum);
    }
    // Makes an appended record findable by its name.
    void Post(int record);
    // Removes every record.
    void Empty();

private:
    std::vector<TLogFieldDef> fields_;
    QHash<QString, int> fieldIndex_;
    std::deque<Record> records_;  // grows without moving or spare room
    QHash<QString, int> names_;   // case-folded "Name" -> record
    int textCount_ = 0;
    int numberCount_ = 0;
    int nameField_ = -1;
    bool open_ = false;
};

class TLogCDS {
public:
    // Keeps the table (not owned) and defines its fields.
    explicit TLogCDS(TLogDataSet* dataSet);

    // Adds the 527 field definitions and opens the table.
    void DefineFields();
    // Appends one record for the item: 1, or 0 (nothing changed) when a
    // record of the item's name (letter case ignored) exists or the item is
    // null.
    int AppendRecord(const TLogTankItem* item, int id);
    // Empties the table.
    void Clear();

    TLogDataSet* DataSet() const { return dataSet_; }

private:
    TLogDataSet* dataSet_;
};

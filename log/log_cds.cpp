/*
 * Shows logged measurements as a table of named fields: Id, six text fields, 69 number fields and
 * one float field for each whole nm from kLogCdsFirstNm to kLogCdsLastNm. TLogCDS defines the
 * fields on the data set and opens it; after that no field can be added, and records can be
 * appended only while it is open. A record keeps a pointer to its item, an id and a name hash, and
 * every value is worked out from the item's result when it is read. Names are unique regardless of
 * case, kept in an open-addressing table of record numbers plus one.
 */
#include "log/log_cds.h"

#include <algorithm>
#include <array>

#include "app/store/log_item.h"
#include "app/store/quantity_table.h"
#include "app/store/sp_tank_q.h"
#include "app/store/text8_decode.h"
#include "colour/records.h"
#include "files/measurement_table.h"
#include "files/reader_steps.h"

namespace {

// One number field: a quantity of the table of quantities, or an end of
// the spectrum's range.
struct TNumberField {
    const char* name = nullptr;
    TLogFieldType type = TLogFieldType::Float;
    const TQuantityRow* quantity = nullptr;  // null: a spectrum end
    // Used only when quantity is null: picks the spectrum's end instead of its start.
    bool longEnd = false;
};

constexpr int kNumberFieldCount = 69;
// The two spectrum ends follow the quantity field of this place.
constexpr int kSpectrumEndsAfter = 51;

// Fields 8 to 76, in field order (after the seven identity fields).
constexpr std::array<TNumberField, kNumberFieldCount> MakeNumbers() {
    std::array<TNumberField, kNumberFieldCount> fields{};
    for (const TQuantityRow& row : kQuantityTable) {
        const int order = row.Log.Order;
        if (order == 0) continue;
        // Table rows of order 0 are not logged. Order 1 goes to slot 0 and order 51 to slot 50,
        // while order 52 goes to slot 53, leaving slots 51 and 52 for the two spectrum ends.
        const int at = order <= kSpectrumEndsAfter ? order - 1 : order + 1;
        fields[static_cast<std::size_t>(at)] = {
            row.Log.Name, row.Log.Integer ? TLogFieldType::Integer : TLogFieldType::Float, &row};
    }
    fields[kSpectrumEndsAfter] = {"Short", TLogFieldType::Integer};
    fields[kSpectrumEndsAfter + 1] = {"Long", TLogFieldType::Integer, nullptr, true};
    return fields;
}
constexpr std::array<TNumberField, kNumberFieldCount> kNumbers = MakeNumbers();
// A slot that no table row and no spectrum end filled stops the build.
static_assert(std::all_of(kNumbers.begin(), kNumbers.end(),
                          [](const TNumberField& f) { return f.name != nullptr; }),
              "every number field has a quantity of the table or a spectrum end");

// Spectrum ends go through TruncToInt. A Whole quantity does too, after conversion to float, and
// any other quantity is returned as Get gives it.
double NumberOf(const TNumberField& f, const TLogResult& r) {
    if (!f.quantity) return TruncToInt(f.longEnd ? r.Spectrum.EndNm : r.Spectrum.StartNm);
    const double v = f.quantity->Get(r);
    return f.quantity->Log.Whole ? TruncToInt(static_cast<float>(v)) : v;
}

}  // namespace

// ---------------------------------------------------------------------------
// TLogDataSet

void TLogDataSet::AddField(const QString& name, TLogFieldType type, int size, bool required,
                           TLogFieldSource source, int slot) {
    // Ignored once the set is open. A second field of the same name takes over the name's index,
    // while both definitions stay in the list.
    if (open_) return;
    fieldIndex_.insert(name, static_cast<int>(fields_.size()));
    fields_.push_back(TLogFieldDef{name, type, size, required, source, slot});
}

// -1 for an unknown name, which Number and Text treat as out of range.
int TLogDataSet::FieldIndex(QStringView name) const {
    const auto it = fieldIndex_.constFind(name.toString());
    return it == fieldIndex_.constEnd() ? -1 : *it;
}

double TLogDataSet::Number(int record, QStringView field) const {
    return Number(record, FieldIndex(field));
}

double TLogDataSet::Number(int record, int field) const {
    // An unknown record or field gives 0.0, as does any text field.
    if (record < 0 || record >= RecordCount() || field < 0 ||
        field >= static_cast<int>(fields_.size()))
        return 0.0;
    const TLogFieldDef& def = fields_[static_cast<std::size_t>(field)];
    const Record& rec = At(record);
    const TLogResult& r = rec.Item->Result;
    switch (def.Source) {
        case TLogFieldSource::Id:
            return rec.Id;
        case TLogFieldSource::Quantity:
            return NumberOf(kNumbers[static_cast<std::size_t>(def.Slot)], r);
        case TLogFieldSource::Spectrum: {
            // The values of whole nm from the start on, while the wavelength
            // is not past the spectrum's end (350-800 nm have columns).
            const TLogSpectrum& s = r.Spectrum;
            const std::int64_t start = TruncToInt(s.StartNm);
            // Slot is the wavelength in nm. With a start of 380.0, the 400nm field reads
            // Values[20], and the 370nm field gives i = -10 and so 0.0.
            const std::int64_t i = def.Slot - start;
            if (i < 0 || i >= SpcValidCount(&s) || !(static_cast<float>(start + i) <= s.EndNm))
                return 0.0;
            return static_cast<double>(s.Values[static_cast<std::size_t>(i)]);
        }
        default:
            return 0.0;  // a text
    }
}

QString TLogDataSet::text(const Record& rec, const TLogFieldDef& def) const {
    const TLogTankItem& item = *rec.Item;
    switch (def.Source) {
        case TLogFieldSource::Type:
            return item.Live ? QStringLiteral("Data") : QStringLiteral("File");
        case TLogFieldSource::Name:
            return item.Name;
        case TLogFieldSource::Model:
            return FieldText(item.Model);
        case TLogFieldSource::SN:
            return FieldText(item.SN);
        case TLogFieldSource::Time:
            return TableTimeText(FieldText(item.Time));
        default:
            return QString();
    }
}

// Only Text fields give text. A longer value is cut to the field's Size, so a 300-character name
// comes back as 256.
QString TLogDataSet::Text(int record, QStringView field) const {
    const int f = FieldIndex(field);
    if (record < 0 || record >= RecordCount() || f < 0) return QString();
    const TLogFieldDef& def = fields_[static_cast<std::size_t>(f)];
    if (def.Type != TLogFieldType::Text) return QString();
    QString t = text(At(record), def);
    if (t.size() > def.Size) t = CutToUnits(t, def.Size).toString();
    return t;
}

namespace {

std::uint32_t nameHash(const QString& folded) {
    return static_cast<std::uint32_t>(qHash(folded, 0));
}

}  // namespace

// Linear probing from hash & mask, so the table size is kept a power of two (64, doubled). An
// empty slot ends the search, and a stored value n stands for record n-1. The hash is compared
// before the folded names.
int TLogDataSet::findFolded(const QString& folded, std::uint32_t hash) const {
    if (names_.empty()) return -1;
    const std::size_t mask = names_.size() - 1;
    for (std::size_t i = hash & mask; names_[i] != 0; i = (i + 1) & mask) {
        const int record = names_[i] - 1;
        const Record& r = At(record);
        if (r.NameHash == hash && r.Item->Name.toCaseFolded() == folded) return record;
    }
    return -1;
}

int TLogDataSet::FindName(QStringView name) const {
    const QString folded = name.toString().toCaseFolded();
    return findFolded(folded, nameHash(folded));
}

// Takes the first empty slot from the hash on; Append's growth rule always leaves one free.
void TLogDataSet::index(int record) {
    const std::size_t mask = names_.size() - 1;
    std::size_t i = At(record).NameHash & mask;
    while (names_[i] != 0) i = (i + 1) & mask;
    names_[i] = record + 1;
}

// A null item, a closed set or a name equal to a stored one, ignoring case, appends nothing and
// returns false.
bool TLogDataSet::Append(const TLogTankItem* item, int id) {
    if (!item || !open_) return false;
    const QString folded = item->Name.toCaseFolded();
    const std::uint32_t hash = nameHash(folded);
    if (findFolded(folded, hash) >= 0) return false;
    records_.push_back(Record{item, id, hash});
    const std::size_t taken = records_.size();
    // The first record grows the empty table to 64 slots. With 64 slots the 33rd record gives 66 >
    // 64, so there are 128 slots and all 33 records are placed again.
    if (2 * taken > names_.size()) {
        // Twice the slots, every record placed again.
        names_.assign(std::max<std::size_t>(64, 2 * names_.size()), 0);
        for (std::size_t r = 0; r < taken; ++r) index(static_cast<int>(r));
    } else {
        index(static_cast<int>(taken - 1));
    }
    return true;
}

// Drops the records and the name table; the fields and the open state stay.
void TLogDataSet::Empty() {
    records_ = {};
    names_ = {};
}

// ---------------------------------------------------------------------------
// TLogCDS

TLogCDS::TLogCDS(TLogDataSet* dataSet) : dataSet_(dataSet) { DefineFields(); }

// Does nothing without a set or once it is open, so the fields are defined once. Their order fixes
// the indexes: Id is field 0, the text fields come next, then the numbers, then the wavelengths.
void TLogCDS::DefineFields() {
    if (!dataSet_ || dataSet_->IsOpen()) return;
    TLogDataSet& d = *dataSet_;
    using S = TLogFieldSource;
    const auto text = TLogFieldType::Text;
    d.AddField(QStringLiteral("Id"), TLogFieldType::Integer, 0, true, S::Id);
    d.AddField(QStringLiteral("Type"), text, 4, true, S::Type);
    d.AddField(QStringLiteral("Name"), text, 256, true, S::Name);
    d.AddField(QStringLiteral("Model"), text, 16, true, S::Model);
    d.AddField(QStringLiteral("SN"), text, 8, true, S::SN);
    d.AddField(QStringLiteral("Time"), text, 19, true, S::Time);
    d.AddField(QStringLiteral("Memo"), text, 256, false, S::Memo);
    for (std::size_t i = 0; i < kNumbers.size(); ++i)
        d.AddField(QString::fromLatin1(kNumbers[i].name), kNumbers[i].type, 0, true, S::Quantity,
                   static_cast<int>(i));
    // Each wavelength field is named like "400nm" and keeps the nm as its slot.
    for (int nm = kLogCdsFirstNm; nm <= kLogCdsLastNm; ++nm)
        d.AddField(QString::number(nm) + QStringLiteral("nm"), TLogFieldType::Float, 0, false,
                   S::Spectrum, nm);
    d.Open();
}

// 1 when the record went in, 0 when there is no set or Append refused it.
int TLogCDS::AppendRecord(const TLogTankItem* item, int id) {
    return dataSet_ && dataSet_->Append(item, id) ? 1 : 0;
}

void TLogCDS::Clear() {
    if (dataSet_ && dataSet_->RecordCount() > 0) dataSet_->Empty();
}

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
        const int at = order <= kSpectrumEndsAfter ? order - 1 : order + 1;
        fields[static_cast<std::size_t>(at)] = {
            row.Log.Name, row.Log.Integer ? TLogFieldType::Integer : TLogFieldType::Float, &row};
    }
    fields[kSpectrumEndsAfter] = {"Short", TLogFieldType::Integer};
    fields[kSpectrumEndsAfter + 1] = {"Long", TLogFieldType::Integer, nullptr, true};
    return fields;
}
constexpr std::array<TNumberField, kNumberFieldCount> kNumbers = MakeNumbers();
static_assert(std::all_of(kNumbers.begin(), kNumbers.end(),
                          [](const TNumberField& f) { return f.name != nullptr; }),
              "every number field has a quantity of the table or a spectrum end");

double NumberOf(const TNumberField& f, const TLogResult& r) {
    if (!f.quantity) return TruncToInt(f.longEnd ? r.Spectrum.EndNm : r.Spectrum.StartNm);
    const double v = f.quantity->Get(r);
    return f.quantity->Log.Whole ? TruncToInt(static_cast<float>(v)) : v;
}

// Field index of the first number field.
constexpr int kFirstNumberField = 7;

}  // namespace

// ---------------------------------------------------------------------------
// TLogDataSet

void TLogDataSet::AddField(const QString& name, TLogFieldType type, int size, bool required) {
    if (open_) return;
    const int slot = type == TLogFieldType::Text ? textCount_++ : numberCount_++;
    if (type == TLogFieldType::Text && textCount_ > static_cast<int>(Record{}.Texts.size())) {
        --textCount_;
        return;
    }
    fieldIndex_.insert(name, static_cast<int>(fields_.size()));
    if (name == u"Name") nameField_ = static_cast<int>(fields_.size());
    fields_.push_back(TLogFieldDef{name, type, size, required, slot});
}

void TLogDataSet::AddSpectrumField(const QString& name, int nm) {
    if (open_) return;
    fieldIndex_.insert(name, static_cast<int>(fields_.size()));
    fields_.push_back(TLogFieldDef{name, TLogFieldType::Float, 0, false, nm, true});
}

int TLogDataSet::FieldIndex(QStringView name) const {
    const auto it = fieldIndex_.constFind(name.toString());
    return it == fieldIndex_.constEnd() ? -1 : *it;
}

double TLogDataSet::Number(int record, QStringView field) const {
    return Number(record, FieldIndex(field));
}

double TLogDataSet::Number(int record, int field) const {
    if (record < 0 || record >= RecordCount() || field < 0 ||
        field >= static_cast<int>(fields_.size()))
        return 0.0;
    const TLogFieldDef& def = fields_[static_cast<std::size_t>(field)];
    if (def.Type == TLogFieldType::Text) return 0.0;
    const Record& r = At(record);
    if (!def.Spectral) return r.Numbers[static_cast<std::size_t>(def.Slot)];
    const std::int64_t i = static_cast<std::int64_t>(def.Slot) - r.Spectral.FirstNm;
    return r.Spectral.Values && i >= 0 && i < r.Spectral.Count
               ? static_cast<double>(r.Spectral.Values[i])
               : 0.0;
}

QString TLogDataSet::Text(int record, QStringView field) const {
    const int f = FieldIndex(field);
    if (record < 0 || record >= RecordCount() || f < 0) return QString();
    const TLogFieldDef& def = fields_[static_cast<std::size_t>(f)];
    if (def.Type != TLogFieldType::Text) return QString();
    return At(record).Texts[static_cast<std::size_t>(def.Slot)];
}

int TLogDataSet::FindName(QStringView name) const {
    return names_.value(name.toString().toCaseFolded(), -1);
}

TLogDataSet::Record& TLogDataSet::Append() {
    records_.emplace_back();
    records_.back().Numbers.assign(static_cast<std::size_t>(numberCount_), 0.0);
    return records_.back();
}

void TLogDataSet::SetNumber(Record& record, int field, double value) const {
    if (field < 0 || field >= static_cast<int>(fields_.size())) return;
    const TLogFieldDef& def = fields_[static_cast<std::size_t>(field)];
    if (def.Type != TLogFieldType::Text && !def.Spectral)
        record.Numbers[static_cast<std::size_t>(def.Slot)] = value;
}

void TLogDataSet::SetText(Record& record, int field, const QString& text) const {
    if (field < 0 || field >= static_cast<int>(fields_.size())) return;
    const TLogFieldDef& def = fields_[static_cast<std::size_t>(field)];
    if (def.Type == TLogFieldType::Text)
        record.Texts[static_cast<std::size_t>(def.Slot)] = CutToUnits(text, def.Size).toString();
}

void TLogDataSet::Post(int record) {
    if (record < 0 || record >= RecordCount() || nameField_ < 0) return;
    const int slot = fields_[static_cast<std::size_t>(nameField_)].Slot;
    names_.insert(At(record).Texts[static_cast<std::size_t>(slot)].toCaseFolded(), record);
}

void TLogDataSet::Empty() {
    records_.clear();
    names_.clear();
}

// ---------------------------------------------------------------------------
// TLogCDS

TLogCDS::TLogCDS(TLogDataSet* dataSet) : dataSet_(dataSet) { DefineFields(); }

void TLogCDS::DefineFields() {
    if (!dataSet_ || dataSet_->IsOpen()) return;
    TLogDataSet& d = *dataSet_;
    d.AddField(QStringLiteral("Id"), TLogFieldType::Integer, 0, true);
    d.AddField(QStringLiteral("Type"), TLogFieldType::Text, 4, true);
    d.AddField(QStringLiteral("Name"), TLogFieldType::Text, 256, true);
    d.AddField(QStringLiteral("Model"), TLogFieldType::Text, 16, true);
    d.AddField(QStringLiteral("SN"), TLogFieldType::Text, 8, true);
    d.AddField(QStringLiteral("Time"), TLogFieldType::Text, 19, true);
    d.AddField(QStringLiteral("Memo"), TLogFieldType::Text, 256, false);
    for (const TNumberField& f : kNumbers) d.AddField(QString::fromLatin1(f.name), f.type, 0, true);
    for (int nm = kLogCdsFirstNm; nm <= kLogCdsLastNm; ++nm)
        d.AddSpectrumField(QString::number(nm) + QStringLiteral("nm"), nm);
    d.Open();
}

int TLogCDS::AppendRecord(const TLogTankItem* item, int id) {
    if (!dataSet_ || !item) return 0;
    TLogDataSet& d = *dataSet_;
    const QString& name = item->Name;
    if (d.FindName(name) >= 0) return 0;

    TLogDataSet::Record& rec = d.Append();
    d.SetNumber(rec, 0, id);
    d.SetText(rec, 1, item->Live ? QStringLiteral("Data") : QStringLiteral("File"));
    d.SetText(rec, 2, name);
    d.SetText(rec, 3, FieldText(item->Model));
    d.SetText(rec, 4, FieldText(item->SN));
    d.SetText(rec, 5, TableTimeText(FieldText(item->Time)));
    d.SetText(rec, 6, QString());
    const TLogResult& r = item->Result;
    int field = kFirstNumberField;
    for (const TNumberField& f : kNumbers) d.SetNumber(rec, field++, NumberOf(f, r));

    // Spectrum columns inside the spectrum's whole-nm range read its values
    // (shared with the item); the others read 0. Wavelengths outside
    // 350-800 nm have no column.
    const TLogSpectrum& s = r.Spectrum;
    const int count = SpcValidCount(&s);
    const int start = TruncToInt(s.StartNm);
    int inRange = 0;
    while (inRange < count &&
           static_cast<float>(static_cast<std::int64_t>(start) + inRange) <= s.EndNm)
        ++inRange;
    TLogDataSet::SetSpectrum(rec, {s.Values, start, inRange});
    d.Post(d.RecordCount() - 1);
    return 1;
}

void TLogCDS::Clear() {
    if (dataSet_ && dataSet_->RecordCount() > 0) dataSet_->Empty();
}

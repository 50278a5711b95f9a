#include "log/log_cds.h"

#include "app/store/log_item.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "files/measurement_table.h"
#include "files/reader_steps.h"

namespace {

using Get = double (*)(const TLogResult&);

struct TNumberField {
    const char* name;
    TLogFieldType type;
    Get get;
};

#define NUM(n, expr)                                                                  \
    TNumberField {                                                                    \
        n, TLogFieldType::Float, [](const TLogResult& r) -> double { return (expr); } \
    }
#define CRI(i) NUM("R" #i, r.CriR[(i)-1])

// Fields 8 to 76, in field order (after the seven identity fields).
const TNumberField kNumbers[] = {
    TNumberField{"I-Time", TLogFieldType::Integer,
                 [](const TLogResult& r) -> double { return r.IntegrationTime; }},
    NUM("x", r.Yxy[1]),
    NUM("y", r.Yxy[2]),
    NUM("u'", r.Yupvp[1]),
    NUM("v'", r.Yupvp[2]),
    NUM("x10", r.Yxy10[1]),
    NUM("y10", r.Yxy10[2]),
    NUM("u'10", r.Yupvp10[1]),
    NUM("v'10", r.Yupvp10[2]),
    NUM("CCT", static_cast<double>(r.Cct)),
    NUM("LUX", r.Lux),
    NUM("LambdaD", TruncToInt(r.DominantWl)),
    NUM("Duv", r.Duv),
    NUM("deltax", r.DeltaX),
    NUM("deltay", r.DeltaY),
    NUM("deltau'", r.DeltaUp),
    NUM("deltav'", r.DeltaVp),
    NUM("Purity", r.Purity),
    NUM("S/P", r.SpRatio),
    NUM("fc", r.FootCandles),
    NUM("CRI", r.CriRa),
    NUM("Rf", r.Rf),
    NUM("Rg", r.Rg),
    NUM("IRR", r.Irradiance),
    CRI(1),
    CRI(2),
    CRI(3),
    CRI(4),
    CRI(5),
    CRI(6),
    CRI(7),
    CRI(8),
    CRI(9),
    CRI(10),
    CRI(11),
    CRI(12),
    CRI(13),
    CRI(14),
    CRI(15),
    NUM("LambdaP", r.PeakWl),
    NUM("LambdaPV", r.PeakValue),
    NUM("PPFD", r.Ppfd),
    NUM("PFD-UV", r.PfdUv),
    NUM("PFD-B", r.PfdB),
    NUM("PFD-G", r.PfdG),
    NUM("PFD-R", r.PfdR),
    NUM("PFD-FR", r.PfdFr),
    NUM("PFD", r.Pfd),
    NUM("PFD-B:G ratio", r.PfdBgRatio),
    NUM("PFD-R:FR ratio", r.PfdRfrRatio),
    NUM("PFD-custom", r.PfdCustom),
    TNumberField{"Short", TLogFieldType::Integer,
                 [](const TLogResult& r) -> double { return TruncToInt(r.Spectrum.StartNm); }},
    TNumberField{"Long", TLogFieldType::Integer,
                 [](const TLogResult& r) -> double { return TruncToInt(r.Spectrum.EndNm); }},
    NUM("XX", r.Xyz[0]),
    NUM("YY", r.Xyz[1]),
    NUM("Z", r.Xyz[2]),
    NUM("TLCI", r.Tlci),
    NUM("CQS", r.CqsQa),
    NUM("GAI", r.Gai),
    NUM("MEL Irradiance", r.MelIrradiance),
    NUM("MEL Daylight Lux", r.MelDaylightLux),
    NUM("Rhodopic Lux", r.RhodopicLux),
    NUM("Chloropic Lux", r.ChloropicLux),
    NUM("Erythropic Lux", r.ErythropicLux),
    NUM("Cyanopic Lux", r.CyanopicLux),
    NUM("Melanopic Lux", r.MelanopicLux),
    NUM("Melanopic Ratio", r.MelanopicRatio),
    NUM("BL%", r.BluePercent),
    NUM("BL Ratio", r.BlueRatio),
};

#undef CRI
#undef NUM

// Field index of the first number field and of the 350 nm column.
constexpr int kFirstNumberField = 7;
constexpr int kFirstSpectrumField =
    kFirstNumberField + static_cast<int>(sizeof kNumbers / sizeof kNumbers[0]);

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

int TLogDataSet::FieldIndex(QStringView name) const {
    const auto it = fieldIndex_.constFind(name.toString());
    return it == fieldIndex_.constEnd() ? -1 : *it;
}

double TLogDataSet::Number(int record, QStringView field) const {
    const int f = FieldIndex(field);
    if (record < 0 || record >= RecordCount() || f < 0) return 0.0;
    const TLogFieldDef& def = fields_[static_cast<std::size_t>(f)];
    if (def.Type == TLogFieldType::Text) return 0.0;
    return At(record).Numbers[static_cast<std::size_t>(def.Slot)];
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
    if (def.Type != TLogFieldType::Text) record.Numbers[static_cast<std::size_t>(def.Slot)] = value;
}

void TLogDataSet::SetText(Record& record, int field, const QString& text) const {
    if (field < 0 || field >= static_cast<int>(fields_.size())) return;
    const TLogFieldDef& def = fields_[static_cast<std::size_t>(field)];
    if (def.Type == TLogFieldType::Text)
        record.Texts[static_cast<std::size_t>(def.Slot)] = text.left(def.Size);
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
        d.AddField(QString::number(nm) + QStringLiteral("nm"), TLogFieldType::Float, 0, false);
    d.Open();
}

int TLogCDS::AppendRecord(const TLogTankItem* item, int id) {
    if (!dataSet_ || !item) return 0;
    TLogDataSet& d = *dataSet_;
    const QString name = FieldText(item->Name);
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
    for (const TNumberField& f : kNumbers) d.SetNumber(rec, field++, f.get(r));

    // Spectrum columns inside the spectrum's whole-nm range hold its values;
    // the others stay 0. Wavelengths outside 350-800 nm have no column.
    const TSpectrum& s = r.Spectrum;
    const int count = SpcValidCount(&s);
    const int start = TruncToInt(s.StartNm);
    for (int w = start, i = 0; i < count && static_cast<float>(w) <= s.EndNm; ++w, ++i) {
        if (w < kLogCdsFirstNm || w > kLogCdsLastNm) continue;
        d.SetNumber(rec, kFirstSpectrumField + (w - kLogCdsFirstNm), s.Values[i]);
    }
    d.Post(d.RecordCount() - 1);
    return 1;
}

void TLogCDS::Clear() {
    if (dataSet_ && dataSet_->RecordCount() > 0) dataSet_->Empty();
}

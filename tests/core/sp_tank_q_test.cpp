/*
 * Exercises the measurement store TSPTankQMgr: adding items from live captures, measurement files,
 * multi-record and compare tables, CS-2000 imports and caller-supplied spectra; the name and
 * colour counters that number them; lookup, state bits, removal and hand-over; cutting texts to
 * field sizes; spectrum chart queries; and model-based masking of quantities. File reading goes
 * through FakeReaders, set on store.Readers, which accepts a file by its extension. A fixed clock
 * on store.Now makes the Time fields predictable. CS-2000 imports go through engine hooks that
 * HookScope installs for one test and clears afterwards.
 */
#include "app/store/sp_tank_q.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/capture/engine_hooks.h"
#include "app/store/text8_decode.h"
#include "colour/records.h"

namespace {

// Installs engine hooks for one test and removes them afterwards.
class HookScope {
public:
    // The hooks are global, so the destructor puts back empty hooks. A test that expects no hooks,
    // like the CS-2000 call in RejectedFilesLeaveCountersAndListUnchanged, is then not affected by
    // a test that installed them.
    explicit HookScope(const TEngineHooks& hooks) { SetEngineHooks(hooks); }
    ~HookScope() { SetEngineHooks(TEngineHooks{}); }
};

// Counts compute passes; the test resets it before use.
int gComputeCalls = 0;
// Sets Lux to 42 as a marker that the store ran the compute hook on the imported record.
void fakeComputeAll(TMeasureResult* r) {
    ++gComputeCalls;
    r->Lux = 42.0f;
}

// Status the fake import returns. 0 means success and also fills 401 spectrum points; any other
// value is returned as a failure.
std::int16_t gImportStatus = 0;
std::int16_t fakeImport(const char16_t*, TMeasureResult* r, int, int) {
    if (gImportStatus == 0) r->Spectrum->Count = 401;
    return gImportStatus;
}

// Readers that accept files by their path.
class FakeReaders : public TMeasurementFileReaders {
public:
    // Changes the item before it checks the path, so a rejecting read still leaves traces in the
    // item passed in.
    bool ReadMeasurementFile(const QString& path, TSPTankItem* item, int) override {
        CopyToField(item->Model, u"scribbled");
        item->Result->Lux = 7.0f;  // a rejecting reader may leave traces
        // Only paths ending in ".msr" are accepted; the model and time are set only on acceptance.
        if (!path.endsWith(u".msr")) return false;
        CopyToField(item->Model, u"RX610T");
        CopyToField(item->Time, u"2021/01/28_14:05:09");
        return true;
    }
    // Records the unit and the Lux it was given, so a test can check that the store passes the
    // unit through and hands over an untouched record.
    bool ReadSpectrumTextFile(const QString& path, TMeasureResult* r, int, int unit) override {
        lastUnit = unit;
        sawLux = r->Lux;
        return path.endsWith(u".spd");
    }
    // Fills three items whatever the path, so a rejected table still leaves items in the list it
    // was given; the rejection test checks that none of them reach the store.
    bool ReadMultiRecordFile(const QString& path, TSPTankItems& items) override {
        for (const char16_t* model : {u"RX410N", u"RX610T", u"VS-470"}) {
            std::unique_ptr<TSPTankItem> item = NewTankItem();
            CopyToField(item->Model, model);
            items.push_back(std::move(item));
        }
        return path.endsWith(u".tab");
    }
    // Adds one real item and one null entry, so the store must skip nulls.
    bool ReadCompareFile(const QString& path, TSPTankItems& items) override {
        items.push_back(NewTankItem());
        items.push_back(nullptr);
        return path.endsWith(u".cmp");
    }
    // -1 means the spectrum reader has not been called.
    int lastUnit = -1;
    float sawLux = -1.0f;
};

// The caller frees the record. The tests free it right after adding and still read the item's
// values, relying on the store keeping its own copy.
TMeasureResult* capture(float lux, std::int16_t unitFlag = 0) {
    TMeasureResult* r = SpcNewResult();
    r->Lux = lux;
    r->UnitFlag = unitFlag;
    return r;
}

// Every store in these tests reads through the fake readers and a fixed clock.
struct StoreTest : ::testing::Test {
    TSPTankQMgr store;
    FakeReaders readers;
    StoreTest() {
        store.Readers = &readers;
        store.Now = [] { return QDateTime(QDate(2021, 1, 28), QTime(14, 5, 9)); };
    }
};

// Names are the four-digit zero-padded name counter, with "_" and the path added for file items.
// Colours follow the colour counter through PaletteColor, so captures and files share one
// sequence.
TEST_F(StoreTest, NamesColoursAndCountersAcrossCapturesAndFiles) {
    TMeasureResult* r = capture(100.0f, 1);
    for (int i = 0; i < 3; ++i) ASSERT_NE(store.AddMeasurement(r, u"RX610T", u"12345678"), nullptr);
    TSPTankItem* file = store.AddFromFile(QStringLiteral("/data/a.msr"), 1);
    ASSERT_NE(file, nullptr);
    SpcFreeResult(r);

    ASSERT_EQ(store.Items.size(), 4u);
    EXPECT_EQ(FieldText(store.Items[0]->Name), u"0000");
    EXPECT_EQ(FieldText(store.Items[1]->Name), u"0001");
    EXPECT_EQ(FieldText(store.Items[2]->Name), u"0002");
    EXPECT_EQ(FieldText(file->Name), u"0003_/data/a.msr");
    // Both counters advance once for each added item, captures and files alike.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(store.Items[i]->Color, PaletteColor(i));
    EXPECT_EQ(store.NameCounter, 4);
    EXPECT_EQ(store.ColorCounter, 4);

    // Captures arrive unchecked (State 0) and live (Live 1), with the caller's model and serial
    // number, an empty memo and the clock's time.
    const TSPTankItem* first = store.Items[0].get();
    EXPECT_EQ(first->State, 0);
    EXPECT_EQ(first->Live, 1);
    EXPECT_EQ(first->UnitFlag, 1);
    EXPECT_EQ(first->Result->Lux, 100.0f);
    EXPECT_EQ(FieldText(first->Model), u"RX610T");
    EXPECT_EQ(FieldText(first->SN), u"12345678");
    EXPECT_EQ(FieldText(first->Memo), u"");
    EXPECT_EQ(FieldText(first->Time), u"2021/01/28_14:05:09");

    // File items arrive checked and not live, and keep the model the reader set.
    EXPECT_EQ(file->State, 1);
    EXPECT_EQ(file->Live, 0);
    EXPECT_EQ(FieldText(file->Model), u"RX610T");
}

// The palette has 16 entries, so the seventeenth item (index 16) is given entry 0 again.
TEST_F(StoreTest, PaletteWrapsAtTheSeventeenthItem) {
    const std::int32_t palette[16] = {65280,    16711680, 8193233,  131071,   16744958, 14277119,
                                      12358656, 7235819,  11665289, 16711807, 5084430,  1406207,
                                      16744320, 16776960, 7116274,  8454143};
    TMeasureResult* r = capture(1.0f);
    for (int i = 0; i < 17; ++i) store.AddMeasurement(r, u"M", u"S");
    SpcFreeResult(r);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(store.Items[i]->Color, palette[i]) << i;
    EXPECT_EQ(store.Items[16]->Color, palette[0]);
    // A negative index is asked for too; the store answers with entry 1.
    EXPECT_EQ(PaletteColor(-1), palette[1]);
}

// Rejected files, tables and imports take no names or colours; the next accepted item would still
// be "0000".
TEST_F(StoreTest, RejectedFilesLeaveCountersAndListUnchanged) {
    std::vector<TSPTankItem*> fresh;
    EXPECT_EQ(store.AddFromFile(QStringLiteral("/x/not-a-measurement.bin"), 0), nullptr);
    EXPECT_FALSE(store.AddFromMultiFile(QStringLiteral("/x/bad.txt"), fresh));
    EXPECT_FALSE(store.AddFromCompareFile(QStringLiteral("/x/bad.txt"), fresh));
    EXPECT_EQ(store.AddFromCs2000File(QStringLiteral("/x/any.txt"), 0), nullptr);  // no hooks
    EXPECT_TRUE(fresh.empty());
    EXPECT_TRUE(store.Items.empty());
    EXPECT_EQ(store.NameCounter, 0);
    EXPECT_EQ(store.ColorCounter, 0);
}

// The ".msr" reader rejects this path first and scribbles Lux 7 into its item; the spectrum reader
// must still get a fresh record.
TEST_F(StoreTest, PlainSpectrumTextGetsModelSpdOnAFreshRecord) {
    TSPTankItem* item = store.AddFromFile(QStringLiteral("/x/lamp.spd"), 2);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(readers.lastUnit, 2);
    EXPECT_EQ(readers.sawLux, 0.0f);  // nothing left over from the rejected reader
    EXPECT_EQ(FieldText(item->Model), u"SPD");
    // Fields a spectrum text cannot fill get a single blank, and Time gets "null".
    EXPECT_EQ(FieldText(item->SN), u" ");
    EXPECT_EQ(FieldText(item->Memo), u" ");
    EXPECT_EQ(FieldText(item->Time), u"null");
    EXPECT_EQ(FieldText(item->Name), u"0000_/x/lamp.spd");
}

// The microsecond flag is set by model: RX410N and VS-470 count milliseconds, RX610T microseconds.
TEST_F(StoreTest, MultiRecordAndCompareTables) {
    std::vector<TSPTankItem*> fresh;
    ASSERT_TRUE(store.AddFromMultiFile(QStringLiteral("/x/m.tab"), fresh));
    ASSERT_EQ(fresh.size(), 3u);
    EXPECT_EQ(fresh[0]->Result->TimeInMicroseconds, 0);  // RX410N counts milliseconds
    EXPECT_EQ(fresh[1]->Result->TimeInMicroseconds, 1);
    EXPECT_EQ(fresh[2]->Result->TimeInMicroseconds, 0);  // VS-470
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fresh[i]->State, 1);
        EXPECT_EQ(fresh[i]->Live, 0);
        EXPECT_EQ(fresh[i]->Color, PaletteColor(i));
        // Table items are numbered 0000 to 0002 in file order, and each name carries the table's
        // path.
        EXPECT_EQ(FieldText(fresh[i]->Name), QString::asprintf("%04d_/x/m.tab", i));
        EXPECT_EQ(store.Items[i].get(), fresh[i]);
    }
    fresh.clear();
    ASSERT_TRUE(store.AddFromCompareFile(QStringLiteral("/x/c.cmp"), fresh));
    ASSERT_EQ(fresh.size(), 1u);  // the null entry is dropped
    // The compare item continues the numbering at 0003, after the three table items.
    EXPECT_EQ(FieldText(fresh[0]->Name), u"0003_/x/c.cmp");
    EXPECT_EQ(store.Items.size(), 4u);
}

// A CS-2000 file is read only through the import hook, and the record is then computed through the
// compute hook.
TEST_F(StoreTest, Cs2000ImportComputesThroughTheHooks) {
    gComputeCalls = 0;
    HookScope hooks({&fakeComputeAll, &fakeImport});
    std::uint8_t mask = 1;
    // The mask option is switched on; the SPD model given to imports is not among the masked ones,
    // so Lux survives.
    store.MaskOption = &mask;
    // A failing import returns no item and uses no name.
    gImportStatus = -1;
    EXPECT_EQ(store.AddFromCs2000File(QStringLiteral("/x/cs.txt"), 1), nullptr);
    // On success the compute hook runs exactly once, and its Lux of 42 is what the item shows.
    EXPECT_EQ(store.NameCounter, 0);
    gImportStatus = 0;
    TSPTankItem* item = store.AddFromCs2000File(QStringLiteral("/x/cs.txt"), 1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(gComputeCalls, 1);
    EXPECT_EQ(item->Result->Lux, 42.0f);
    EXPECT_EQ(FieldText(item->Model), u"SPD");
    EXPECT_EQ(FieldText(item->Name), u"0000_/x/cs.txt");
    EXPECT_EQ(item->Live, 0);
}

// Names are matched exactly: "001" and "00010" do not find "0001".
TEST_F(StoreTest, LookupStateColourAndRemoval) {
    TMeasureResult* r = capture(1.0f);
    store.AddMeasurement(r, u"M", u"S");
    store.AddMeasurement(r, u"M", u"S");
    SpcFreeResult(r);
    EXPECT_EQ(store.FindByName(u"0001"), store.Items[1].get());
    EXPECT_EQ(store.FindByName(u"001"), nullptr);
    EXPECT_EQ(store.FindByName(u"00010"), nullptr);
    // Checking sets bit 0 of State.
    store.SetChecked(u"0001", true);
    EXPECT_EQ(store.Items[1]->State, 1);
    // Setting bits ORs them in: 1 | 6 = 7. The item is returned, or null for an unknown name.
    EXPECT_EQ(store.SetStateBits(u"0001", 6), store.Items[1].get());
    EXPECT_EQ(store.Items[1]->State, 7);
    // Unchecking clears only bit 0: 7 becomes 6.
    store.SetChecked(u"0001", false);
    EXPECT_EQ(store.Items[1]->State, 6);
    // Clearing bit 2 from 6 leaves 4.
    EXPECT_EQ(store.ClearStateBits(u"0001", 2)->State, 4);
    EXPECT_EQ(store.SetStateBits(u"nope", 1), nullptr);
    store.SetColor(u"0000", 255);
    EXPECT_EQ(store.Items[0]->Color, 255);
    store.SetColor(u"nope", 1);
    store.SetChecked(u"nope", true);

    // Removal returns how many items went: 1, then 0 once the name is gone.
    EXPECT_EQ(store.RemoveByName(u"0000"), 1);
    EXPECT_EQ(store.RemoveByName(u"0000"), 0);
    // Taking an item out hands it to the caller and leaves the others.
    TSPTankItem* second = store.Items[0].get();
    std::unique_ptr<TSPTankItem> taken = store.Take(u"0001");
    EXPECT_EQ(taken.get(), second);
    EXPECT_TRUE(store.Items.empty());
    EXPECT_EQ(store.Take(u"0001"), nullptr);
    EXPECT_EQ(store.Add(std::move(taken)), second);
    EXPECT_EQ(store.View(), std::vector<TSPTankItem*>{second});
    // Names are never reused.
    TMeasureResult* again = capture(1.0f);
    EXPECT_EQ(FieldText(store.AddMeasurement(again, u"M", u"S")->Name), u"0002");
    SpcFreeResult(again);
    // Adding a null item fails, and so does a capture with no record.
    EXPECT_FALSE(store.Add(nullptr));
    EXPECT_EQ(store.AddMeasurement(nullptr, u"M", u"S"), nullptr);
}

// Field sizes in 16-bit units: Model keeps 15, SN 8 and Name 255.
TEST_F(StoreTest, OverlongTextsAreCutToTheirFields) {
    TMeasureResult* r = capture(1.0f);
    TSPTankItem* item = store.AddMeasurement(r, u"A-MODEL-NAME-LONGER-THAN-15", u"123456789ABC");
    SpcFreeResult(r);
    EXPECT_EQ(FieldText(item->Model), u"A-MODEL-NAME-LO");
    EXPECT_EQ(FieldText(item->SN), u"12345678");
    const QString longPath = QStringLiteral("/") + QString(300, u'p') + QStringLiteral(".msr");
    TSPTankItem* file = store.AddFromFile(longPath, 1);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FieldText(file->Name), (QStringLiteral("0001_") + longPath).left(255));
    // A character of two 16-bit units is never cut in half: it goes whole
    // or not at all.
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
    // Each case needs more than 15 units. Eight two-unit characters (16 units) keep seven (14);
    // "a" plus seven fills 15 exactly; "ab" plus seven would need 16, so only six fit.
    const struct {
        QString text;
        QString kept;
    } cuts[] = {
        {clef.repeated(8), clef.repeated(7)},
        {QStringLiteral("a") + clef.repeated(8), QStringLiteral("a") + clef.repeated(7)},
        {QStringLiteral("ab") + clef.repeated(8), QStringLiteral("ab") + clef.repeated(6)},
    };
    for (const auto& c : cuts) {
        CopyToField(item->Model, c.text);
        EXPECT_EQ(FieldText(item->Model), c.kept) << c.text.toStdString();
    }
    // One unit cannot hold half of a two-unit character, so nothing is kept; two units keep it
    // whole.
    EXPECT_EQ(CutToUnits(clef, 1), u"");
    EXPECT_EQ(CutToUnits(clef, 2), clef);
    // A negative size gives an empty text.
    EXPECT_EQ(CutToUnits(u"abc", -1), u"");
}

TEST_F(StoreTest, AddSpectrumAndChartQueries) {
    float values[401];
    for (int i = 0; i < 401; ++i) values[i] = static_cast<float>(i) / 400.0f;
    // Arguments: values, colour 255, end 780 nm, start 380 nm, peak 2.0, and the item's name.
    TSPTankItem* a = store.AddSpectrum(values, 255, 780, 380, 2.0f, u"load_template");
    ASSERT_NE(a, nullptr);
    // 780 − 380 + 1 = 401 points, one for each nanometre.
    EXPECT_EQ(a->Result->Spectrum->Count, 401);
    EXPECT_EQ(a->State, 1);
    EXPECT_EQ(a->Color, 255);
    EXPECT_EQ(FieldText(a->Name), u"load_template");
    // The caller names this item, so the name counter is not used.
    EXPECT_EQ(store.NameCounter, 0);  // the caller's name

    // W mode: normalised value, times the peak with the peak flag.
    EXPECT_FLOAT_EQ(store.SpectrumValueAt(u"load_template", 380, false, false), 0.0f);
    // values[i] = i / 400 puts 0 at 380 nm and 1 at 780 nm. With the peak flag the value is
    // multiplied by the peak: 1 × 2.0 = 2.0.
    EXPECT_FLOAT_EQ(store.SpectrumValueAt(u"load_template", 780, false, false), 1.0f);
    EXPECT_FLOAT_EQ(store.SpectrumValueAt(u"load_template", 780, false, true), 2.0f);
    // Wavelengths outside 380–780 and unknown names give 0.
    EXPECT_EQ(store.SpectrumValueAt(u"load_template", 379, false, true), 0.0f);
    EXPECT_EQ(store.SpectrumValueAt(u"load_template", 781, false, true), 0.0f);
    EXPECT_EQ(store.SpectrumValueAt(u"nope", 500, false, true), 0.0f);

    // Photon mode: absolute photon flux, relative to the flux at the peak.
    a->Result->PeakWl = 780.9f;  // truncated to 780
    // The normalised value 1 at 780 nm, times the peak 2.0, times the constant, times 780 × 0.001,
    // gives about 0.01304.
    const float atPeak = 2.0f * 0.008359347f * 780.0f * 0.001f;
    EXPECT_FLOAT_EQ(store.SpectrumValueAt(u"load_template", 780, true, false), atPeak);
    // With the peak flag the flux is divided by the flux at PeakWl. That truncates to 780 here,
    // the same wavelength, so the ratio is 1.
    EXPECT_FLOAT_EQ(store.SpectrumValueAt(u"load_template", 780, true, true), 1.0f);
    a->Result->PeakWl = 0.0f;  // no peak: no ratio rather than a division by zero
    EXPECT_EQ(store.SpectrumValueAt(u"load_template", 780, true, true), 0.0f);
}

// Spectra added this way arrive checked (State 1).
TEST_F(StoreTest, MaxPeakPrefersCheckedItems) {
    float values[401] = {};
    TSPTankItem* a = store.AddSpectrum(values, 1, 780, 380, 0.5f, u"a");
    TSPTankItem* b = store.AddSpectrum(values, 2, 780, 380, 2.0f, u"b");
    b->State = 0;
    // With b unchecked, only the checked a counts: 0.5, though b's peak is larger.
    EXPECT_FLOAT_EQ(store.MaxPeakValue(false), 0.5f);
    a->State = 0;
    // With nothing checked, every item counts again, so b's 2.0 wins.
    EXPECT_FLOAT_EQ(store.MaxPeakValue(false), 2.0f);
    b->Result->PeakWl = 500.0f;
    // In photon mode the peak becomes 2.0 × constant × 500 × 0.001, about 0.00836, taken from b's
    // PeakWl of 500.
    EXPECT_FLOAT_EQ(store.MaxPeakValue(true), 2.0f * 0.008359347f * 500.0f * 0.001f);
    TSPTankQMgr empty;
    // An empty store reports 0.
    EXPECT_EQ(empty.MaxPeakValue(false), 0.0f);
}

TEST(MaskMissing, ModelsLoseTheirListedFieldsOnlyWithTheOption) {
    // Sets every field the masking may touch to 1, so a masked one stands out as kNotAvailable.
    auto fill = [](TMeasureResult& r) {
        r.Duv = r.Purity = r.DominantWl = r.PctFlicker = r.Gai = r.CqsQa = r.Tlci = 1.0f;
        r.SpRatio = r.Ppfd = r.PfdUv = r.PfdB = r.PfdG = r.PfdR = r.PfdFr = 1.0f;
        r.DeltaX = r.DeltaY = r.DeltaUp = r.DeltaVp = 1.0f;
        r.Xyz[0] = r.Xyz[1] = r.Xyz[2] = 1.0f;
        for (float& v : r.CriR) v = 1.0f;
        r.Lux = r.CriRa = r.Pfd = 1.0f;
    };
    // Fields in a fixed order: Duv, Purity, DominantWl, R1, R9..R15, PPFD..PFD-FR,
    // deltas, PctFlicker, Gai, CqsQa, X, Y, Z, SpRatio, Tlci, Lux, CriRa, Pfd.
    auto masked = [](const TMeasureResult& r) {
        // Builds one character per field in the order listed above: 'N' where the field holds
        // kNotAvailable, '.' elsewhere.
        std::string m;
        auto bit = [&](float v) { m.push_back(v == kNotAvailable ? 'N' : '.'); };
        bit(r.Duv), bit(r.Purity), bit(r.DominantWl), bit(r.CriR[0]);
        // Only R1 and R9 to R15 are checked among the CRI indices; R2 to R8 are never masked.
        for (int i = 8; i < 15; ++i) bit(r.CriR[i]);
        bit(r.Ppfd), bit(r.PfdUv), bit(r.PfdB), bit(r.PfdG), bit(r.PfdR), bit(r.PfdFr);
        bit(r.DeltaX), bit(r.DeltaY), bit(r.DeltaUp), bit(r.DeltaVp);
        bit(r.PctFlicker), bit(r.Gai), bit(r.CqsQa);
        bit(r.Xyz[0]), bit(r.Xyz[1]), bit(r.Xyz[2]), bit(r.SpRatio), bit(r.Tlci);
        bit(r.Lux), bit(r.CriRa), bit(r.Pfd);
        return m;
    };
    // Each model's expected mask. RX410n differs from RX410N only in case and is left whole, so
    // models are matched case-sensitively. RX610T is not masked at all.
    const struct {
        const char16_t* model;
        const char* expected;
    } cases[] = {
        {u"RX410N",
         "NN.."
         "NNNNNNN"
         "NNNNNN"
         "NNNN"
         "NNN"
         "NNN"
         "NN"
         "..."},
        {u"KD-580",
         "NN.."
         "NNNNNNN"
         "NNNNNN"
         "NNNN"
         "NNN"
         "NNN"
         "NN"
         "..."},
        {u"RX410D",
         "NNN."
         "......."
         "NNNNNN"
         "NNNN"
         ".NN"
         "NNN"
         "NN"
         "..."},
        {u"RX410S",
         "...."
         "......."
         "......"
         "...."
         "N.."
         "..."
         ".."
         "..."},
        {u"RX410NPLUS",
         "...."
         "......."
         "NNNNNN"
         "...."
         ".N."
         "..."
         ".."
         "..."},
        {u"RX410n",
         "...."
         "......."
         "......"
         "...."
         "..."
         "..."
         ".."
         "..."},
        {u"RX610T",
         "...."
         "......."
         "......"
         "...."
         "..."
         "..."
         ".."
         "..."},
    };
    // Each model gets a fresh item, so no masking carries over from the previous case.
    for (const auto& c : cases) {
        std::unique_ptr<TSPTankItem> item = NewTankItem();
        CopyToField(item->Model, c.model);
        fill(*item->Result);
        // With the option off, or with no option at all, no field may be masked.
        std::uint8_t off = 0;
        MaskMissingQuantities(item.get(), &off);
        MaskMissingQuantities(item.get(), nullptr);
        EXPECT_EQ(masked(*item->Result).find('N'), std::string::npos);
        std::uint8_t on = 1;
        // Only with the option on does the model's list apply.
        MaskMissingQuantities(item.get(), &on);
        EXPECT_EQ(masked(*item->Result), c.expected) << FieldText(item->Model).toStdString();
    }
    // Null items of either kind are accepted.
    MaskMissingQuantities(static_cast<TSPTankItem*>(nullptr), nullptr);
    MaskMissingQuantities(static_cast<TLogTankItem*>(nullptr), nullptr);
}

}  // namespace

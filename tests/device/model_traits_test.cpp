// The model traits table: what each model name can do, as the file formats,
// the capture routes, the window and the reports expect it.
#include "device/model_traits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string wide(std::string_view s) { return std::u16string(s.begin(), s.end()); }

struct TraitCase {
    const char* name;
    bool flicker;            // files' "Pct Flicker", the report's flicker pair
    bool pfd;                // PFD quantities (log table columns, column setup)
    bool pfdLines;           // measurement file's plant-light lines
    bool instrumentMeasure;  // the instrument's own measure, not averaged
    bool special;            // the RX410D-or-LQM800 flag
    bool luminance;          // table readers: a luminance (Lv) item
    bool wide;               // 350..800 nm
    bool from360;            // a table file's spectrum from 360 nm
    int reportPages;
};

// Every name the program treats specially, a few near misses and an unknown
// name. WN004 measures flicker like RX410D and LQM800: its files carry the
// flicker value and so does its report.
const TraitCase kCases[] = {
    // name             flick  pfd    lines  instr  specl  lum    wide   360    pages
    {"RX410N", false, false, false, false, false, false, false, true, 2},
    {"RX410S", false, false, false, false, false, false, false, false, 2},
    {"RX410D", true, false, false, true, true, false, false, false, 2},
    {"RX410NPLUS", false, false, false, false, false, false, false, false, 2},
    {"KD-580", false, false, false, false, false, false, false, false, 2},
    {"LQM800", true, true, true, true, true, false, false, false, 2},
    {"LQM800 ", false, false, true, false, false, false, false, false, 2},
    {"WN004", true, false, false, true, false, false, false, false, 2},
    {"HT300N", false, true, true, false, false, false, false, false, 1},
    {"HT500N", false, true, true, false, false, false, true, false, 2},
    {"RX410S PREMIUM", false, true, true, false, false, false, false, false, 2},
    {"RX410N PREMIUM", false, false, false, false, false, false, false, false, 2},
    {"VS-470", false, true, true, false, false, false, false, false, 2},
    {"RX610T", false, false, false, false, false, true, false, false, 2},
    {"TS140N", false, false, false, false, false, true, false, false, 2},
    {"KX-2760", false, false, false, false, false, true, false, false, 2},
    {"KX-2773", false, false, false, false, false, true, false, false, 2},
    {"rx410d", false, false, false, false, false, false, false, false, 2},
    {"RX410D ", false, false, false, false, false, false, false, false, 2},
    {"WN00", false, false, false, false, false, false, false, false, 2},
    {"", false, false, false, false, false, false, false, false, 2},
    {"UNKNOWN", false, false, false, false, false, false, false, false, 2},
};

TEST(ModelTraits, EachNameHasTheTraitsItsFilesCapturesAndReportsExpect) {
    for (const TraitCase& c : kCases) {
        for (const TModelTraits* t : {&ModelTraitsOf(std::string_view(c.name)),
                                      &ModelTraitsOf(std::u16string_view(wide(c.name)))}) {
            SCOPED_TRACE(std::string("\"") + c.name + "\"");
            EXPECT_EQ(t->Flicker, c.flicker);
            EXPECT_EQ(t->PfdQuantities, c.pfd);
            EXPECT_EQ(t->PfdFileLines, c.pfdLines);
            EXPECT_EQ(t->InstrumentMeasure, c.instrumentMeasure);
            EXPECT_EQ(t->SpecialModel, c.special);
            EXPECT_EQ(t->Luminance, c.luminance);
            EXPECT_EQ(t->WideRange, c.wide);
            EXPECT_EQ(t->SpectrumFrom360, c.from360);
            EXPECT_EQ(t->ReportPages(), c.reportPages);
            EXPECT_EQ(t->PpfdReport, c.reportPages == 1);
        }
    }
}

// A plant-light meter has the PFD quantities wherever they are listed; a
// flicker model's flicker is never masked as missing.
TEST(ModelTraits, TraitsAgreeWithEachOther) {
    for (const TraitCase& c : kCases) {
        const TModelTraits& t = ModelTraitsOf(c.name);
        SCOPED_TRACE(c.name);
        if (t.PfdQuantities) {
            EXPECT_TRUE(t.PfdFileLines);
        }
        if (t.Flicker) {
            EXPECT_EQ(t.Missing & kMissFlicker, 0u);
        }
        if (t.PfdQuantities) {
            EXPECT_EQ(t.Missing & kMissPfdBands, 0u);
        }
        if (t.SpecialModel) {
            EXPECT_TRUE(t.Flicker && t.InstrumentMeasure);
        }
    }
}

TEST(ModelTraits, QuantitiesEachModelLacks) {
    const std::uint32_t rx410n = kMissDuv | kMissPurity | kMissR9ToR15 | kMissPfdBands |
                                 kMissDeltas | kMissFlicker | kMissGai | kMissCqs | kMissXyz |
                                 kMissSpRatio | kMissTlci;
    const struct {
        const char* name;
        std::uint32_t missing;
    } cases[] = {
        {"RX410N", rx410n},
        {"KD-580", rx410n},
        {"RX410D", (rx410n & ~(kMissR9ToR15 | kMissFlicker)) | kMissDominantWl},
        {"RX410S", kMissFlicker},
        {"RX410NPLUS", kMissPfdBands | kMissGai},
        {"WN004", 0},
        {"LQM800", 0},
        {"RX610T", 0},
        {"UNKNOWN", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ModelTraitsOf(c.name).Missing, c.missing) << c.name;
}

// The units of a model's measurements in the files: luminance for every
// name the RX610T family shows (its own, the edition's, the sub-models'),
// and the integration times' unit where every instrument of the model
// counts in one (else the file's own title tells).
TEST(ModelTraits, UnitsOfEachModelsMeasurementsInFiles) {
    using T = TTimeUnit;
    const struct {
        const char* name;
        bool luminance;
        TTimeUnit times;
    } cases[] = {
        {"RX610T", true, T::Microseconds},
        {"TS140N", true, T::Microseconds},
        {"KX-2760", true, T::Microseconds},
        {"KX-2760B", true, T::Microseconds},
        {"KX-2774", true, T::Microseconds},
        {"KX-2764", true, T::Microseconds},
        {"KX-2773", true, T::Microseconds},
        {"PWL-2760", true, T::Microseconds},
        {"KX-2770B", true, T::Microseconds},
        {"KX-2764-5", true, T::Microseconds},
        {"KX-2764-6", true, T::Microseconds},
        {"RX410N PREMIUM", false, T::Microseconds},
        {"VK800N", false, T::Microseconds},
        {"KIRU ONE", false, T::Microseconds},
        {"HT500N", false, T::Microseconds},
        {"VS-470", false, T::Milliseconds},
        {"RX410N", false, T::Milliseconds},
        {"RX410S", false, T::Milliseconds},
        {"RX410D", false, T::Milliseconds},
        {"RX410NPLUS", false, T::Milliseconds},
        {"HT300N", false, T::Milliseconds},
        {"RX410S PREMIUM", false, T::Unknown},
        {"WN004", false, T::Unknown},
        {"LQM800", false, T::Unknown},
        {"VS900N", false, T::Unknown},
        {"UNKNOWN", false, T::Unknown},
        {"", false, T::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModelTraitsOf(c.name).Luminance, c.luminance) << c.name;
        EXPECT_EQ(ModelTraitsOf(c.name).Times, c.times) << c.name;
    }
}

// The readers' units: a title that tells the unit decides it, else the
// model; the time unit is the model's own, else the title's, else ms.
TEST(ModelTraits, UnitsAReaderGivesFromModelAndTitles) {
    const TModelTraits& lv = ModelTraitsOf("KX-2773");
    const TModelTraits& lux = ModelTraitsOf("WN004");
    const TModelTraits& none = ModelTraitsOf("");
    EXPECT_EQ(ReadUnitFlag(lv, std::nullopt), 1);
    EXPECT_EQ(ReadUnitFlag(lux, std::nullopt), 0);
    EXPECT_EQ(ReadUnitFlag(none, std::nullopt), 0);
    EXPECT_EQ(ReadUnitFlag(none, true), 1);
    EXPECT_EQ(ReadUnitFlag(lux, true), 1);
    EXPECT_EQ(ReadUnitFlag(lv, false), 0);
    EXPECT_EQ(ReadTimeFlag(lv, std::nullopt), 1);
    EXPECT_EQ(ReadTimeFlag(lv, false), 1);  // an RX610T file reads as it always did
    EXPECT_EQ(ReadTimeFlag(ModelTraitsOf("VS-470"), true), 0);
    EXPECT_EQ(ReadTimeFlag(lux, true), 1);
    EXPECT_EQ(ReadTimeFlag(lux, false), 0);
    EXPECT_EQ(ReadTimeFlag(lux, std::nullopt), 0);
    EXPECT_EQ(ReadTimeFlag(none, true), 1);
}

TEST(ModelTraits, CaptureAndWindowTraits) {
    EXPECT_TRUE(ModelTraitsOf("RX410D").PlainCaptureOnOldFirmware);
    EXPECT_FALSE(ModelTraitsOf("WN004").PlainCaptureOnOldFirmware);
    EXPECT_TRUE(ModelTraitsOf("RX410D").ReadsTemperature);
    EXPECT_FALSE(ModelTraitsOf("WN004").ReadsTemperature);
    // The QF start belongs to a name no model code produces ("QF730N" is).
    EXPECT_TRUE(ModelTraitsOf("QF730").QfMeasure);
    EXPECT_FALSE(ModelTraitsOf("QF730N").QfMeasure);
    EXPECT_TRUE(ModelTraitsOf("RX610T").SpdGainRow);
    EXPECT_FALSE(ModelTraitsOf("TS140N").SpdGainRow);
    EXPECT_TRUE(ModelTraitsOf("RX610T").GainCommands);
    EXPECT_TRUE(ModelTraitsOf("TS140N").GainCommands);
    EXPECT_FALSE(ModelTraitsOf("KX-2760").GainCommands);
    EXPECT_TRUE(ModelTraitsOf("HT500N").FirmwareDownload);
    EXPECT_FALSE(ModelTraitsOf("HT300N").FirmwareDownload);
    EXPECT_TRUE(ModelTraitsOf("KX-2760B").SubModelPictures);
    EXPECT_FALSE(ModelTraitsOf("KX-2760").SubModelPictures);
    EXPECT_TRUE(ModelTraitsOf("HT500N").PpfdSpectrum);
    EXPECT_FALSE(ModelTraitsOf("HT300N").PpfdSpectrum);
    const char* none = nullptr;
    EXPECT_TRUE(ModelTraitsOf(none).Name.empty());
}

// An edition's name of a model is one its device list keeps.
TEST(ModelTraits, EditionNamesAreListedInTheirEdition) {
    const struct {
        const char* model;
        int edition;
        const char* shown;
    } cases[] = {{"RX610T", 1, "KX-2760"},
                 {"TS140N", 1, "KX-2760B"},
                 {"VK800N", 2, "KIRU ONE"},
                 {"VS900N", 3, "VS-470"}};
    for (const auto& c : cases) {
        const TModelTraits& t = ModelTraitsOf(c.model);
        EXPECT_EQ(t.ShownAs, c.shown) << c.model;
        EXPECT_TRUE(t.ShownAsIn < 0 || t.ShownAsIn == c.edition) << c.model;
        EXPECT_EQ(ModelTraitsOf(t.ShownAs).ListedIn, c.edition) << c.model;
        EXPECT_EQ(t.ListedIn, 0) << c.model;
    }
    EXPECT_FALSE(ModelTraitsOf("KIRU ONE").Picture.empty());
    EXPECT_EQ(ModelTraitsOf("KIRU ONE").PhotonPages, -1);
    EXPECT_TRUE(ModelTraitsOf("TS140N").Picture.empty());
}

}  // namespace

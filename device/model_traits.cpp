/*
 * Holds one constant row of traits per model name and answers lookups by scanning the rows in
 * order for an exact match, given either as 8-bit text or as UTF-16, with one shared default row
 * for names it lacks. Each row sets only the traits that differ from the defaults of TModelTraits,
 * so a row such as QF730 carries just its name and one flag. The two read-flag functions combine a
 * looked-up row with what a file's own titles say. For the unit flag the title wins over the
 * model; for the time flag the model's fixed unit wins over the title.
 */
#include "device/model_traits.h"

namespace {

// Shared by the RX410N and KD-580 rows, so both mask the same quantity groups.
constexpr std::uint32_t kRx410nMissing = kMissDuv | kMissPurity | kMissR9ToR15 | kMissPfdBands |
                                         kMissDeltas | kMissFlicker | kMissGai | kMissCqs |
                                         kMissXyz | kMissSpRatio | kMissTlci;
// Differs from the RX410N set in two ways: it adds the dominant wavelength, and it leaves out R9
// to R15 and flicker. Flicker stays out because the RX410D row sets Flicker to true.
constexpr std::uint32_t kRx410dMissing = kMissDuv | kMissDominantWl | kMissPurity | kMissPfdBands |
                                         kMissDeltas | kMissGai | kMissCqs | kMissXyz |
                                         kMissSpRatio | kMissTlci;

using T = TTimeUnit;

// Fields in the order of TModelTraits.
const TModelTraits kModels[] = {
    {.Name = "RX410N",
     .SpectrumFrom360 = true,
     .Missing = kRx410nMissing,
     .Times = T::Milliseconds,
     .Picture = "N.jpg",
     .ConnectedPicture = "NC.jpg",
     .PhotonPages = 0},
    {.Name = "KD-580", .Missing = kRx410nMissing},
    {.Name = "RX410S",
     .Missing = kMissFlicker,
     .Times = T::Milliseconds,
     .Picture = "S.jpg",
     .ConnectedPicture = "SC.jpg",
     .PhotonPages = 0},
    {.Name = "RX410D",
     .Flicker = true,
     .Missing = kRx410dMissing,
     .Times = T::Milliseconds,
     .InstrumentMeasure = true,
     .PlainCaptureOnOldFirmware = true,
     .ReadsTemperature = true,
     .SpecialModel = true,
     .Picture = "D.jpg",
     .ConnectedPicture = "DC.jpg",
     .PhotonPages = 0},
    {.Name = "RX410NPLUS",
     .Missing = kMissPfdBands | kMissGai,
     .Times = T::Milliseconds,
     .Picture = "NP.jpg",
     .ConnectedPicture = "NPC.jpg",
     .PhotonPages = 0},
    {.Name = "RX410N PREMIUM",
     .Times = T::Microseconds,
     .Picture = "NPE.jpg",
     .ConnectedPicture = "NPEC.jpg",
     .PhotonPages = 0},
    {.Name = "RX410S PREMIUM",
     .PfdQuantities = true,
     .PfdFileLines = true,
     // Its instruments come with either sensor (the simulated one counts
     // in ms): its files' own time titles tell.
     .Picture = "SP.jpg",
     .ConnectedPicture = "SPC.jpg",
     .PhotonPages = 1},
    {.Name = "HT300N",
     .PfdQuantities = true,
     .PfdFileLines = true,
     .Times = T::Milliseconds,
     .Picture = "Hexo.jpg",
     .ConnectedPicture = "HexoC.jpg",
     .PhotonPages = 1,
     .PpfdReport = true},
    {.Name = "HT500N",
     .WideRange = true,
     .PfdQuantities = true,
     .PfdFileLines = true,
     .PpfdSpectrum = true,
     .Times = T::Microseconds,
     .FirmwareDownload = true,
     .Picture = "Hexo2.jpg",
     .ConnectedPicture = "Hexo2C.jpg",
     .PhotonPages = 1},
    {.Name = "LQM800",
     .Flicker = true,
     .PfdQuantities = true,
     .PfdFileLines = true,
     .InstrumentMeasure = true,
     .SpecialModel = true,
     .Picture = "P.jpg",
     .ConnectedPicture = "DC.jpg",
     .PhotonPages = 1},
    {.Name = "LQM800 ", .PfdFileLines = true},
    {.Name = "VS-470",
     .PfdQuantities = true,
     .PfdFileLines = true,
     .Times = T::Milliseconds,
     .Picture = "ZAREL.jpg",
     .ConnectedPicture = "ZARELC.jpg",
     .PhotonPages = 1,
     .ListedIn = 3},
    {.Name = "VS900N", .ShownAs = "VS-470"},
    {.Name = "VK800N", .Times = T::Microseconds, .ShownAs = "KIRU ONE"},
    {.Name = "WN004",
     .Flicker = true,
     .InstrumentMeasure = true,
     .Picture = "WN004.jpg",
     .ConnectedPicture = "WN004C.jpg",
     .PhotonPages = 1},
    {.Name = "QF730", .QfMeasure = true},
    {.Name = "RX610T",
     .Luminance = true,
     .Times = T::Microseconds,
     .SpdGainRow = true,
     .GainCommands = true,
     .Picture = "T.jpg",
     .ConnectedPicture = "TC.jpg",
     .PhotonPages = 0,
     .ShownAs = "KX-2760",
     .ShownAsIn = 1},
    {.Name = "TS140N",
     .Luminance = true,
     .Times = T::Microseconds,
     .GainCommands = true,
     .ShownAs = "KX-2760B",
     .ShownAsIn = 1},
    // The names edition 1 shows for RX610T and TS140N, and the sub-models
    // whose names an instrument of the family takes on: the same
    // instruments, so the same units.
    {.Name = "KX-2760",
     .Luminance = true,
     .Times = T::Microseconds,
     .Picture = "KX.jpg",
     .ConnectedPicture = "KXC.jpg",
     .PhotonPages = 0,
     .ListedIn = 1},
    // The name every edition shows for VK800N.
    {.Name = "KIRU ONE",
     .Times = T::Microseconds,
     .Picture = "KIRU.jpg",
     .ConnectedPicture = "KIRUC.jpg",
     .ListedIn = 2},
    {.Name = "KX-2760B",
     .Luminance = true,
     .Times = T::Microseconds,
     .SubModelPictures = true,
     .ListedIn = 1},
    {.Name = "KX-2774", .Luminance = true, .Times = T::Microseconds},
    {.Name = "KX-2764", .Luminance = true, .Times = T::Microseconds},
    {.Name = "KX-2773", .Luminance = true, .Times = T::Microseconds},
    {.Name = "KX-2770B", .Luminance = true, .Times = T::Microseconds},
    {.Name = "PWL-2760", .Luminance = true, .Times = T::Microseconds},
    {.Name = "KX-2764-5", .Luminance = true, .Times = T::Microseconds},
    {.Name = "KX-2764-6", .Luminance = true, .Times = T::Microseconds},
};

// Every field keeps its default: an empty name, no flags, no missing groups, Times Unknown,
// PhotonPages -1 and ListedIn 0. It has static storage, so the reference both lookups return for
// an unknown name stays valid.
const TModelTraits kUnknown{};

// Widens each byte of the entry as an unsigned char into a code unit and compares it with the
// UTF-16 name. A table name therefore matches only when the UTF-16 text has exactly the same
// characters, with no case folding, and the length check lets a shorter prefix never match.
bool sameName(std::string_view entry, std::u16string_view name) {
    if (entry.size() != name.size()) return false;
    for (std::size_t i = 0; i < entry.size(); ++i)
        if (static_cast<char16_t>(static_cast<unsigned char>(entry[i])) != name[i]) return false;
    return true;
}

}  // namespace

// The == comparison is exact, so "LQM800" and "LQM800 " reach different rows and "rx410n" reaches
// none. An empty name also matches no row and yields kUnknown. The names in the table are unique,
// so the scan order does not change the result.
const TModelTraits& ModelTraitsOf(std::string_view name) {
    for (const TModelTraits& m : kModels)
        if (m.Name == name) return m;
    return kUnknown;
}

// Same search as the 8-bit overload, with sameName in place of ==.
const TModelTraits& ModelTraitsOf(std::u16string_view name) {
    for (const TModelTraits& m : kModels)
        if (sameName(m.Name, name)) return m;
    return kUnknown;
}

// A title, when the file has one, decides the flag even against the model. For example, KX-2760
// gives 1 with no title but 0 with a "LUX(lx)" title (false). An unknown model with no title gives
// 0.
std::uint8_t ReadUnitFlag(const TModelTraits& model, std::optional<bool> luminanceTitle) {
    return luminanceTitle.value_or(model.Luminance) ? 1 : 0;
}

// The model's fixed unit decides the flag even against the file's title. For example, HT500N
// (Microseconds) gives 1 even when the title says ms.
std::int16_t ReadTimeFlag(const TModelTraits& model, std::optional<bool> microsecondsTitle) {
    switch (model.Times) {
        case TTimeUnit::Microseconds:
            return 1;
        case TTimeUnit::Milliseconds:
            return 0;
        // Only models without one fixed unit, such as RX410S PREMIUM or kUnknown, fall through to
        // the title.
        case TTimeUnit::Unknown:
            break;
    }
    // No title at all counts as milliseconds, giving 0.
    return microsecondsTitle.value_or(false) ? 1 : 0;
}

#include "device/model_traits.h"

namespace {

constexpr std::uint32_t kRx410nMissing = kMissDuv | kMissPurity | kMissR9ToR15 | kMissPfdBands |
                                         kMissDeltas | kMissFlicker | kMissGai | kMissCqs |
                                         kMissXyz | kMissSpRatio | kMissTlci;
constexpr std::uint32_t kRx410dMissing = kMissDuv | kMissDominantWl | kMissPurity | kMissPfdBands |
                                         kMissDeltas | kMissGai | kMissCqs | kMissXyz |
                                         kMissSpRatio | kMissTlci;

using U = TFileUnits;

// Fields in the order of TModelTraits.
const TModelTraits kModels[] = {
    {.Name = "RX410N",
     .SpectrumFrom360 = true,
     .Missing = kRx410nMissing,
     .MillisecondTimes = true},
    {.Name = "KD-580", .Missing = kRx410nMissing},
    {.Name = "RX410S", .Missing = kMissFlicker, .MillisecondTimes = true},
    {.Name = "RX410D",
     .Flicker = true,
     .Missing = kRx410dMissing,
     .MillisecondTimes = true,
     .InstrumentMeasure = true,
     .PlainCaptureOnOldFirmware = true,
     .ReadsTemperature = true,
     .SpecialModel = true},
    {.Name = "RX410NPLUS", .Missing = kMissPfdBands | kMissGai, .MillisecondTimes = true},
    {.Name = "RX410N PREMIUM", .FileUnits = U::Microseconds},
    {.Name = "RX410S PREMIUM",
     .PfdQuantities = true,
     .PfdFileLines = true,
     .FileUnits = U::Microseconds},
    {.Name = "HT300N",
     .PfdQuantities = true,
     .PfdFileLines = true,
     .MillisecondTimes = true,
     .PpfdReport = true},
    {.Name = "HT500N",
     .WideRange = true,
     .PfdQuantities = true,
     .PfdFileLines = true,
     .PpfdSpectrum = true,
     .FileUnits = U::MicrosecondsViewLv,
     .FirmwareDownload = true},
    {.Name = "LQM800",
     .Flicker = true,
     .PfdQuantities = true,
     .PfdFileLines = true,
     .InstrumentMeasure = true,
     .SpecialModel = true},
    {.Name = "LQM800 ", .PfdFileLines = true},
    {.Name = "VS-470",
     .PfdQuantities = true,
     .PfdFileLines = true,
     .FileUnits = U::Milliseconds,
     .MillisecondTimes = true},
    {.Name = "VK800N", .FileUnits = U::Microseconds},
    {.Name = "WN004", .Flicker = true, .InstrumentMeasure = true},
    {.Name = "QF730", .QfMeasure = true},
    {.Name = "RX610T",
     .Luminance = true,
     .FileUnits = U::MicrosecondsLuminance,
     .SpdGainRow = true,
     .GainCommands = true},
    {.Name = "TS140N",
     .Luminance = true,
     .FileUnits = U::MicrosecondsLuminance,
     .GainCommands = true},
    // The names edition 1 shows for RX610T and TS140N, and the sub-models
    // whose names an instrument of the KX-2760B family takes on.
    {.Name = "KX-2760", .FileUnits = U::MicrosecondsLuminance},
    {.Name = "KX-2760B", .FileUnits = U::MicrosecondsLuminance, .SubModelPictures = true},
    {.Name = "KX-2774", .FileUnits = U::ViewMicrosecondsLv},
    {.Name = "KX-2764", .FileUnits = U::ViewMicrosecondsLv},
    {.Name = "KX-2773", .FileUnits = U::ViewMicrosecondsLv},
    {.Name = "KX-2770B", .FileUnits = U::ViewMicrosecondsLv},
    {.Name = "PWL-2760", .FileUnits = U::ViewMicrosecondsLv},
    {.Name = "KX-2764-5", .FileUnits = U::ViewMicrosecondsLv},
    {.Name = "KX-2764-6", .FileUnits = U::ViewMicrosecondsLv},
};

const TModelTraits kUnknown{};

bool sameName(std::string_view entry, std::u16string_view name) {
    if (entry.size() != name.size()) return false;
    for (std::size_t i = 0; i < entry.size(); ++i)
        if (static_cast<char16_t>(static_cast<unsigned char>(entry[i])) != name[i]) return false;
    return true;
}

}  // namespace

const TModelTraits& ModelTraitsOf(std::string_view name) {
    for (const TModelTraits& m : kModels)
        if (m.Name == name) return m;
    return kUnknown;
}

const TModelTraits& ModelTraitsOf(std::u16string_view name) {
    for (const TModelTraits& m : kModels)
        if (sameName(m.Name, name)) return m;
    return kUnknown;
}

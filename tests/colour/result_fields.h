// The fields of the result record that the compute operations write, by
// name, offset and size in 32-bit words, for the tests that compare records
// field by field.
#pragma once

#include <cstddef>

#include "colour/records.h"

namespace resultfields {

struct Field {
    const char* name;
    std::size_t offset;
    std::size_t words;
};

// The result record holds its quantities as a base: GCC gives the offsets
// of such a record all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define LUMORA_FIELD(f) \
    Field { #f, offsetof(TMeasureResult, f), sizeof(TMeasureResult::f) / 4 }

inline const Field kFields[] = {
    LUMORA_FIELD(IlluminantCode),
    LUMORA_FIELD(Xyz),
    LUMORA_FIELD(Yxy),
    LUMORA_FIELD(Xyz10),
    LUMORA_FIELD(Yxy10),
    LUMORA_FIELD(Yuv),
    LUMORA_FIELD(Yupvp),
    LUMORA_FIELD(Yupvp10),
    LUMORA_FIELD(RefColour),
    LUMORA_FIELD(CriRa),
    LUMORA_FIELD(CriR),
    LUMORA_FIELD(CqsQa),
    LUMORA_FIELD(CqsQ),
    LUMORA_FIELD(Tlci),
    LUMORA_FIELD(TlciPatch),
    LUMORA_FIELD(CriSampleXyz),
    LUMORA_FIELD(CriSampleYupvp),
    LUMORA_FIELD(Tm30Cct),
    LUMORA_FIELD(Tm30RefJab),
    LUMORA_FIELD(Tm30TestJab),
    LUMORA_FIELD(Tm30DeltaE),
    LUMORA_FIELD(Tm30RfSampleRaw),
    LUMORA_FIELD(Tm30RfSample),
    LUMORA_FIELD(Tm30RefBin),
    LUMORA_FIELD(Tm30TestBin),
    LUMORA_FIELD(Rg),
    LUMORA_FIELD(Rf),
    LUMORA_FIELD(Tm30RfRaw),
    LUMORA_FIELD(RfHue),
    LUMORA_FIELD(Tm30RfHueRaw),
    LUMORA_FIELD(Tm30RefArea),
    LUMORA_FIELD(Tm30TestArea),
    LUMORA_FIELD(Tm30RefHuePoint),
    LUMORA_FIELD(Tm30TestHuePoint),
    LUMORA_FIELD(ChromaShift),
    LUMORA_FIELD(HueShift),
    LUMORA_FIELD(Gai),
    LUMORA_FIELD(Cct),
    LUMORA_FIELD(DominantWl),
    LUMORA_FIELD(Lux),
    LUMORA_FIELD(Duv),
    LUMORA_FIELD(DeltaX),
    LUMORA_FIELD(DeltaY),
    LUMORA_FIELD(DeltaUp),
    LUMORA_FIELD(DeltaVp),
    LUMORA_FIELD(Purity),
    LUMORA_FIELD(FootCandles),
    LUMORA_FIELD(Pfd),
    LUMORA_FIELD(Ppfd),
    LUMORA_FIELD(PfdUv),
    LUMORA_FIELD(PfdB),
    LUMORA_FIELD(PfdG),
    LUMORA_FIELD(PfdR),
    LUMORA_FIELD(PfdFr),
    LUMORA_FIELD(PfdBgRatio),
    LUMORA_FIELD(PfdRfrRatio),
    LUMORA_FIELD(PfdCustom),
    LUMORA_FIELD(LuxPhotopic),
    LUMORA_FIELD(LuxScotopic),
    LUMORA_FIELD(SpRatio),
    LUMORA_FIELD(Irradiance),
    LUMORA_FIELD(BluePercent),
    LUMORA_FIELD(BlueRatio),
    LUMORA_FIELD(MelIrradiance),
    LUMORA_FIELD(MelDaylightLux),
    LUMORA_FIELD(MelanopicLux),
    LUMORA_FIELD(MelanopicRatio),
    LUMORA_FIELD(RhodopicLux),
    LUMORA_FIELD(ChloropicLux),
    LUMORA_FIELD(ErythropicLux),
    LUMORA_FIELD(CyanopicLux),
    LUMORA_FIELD(PeakWl),
    LUMORA_FIELD(PeakValue),
};

#undef LUMORA_FIELD
#pragma GCC diagnostic pop

}  // namespace resultfields

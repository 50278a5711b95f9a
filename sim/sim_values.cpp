// The instrument's own measurement: the device-computed values block,
// computed from the simulated light by the engine's own colour computations,
// so the instrument's numbers and the PC-side ones agree.
#include <cmath>
#include <cstring>

#include "colour/cct.h"
#include "colour/cri.h"
#include "colour/photometry.h"
#include "colour/records.h"
#include "device/device_blocks.h"
#include "sim/sim_spectrometer.h"

namespace {

constexpr float kLuxPerFootCandle = 10.7639f;

}  // namespace

void SimEngineValues(const SimModel& m, std::uint8_t* block) {
    std::memset(block + 4, 0, kValuesBlockSize - 4);
    TMeasureResult* r = SpcNewResult();
    if (!r) return;
    // The light as the instrument sees it: 1 nm from the start to the end wavelength.
    const int start = static_cast<int>(m.startNm), end = static_cast<int>(m.endNm);
    const int count = end - start + 1;
    if (count >= 2 && count <= kSpectrumCapacity && !m.light.empty()) {
        TSpectrum* s = r->Spectrum;
        s->Count = count;
        s->StartNm = static_cast<float>(start);
        s->EndNm = static_cast<float>(end);
        s->Scale = 1.0f;
        for (int i = 0; i < count; ++i) {
            const double x = start + i - m.lightStartNm;
            const auto k = static_cast<long>(x);
            s->Values[i] = x >= 0 && k >= 0 && static_cast<std::size_t>(k) < m.light.size()
                               ? m.light[static_cast<std::size_t>(k)]
                               : 0.0f;
        }
        r->IlluminantCode = 1;  // emissive
        if (SpcComputeResultXyz(nullptr, r, kObserverCie1931)) {
            float duv = 0.0f;
            SpcComputeDuv(r, &duv);
            const float lux = r->Xyz[1];
            DevPutF32(block, 4, r->Yxy[1]);
            DevPutF32(block, 8, r->Yxy[2]);
            DevPutF32(block, 12, r->Yupvp[1]);
            DevPutF32(block, 16, r->Yupvp[2]);
            DevPutU32(block, 20, r->Cct);
            DevPutU32(block, 88,
                      std::isfinite(lux) && lux > 0 && lux < 4.0e9f
                          ? static_cast<std::uint32_t>(lux)
                          : 0);
            DevPutF32(block, 96, r->DeltaX);
            DevPutF32(block, 100, r->DeltaY);
            DevPutF32(block, 104, r->DeltaUp);
            DevPutF32(block, 108, r->DeltaVp);
            DevPutF32(block, 112, lux / kLuxPerFootCandle);
            // Colour rendering of the light, dominant wavelength and purity,
            // and the photon fluxes of the plant-light bands.
            *r->SpectrumCri = *s;
            if (SpcComputeCri(nullptr, r)) {
                DevPutF32(block, 24, r->CriRa);
                for (int i = 0; i < 15; ++i)
                    DevPutF32(block, 28 + 4 * static_cast<std::size_t>(i), r->CriR[i]);
            }
            DevPutF32(block, 120, static_cast<float>(SpcDominantWavelength(r)));
            DevPutF32(block, 116, r->Purity);
            SpcComputePfdBands(r);
            DevPutF32(block, 132, r->Ppfd);
            DevPutF32(block, 136, r->PfdR);
            DevPutF32(block, 140, r->PfdG);
            DevPutF32(block, 144, r->PfdB);
        }
    }
    // Percent flicker of the modulated light, as a fraction.
    if (m.flickerHz > 0.0f && m.flickerDepth > 0.0f)
        DevPutF32(block, 156, std::fmin(m.flickerDepth, 1.0f));
    SpcFreeResult(r);
}

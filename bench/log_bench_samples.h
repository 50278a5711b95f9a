// What the data-logging benchmarks share: an offscreen QApplication and a
// slowly drifting, noisy sample k with a whole spectrum.
#pragma once

#include <QApplication>
#include <cmath>
#include <cstring>

#include "colour/records.h"

inline void EnsureBenchApplication() {
    static int argc = 1;
    static char name[] = "bench_log";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

inline TMeasureResult* LogBenchSample(TMeasureResult* r, int k) {
    const float d = static_cast<float>(std::sin(k * 0.001) * 0.01 + ((k * 7919) % 101) * 1e-5);
    r->Yxy[1] = 0.31f + d, r->Yxy[2] = 0.32f + d;
    r->Yupvp[1] = 0.19f + d, r->Yupvp[2] = 0.47f + d;
    r->Cct = static_cast<std::uint32_t>(5000 + 1000 * d);
    r->Ppfd = 30 + 100 * d, r->PfdFr = 3 + 10 * d, r->PfdB = 6 + 10 * d, r->PfdG = 11 + 10 * d;
    r->PfdR = 15 + 10 * d;
    r->PeakValue = 4;
    r->IntegrationTime = 100;
    std::strcpy(r->IdText, "bench");
    TSpectrum& s = *r->Spectrum;
    s.Count = 401, s.StartNm = 380, s.EndNm = 780, s.Scale = 1;
    for (int i = 0; i < s.Count; ++i) s.Values[i] = 0.5f + d;
    return r;
}

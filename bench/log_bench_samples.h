// What the data-logging benchmarks share: an offscreen QApplication, a
// slowly drifting, noisy sample k with a whole spectrum, a log file of such
// samples and the heap in use.
#pragma once

#include <QApplication>
#include <QString>
#include <cmath>
#include <cstring>

#include "colour/records.h"
#include "files/log_table.h"
#include "log/log_tank_q.h"
#include "support/heap_in_use.h"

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

// A log file of `rows` samples with their spectra (as Save with spectrum
// writes it); false when it was not written.
inline bool WriteLogBenchFile(const QString& path, int rows) {
    TLogTankQMgr list;
    TMeasureResult* r = SpcNewResult();
    for (int k = 0; k < rows; ++k) list.AddMeasurement(LogBenchSample(r, k), u"RX610T", u"1234");
    SpcFreeResult(r);
    return WriteLogTableFile(path, list.View(), 1, '.');
}

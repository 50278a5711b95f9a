/*
 * Maps observer codes to their colour-matching tables and display names. SpcGetObserver looks up
 * all three component tables through SpcObserverTable before copying any, so a refused code or a
 * null buffer leaves the caller's records untouched.
 */
#include "colour/observers.h"

#include <cstring>

int SpcGetObserver(TSpectrum* xbar, TSpectrum* ybar, TSpectrum* zbar, TObserverType code) {
    if (xbar == nullptr || ybar == nullptr || zbar == nullptr) return 1;
    const TSpectrum* f[3];
    for (int j = 0; j < 3; ++j) {
        f[j] = SpcObserverTable(code, j);
        if (f[j] == nullptr) return 1;
    }
    // Each copy covers the whole fixed-size record, so the buffers must be complete TSpectrum
    // objects.
    std::memcpy(xbar, f[0], sizeof(TSpectrum));
    std::memcpy(ybar, f[1], sizeof(TSpectrum));
    std::memcpy(zbar, f[2], sizeof(TSpectrum));
    return 0;
}

const char* SpcObserverName(TObserverType code) {
    switch (code) {
        // The default code and the 1931 code share one name text.
        case kObserverDefault:
        case kObserverCie1931:
            return "CIE 1931 2 degree observer";
        case kObserverNone:
            return "No observer";
        case kObserverCustom:
            return "Custom observer";
        case kObserverCie1964:
            return "CIE 1964 10 degree observer";
        case kObserverStilesBurch1955:
            return "Stiles & Burch 1955 2 degree observer (aligned)";
        case kObserverJuddVos1978:
            return "Judd & Voss 1978 2 degree observer";
        case kObserverCie1964Aligned:
            return "CIE 1964 10 degree observer (aligned)";
        case kObserverShawFairchild1997:
            return "Shaw & Fairchild 1997 2 degree observer";
        default:
            return "Unknown observer";
    }
}

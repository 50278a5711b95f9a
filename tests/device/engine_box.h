// A measurement engine context on the heap (it is too large for a stack),
// cleared, with its owned buffers released at the end.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "base/shims.h"
#include "device/measure_engine.h"

struct EngineBox {
    TMeasureEngine* e;
    EngineBox() : e(static_cast<TMeasureEngine*>(SpcAlloc(sizeof(TMeasureEngine)))) { EngClear(e); }
    ~EngineBox() {
        EngFreeBuffers(e);
        SpcFree(e);
    }
    EngineBox(const EngineBox&) = delete;
    EngineBox& operator=(const EngineBox&) = delete;
    TMeasureEngine* operator->() { return e; }
};

inline std::vector<std::uint8_t> textBytes(const std::string& s) { return {s.begin(), s.end()}; }

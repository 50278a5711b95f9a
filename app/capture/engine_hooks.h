// Engine operations that the application core calls through hooks which the
// program installs at start-up. Until a hook is installed the operation is
// not available and every caller fails cleanly (nothing half-computed is
// ever kept).
#pragma once

#include <cstdint>

struct TMeasureResult;

// Computes every quantity of a result record from its measured spectrum.
using TComputeAllHook = void (*)(TMeasureResult* result);
// Imports a two-line spectrum text (wavelength header line, value line) into
// the record's raw point table and resamples it onto the measured spectrum;
// method 0 linear, other Lagrange; the unit code selects the value factor.
// 0 on success, -1 on failure.
using TImportSpectrumTextHook = std::int16_t (*)(const char16_t* path, TMeasureResult* result,
                                                 int method, int unitCode);

struct TEngineHooks {
    TComputeAllHook ComputeAll = nullptr;
    TImportSpectrumTextHook ImportSpectrumText = nullptr;
};

// Installs the hooks (a default-constructed value removes them). Called on
// the window thread before any store is used.
void SetEngineHooks(const TEngineHooks& hooks);
const TEngineHooks& EngineHooks();

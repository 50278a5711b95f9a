// Optical-brightener compensation of the converter (method slots 4 to 9).
// Internal to the converter: callers use the converter's method table.
#pragma once

#include "colour/converter.h"

// Fills slots 4 to 9 of a new converter with the plain (non-compensating)
// methods.
void SpcInstallBrightenerMethods(TSpectralConverter* c);
// Frees the compensation state; null is ignored.
void SpcFreeBrightenerState(TBrightenerState* state);
// The plain integration of the converter (no compensation).
int converterIntegrate(TSpectralConverter* c, float xyz[3], const TSpectrum* input);

// Colour quality scale of a light source by the NIST method (CQS 7.4):
// fifteen saturated Munsell samples under the test source and under a
// reference of the same correlated colour temperature, compared in CIE
// L*a*b* after CMCCAT2000 adaptation; chroma increases are not penalised;
// the differences are scaled into 0..100 with a soft limit and multiplied by
// a factor for low colour temperatures.
#pragma once

#include "colour/records.h"

// CQS of TMeasureResult::SpectrumCqs into CqsQa and CqsQ (Q1..Q15), both
// cleared first so that a failure leaves zeros, never an earlier
// measurement's values. True when the root-mean-square difference is not 0
// (a test source equal to its reference gives Qa 100 and false); false on
// failure (no CCT, a refused reference, no memory, a converter refused, a
// result that is not finite). The work spectrum's scale is left multiplied
// by its Y.
bool SpcComputeCqs(TMeasureResult* result);

// The steps of the computation, open for their tests.
// CCT factor 9.2672e-11 T^3 - 8.3959e-7 T^2 + 0.00255 T - 1.612, at most 1.
double cqsCctFactor(double cctK);
// Saturation-corrected difference: sqrt(dE^2 - dC^2) when the chroma grows
// (dC > 0), else dE.
double cqsSaturationCorrected(double deltaE, double deltaChroma);
// The 0..100 scale: 10 ln(exp((100 - 3.1 dE) / 10) + 1) x the CCT factor.
double cqsScaleTo100(double deltaE, double cctFactor);

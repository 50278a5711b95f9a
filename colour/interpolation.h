// Values of a spectrum at arbitrary wavelengths, folding of the scale divisor,
// resampling onto another layout and building spectra from constant tables.
//
// The lookups read the grid from the record's Span and Step; a record whose
// Span and Step are 0 (measured spectra, constant tables as stored) is read
// as a 1-nm grid by direct sampling. Step below 5.01 nm: linear lookup;
// coarser: four-point Lagrange. The true value of a sample is value / Scale.
//
// Constant tables are shared by several threads and are never written after
// they are built: every operation here takes its source spectra as const.
// Code that must read a table on its true grid (a 5-nm table, say) passes the
// grid explicitly (gridOf and the *OnGrid lookups) instead of writing Span and
// Step into the table.
#pragma once

#include "colour/records.h"

// The grid a lookup reads a spectrum on.
struct SpectrumGrid {
    float span;  // end - start in nm; 0 for "1-nm samples"
    float step;  // nm between samples; 0 for "1-nm samples"
};

// The grid stored in the record (Span, Step).
inline SpectrumGrid storedGrid(const TSpectrum* s) { return {s->Span, s->Step}; }
// The true grid of a spectrum: span = end - start, step = span / (count - 1);
// {0, 0} (direct 1-nm reading) when the count is 1 or less.
SpectrumGrid gridOf(const TSpectrum* s);

// Linear lookup: 1 when nm lies in [start, end], else 0 with value 0. Steps of
// 1 nm or less (0 included) read value[trunc(nm - start)] with no interpolation.
int SpcLinearLookup(const TSpectrum* spectrum, float* value, float nm);
// Four-point Lagrange lookup: 1 when nm lies in [start, end]; outside, the
// value at the nearer end is delivered with result 0. Negative values read 0.
int SpcCubicLookup(const TSpectrum* spectrum, float* value, float nm);
// Linear below a step of 5.01 nm, cubic otherwise. Scale not applied.
int SpcLookup(const TSpectrum* spectrum, float* value, float nm);
// SpcLookup, value divided by the scale.
int SpcValueAt(const TSpectrum* spectrum, float* value, float nm);
// SpcLinearLookup, value divided by the scale.
int SpcLinearValueAt(const TSpectrum* spectrum, float* value, float nm);
// The value of SpcLookup (scale not applied).
float SpcLookupValue(const TSpectrum* spectrum, float nm);
// value[trunc(nm - start)] without interpolation; outside [start, end] the
// nearer end is read and the result is 0, else 1.
int SpcSampleAt(const TSpectrum* spectrum, float* value, float nm);

// The same lookups on an explicitly given grid (the record's Span and Step
// are not read).
int linearLookupOnGrid(const TSpectrum* spectrum, SpectrumGrid grid, float* value, float nm);
int cubicLookupOnGrid(const TSpectrum* spectrum, SpectrumGrid grid, float* value, float nm);
int lookupOnGrid(const TSpectrum* spectrum, SpectrumGrid grid, float* value, float nm);
int valueAtOnGrid(const TSpectrum* spectrum, SpectrumGrid grid, float* value, float nm);
// valueAtOnGrid at start + i nm for i < points, into out[i].
void valuesAtOnGrid(const TSpectrum* spectrum, SpectrumGrid grid, float start, int points,
                    float* out);

// Divides every value by the scale and sets the scale to 1; returns the count.
int SpcApplyScale(TSpectrum* spectrum);
// A spectrum with the layout's count, start, end and scale (span and step set
// from them) and the source's values, converted by layout scale / source scale.
TSpectrum SpcResampleLike(const TSpectrum* layout, const TSpectrum* source);
// Builds target from a constant table on a grid of the given step (nm): start,
// end and scale of the table, count trunc((end - start) / step + 1) (at most
// the capacity), the table's raw values read on its true grid. The table is
// only read. A step that is not above 0 gives an empty target.
void SpcBuildSpectrum(TSpectrum* target, const TSpectrum* table, float step);

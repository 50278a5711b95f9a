#include "colour/interpolation.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Steps of this size and above are read with the cubic lookup.
constexpr double kCubicFromStep = 5.01;

// The divisor of a spectrum; a zero or non-finite scale (a zeroed record)
// is read as 1 so that it cannot turn values into infinities.
double scaleDivisor(const TSpectrum* s) {
    const float k = s->Scale;
    return (k != 0.0f && std::isfinite(k)) ? k : 1.0;
}

// Index from a non-negative position, clamped to [lo, hi] before the
// conversion (truncation toward zero) so that no huge value is converted.
int clampIndex(double position, int lo, int hi) {
    if (!(position >= lo)) return lo;  // NaN too
    if (position >= hi) return hi;
    return static_cast<int>(position);
}

// The span a linear lookup divides by: the grid's, or one taken from the
// step when the grid's does not fit.
double linearSpan(SpectrumGrid grid, int n) {
    double span = grid.span;
    if (!(span > 0.0) || !std::isfinite(span)) span = static_cast<double>(grid.step) * (n - 1);
    return span;
}

// The linear lookup between the n >= 2 samples of a grid coarser than 1 nm
// at nm in [start, end].
inline float linearBetween(const float* v, int n, float startNm, double span, float nm) {
    const double offset = static_cast<double>(nm) - startNm;
    const float ratio = static_cast<float>(offset / span);
    const float f = static_cast<float>((n - 1) * static_cast<double>(ratio));
    const int i = clampIndex(std::floor(f), 0, n - 1);
    if (i + 1 >= n) return v[n - 1];
    const double t = static_cast<double>(f) - i;
    return static_cast<float>((1.0 - t) * v[i] + t * v[i + 1]);
}

// Where each point of a linear reading falls in its table: values Index and
// Index + 1 with weight T, as linearBetween finds them (Index -1: the last
// value itself; -2: outside the table, 0). It depends only on the table's
// count, start, end and span and on the points read, which compute-all's
// readings share call after call (reference illuminants of 107 values from
// 300 to 830 nm built at 1 nm, a 5-nm measurement read on each observer's
// grid), so each thread keeps its last few.
enum class TPlanKind { Stepping, Points };

struct TLinearPlan {
    static constexpr int kCapacity = 2048;
    int Tn = -1;
    TPlanKind Kind;
    float TableStart, TableEnd, From, Step;
    double Span;
    int N;
    int Points;  // points planned
    int Index[kCapacity];
    double T[kCapacity];
};

constexpr int kKeptPlans = 4;

struct TKeptPlans {
    TLinearPlan Plan[kKeptPlans];
    int Next = 0;
};

void planPoint(TLinearPlan& p, int j, int tn, float startNm, double span, float nm) {
    // The steps and arithmetic of linearBetween.
    const double offset = static_cast<double>(nm) - startNm;
    const float ratio = static_cast<float>(offset / span);
    const float f = static_cast<float>((tn - 1) * static_cast<double>(ratio));
    const int i = clampIndex(std::floor(f), 0, tn - 1);
    if (i + 1 >= tn) {
        p.Index[j] = -1;
        p.T[j] = 0.0;
    } else {
        p.Index[j] = i;
        p.T[j] = static_cast<double>(f) - i;
    }
}

// The plan of a reading: Stepping, the points from, from + step, ... (added
// in float) while within [from, tableEnd], at most n; Points, the n points
// from + i, those outside [tableStart, tableEnd] marked. Null when it does
// not fit or there is no memory.
const TLinearPlan* linearPlan(TPlanKind kind, int tn, float tableStart, float tableEnd, double span,
                              float from, float step, int n) {
    if (n < 0 || n > TLinearPlan::kCapacity) return nullptr;
    thread_local std::unique_ptr<TKeptPlans> kept;
    if (!kept) {
        kept.reset(new (std::nothrow) TKeptPlans);
        if (!kept) return nullptr;
    }
    const auto same = [](const void* a, const void* b, std::size_t size) {
        return std::memcmp(a, b, size) == 0;
    };
    for (const TLinearPlan& p : kept->Plan) {
        if (p.Tn == tn && p.Kind == kind && p.N == n &&
            same(&p.TableStart, &tableStart, sizeof(float)) &&
            same(&p.TableEnd, &tableEnd, sizeof(float)) && same(&p.From, &from, sizeof(float)) &&
            same(&p.Step, &step, sizeof(float)) && same(&p.Span, &span, sizeof(double)))
            return &p;
    }
    TLinearPlan& p = kept->Plan[kept->Next];
    kept->Next = (kept->Next + 1) % kKeptPlans;
    p.Tn = -1;
    int j = 0;
    if (kind == TPlanKind::Stepping) {
        for (float w = from; w <= tableEnd && j < n; w += step)
            planPoint(p, j++, tn, tableStart, span, w);
    } else {
        for (; j < n; ++j) {
            const float nm = from + static_cast<float>(j);
            if (nm >= tableStart && nm <= tableEnd) {
                planPoint(p, j, tn, tableStart, span, nm);
            } else {
                p.Index[j] = -2;
                p.T[j] = 0.0;
            }
        }
    }
    p.Points = j;
    p.Tn = tn;
    p.Kind = kind;
    p.TableStart = tableStart;
    p.TableEnd = tableEnd;
    p.From = from;
    p.Step = step;
    p.Span = span;
    p.N = n;
    return &p;
}

// The value of a planned point (outside: 0).
inline float plannedValue(const TLinearPlan& p, const float* v, int j) {
    const int i = p.Index[j];
    if (i >= 0) {
        const double t = p.T[j];
        return static_cast<float>((1.0 - t) * v[i] + t * v[i + 1]);
    }
    return i == -1 ? v[p.Tn - 1] : 0.0f;
}

}  // namespace

SpectrumGrid gridOf(const TSpectrum* s) {
    const int n = SpcValidCount(s);
    if (n <= 1) return {0.0f, 0.0f};
    const float span = s->EndNm - s->StartNm;
    return {span, static_cast<float>(static_cast<double>(span) / (n - 1))};
}

int linearLookupOnGrid(const TSpectrum* s, SpectrumGrid grid, float* value, float nm) {
    const int n = SpcValidCount(s);
    if (n <= 0 || !(nm >= s->StartNm && nm <= s->EndNm)) {
        *value = 0.0f;
        return 0;
    }
    if (n == 1) {
        *value = s->Values[0];
        return 1;
    }
    if (grid.step > 1.0f) {
        // A span that does not fit the step is taken from the step.
        *value = linearBetween(s->Values, n, s->StartNm, linearSpan(grid, n), nm);
        return 1;
    }
    // 1 nm or finer, or no grid: direct read; at the end, the last sample.
    const double offset = static_cast<double>(nm) - s->StartNm;
    *value = s->Values[clampIndex(std::trunc(offset), 0, n - 1)];
    return 1;
}

int cubicLookupOnGrid(const TSpectrum* s, SpectrumGrid grid, float* value, float nm) {
    const int n = SpcValidCount(s);
    if (n <= 0 || std::isnan(nm)) {
        *value = 0.0f;
        return 0;
    }
    int result = 1;
    const float start = s->StartNm;
    double x = nm;
    if (x < start) {
        x = start;
        result = 0;
    } else if (x > s->EndNm) {
        x = s->EndNm;
        result = 0;
    }
    const float* v = s->Values;
    if (n == 1) {
        *value = v[0] < 0.0f ? 0.0f : v[0];
        return result;
    }
    double step = grid.step;
    double span = grid.span;
    if (!(step > 0.0) || !(span > 0.0) || !std::isfinite(step) || !std::isfinite(span)) {
        step = 1.0;  // no grid: 1-nm samples
        span = n - 1;
    }
    const double f = (n - 1) * ((x - start) / span);
    const int i = clampIndex(std::floor(f), 0, n - 2);

    double xk[4];
    for (int k = 0; k < 4; ++k) xk[k] = static_cast<float>(start + (i - 1 + k) * step);
    const double yk[4] = {v[i > 0 ? i - 1 : 0], v[i], v[i + 1], v[i + 2 < n ? i + 2 : i + 1]};

    double sum = 0.0;
    bool distinct = true;
    for (int k = 0; k < 4 && distinct; ++k) {
        double term = yk[k];
        for (int m = 0; m < 4; ++m) {
            if (m == k) continue;
            const double d = xk[k] - xk[m];
            if (d == 0.0) {
                distinct = false;
                break;
            }
            term *= (x - xk[m]) / d;
        }
        sum += term;
    }
    // Nodes that collapse in single precision cannot carry a polynomial.
    if (!distinct || !std::isfinite(sum)) sum = yk[1];
    *value = sum < 0.0 ? 0.0f : static_cast<float>(sum);
    return result;
}

int lookupOnGrid(const TSpectrum* s, SpectrumGrid grid, float* value, float nm) {
    if (grid.step >= kCubicFromStep) return cubicLookupOnGrid(s, grid, value, nm);
    return linearLookupOnGrid(s, grid, value, nm);
}

int valueAtOnGrid(const TSpectrum* s, SpectrumGrid grid, float* value, float nm) {
    const int r = lookupOnGrid(s, grid, value, nm);
    *value = static_cast<float>(*value / scaleDivisor(s));
    return r;
}

void valuesAtOnGrid(const TSpectrum* s, SpectrumGrid grid, float start, int points, float* out) {
    const int n = SpcValidCount(s);
    if (n < 2 || !(grid.step > 1.0f) || !(grid.step < kCubicFromStep)) {
        for (int i = 0; i < points; ++i)
            valueAtOnGrid(s, grid, &out[i], start + static_cast<float>(i));
        return;
    }
    // The linear lookup between coarser samples, then the divisor.
    const double span = linearSpan(grid, n);
    const double divisor = scaleDivisor(s);
    const float lo = s->StartNm, hi = s->EndNm;
    if (const TLinearPlan* plan =
            linearPlan(TPlanKind::Points, n, lo, hi, span, start, 1.0f, points)) {
        for (int i = 0; i < points; ++i)
            out[i] = static_cast<float>(plannedValue(*plan, s->Values, i) / divisor);
        return;
    }
    for (int i = 0; i < points; ++i) {
        const float nm = start + static_cast<float>(i);
        const float v = nm >= lo && nm <= hi ? linearBetween(s->Values, n, lo, span, nm) : 0.0f;
        out[i] = static_cast<float>(v / divisor);
    }
}

int SpcLinearLookup(const TSpectrum* spectrum, float* value, float nm) {
    return linearLookupOnGrid(spectrum, storedGrid(spectrum), value, nm);
}

int SpcCubicLookup(const TSpectrum* spectrum, float* value, float nm) {
    return cubicLookupOnGrid(spectrum, storedGrid(spectrum), value, nm);
}

int SpcLookup(const TSpectrum* spectrum, float* value, float nm) {
    return lookupOnGrid(spectrum, storedGrid(spectrum), value, nm);
}

int SpcValueAt(const TSpectrum* spectrum, float* value, float nm) {
    return valueAtOnGrid(spectrum, storedGrid(spectrum), value, nm);
}

int SpcLinearValueAt(const TSpectrum* spectrum, float* value, float nm) {
    const int r = SpcLinearLookup(spectrum, value, nm);
    *value = static_cast<float>(*value / scaleDivisor(spectrum));
    return r;
}

float SpcLookupValue(const TSpectrum* spectrum, float nm) {
    float v = 0.0f;
    SpcLookup(spectrum, &v, nm);
    return v;
}

int SpcSampleAt(const TSpectrum* spectrum, float* value, float nm) {
    const int n = SpcValidCount(spectrum);
    if (n <= 0 || std::isnan(nm)) {
        *value = 0.0f;
        return 0;
    }
    int result = 1;
    double x = nm;
    if (x < spectrum->StartNm) {
        x = spectrum->StartNm;
        result = 0;
    } else if (x > spectrum->EndNm) {
        x = spectrum->EndNm;
        result = 0;
    }
    *value = spectrum->Values[clampIndex(std::trunc(x - spectrum->StartNm), 0, n - 1)];
    return result;
}

int SpcApplyScale(TSpectrum* spectrum) {
    const int n = SpcValidCount(spectrum);
    const double k = scaleDivisor(spectrum);
    for (int i = 0; i < n; ++i) spectrum->Values[i] = static_cast<float>(spectrum->Values[i] / k);
    spectrum->Scale = 1.0f;
    return n;
}

TSpectrum SpcResampleLike(const TSpectrum* layout, const TSpectrum* source) {
    TSpectrum r;
    std::memset(&r, 0, sizeof r);
    const int n = SpcValidCount(layout);
    r.Count = n;
    r.StartNm = layout->StartNm;
    r.EndNm = layout->EndNm;
    r.Scale = layout->Scale;
    r.Span = r.EndNm - r.StartNm;
    r.Step = n > 1 ? static_cast<float>(static_cast<double>(r.Span) / (n - 1)) : 0.0f;

    if (source->Count == layout->Count && source->StartNm == layout->StartNm &&
        source->EndNm == layout->EndNm) {
        std::memcpy(r.Values, source->Values, sizeof(float) * static_cast<std::size_t>(n));
    } else {
        const double start = r.StartNm;
        const double step = n > 1 ? (static_cast<double>(r.EndNm) - start) / (n - 1) : 0.0;
        for (int i = 0; i < n; ++i) {
            r.Values[i] = SpcLookupValue(source, static_cast<float>(start + i * step));
        }
    }
    if (layout->Scale != source->Scale) {
        const double k = scaleDivisor(layout) / scaleDivisor(source);
        for (int i = 0; i < n; ++i) r.Values[i] = static_cast<float>(r.Values[i] * k);
    }
    return r;
}

void SpcBuildSpectrum(TSpectrum* target, const TSpectrum* table, float step) {
    if (!target || !table) return;
    TSpectrum copy;
    if (target == table) {  // building a table over itself: read a copy
        std::memcpy(&copy, table, sizeof copy);
        table = &copy;
    }
    const float start = table->StartNm;
    const float end = table->EndNm;
    target->StartNm = start;
    target->EndNm = end;
    target->Scale = table->Scale;
    target->Step = step;
    target->Span = end - start;
    target->Count = 0;

    const double count = (static_cast<double>(end) - start) / step + 1.0;
    if (!(step > 0.0f) || !std::isfinite(step) || !(count >= 1.0)) return;
    const int n = count >= kSpectrumCapacity ? kSpectrumCapacity : static_cast<int>(count);

    // The table's own grid, computed here: shared tables are never written.
    const SpectrumGrid grid = gridOf(table);
    int j = 0;
    float v = 0.0f;
    const int tn = SpcValidCount(table);
    if (tn >= 2 && grid.step > 1.0f && grid.step < kCubicFromStep) {
        // The linear lookup without its checks: every w lies in [start, end].
        const double span = linearSpan(grid, tn);
        if (const TLinearPlan* plan =
                linearPlan(TPlanKind::Stepping, tn, start, end, span, start, step, n)) {
            for (; j < plan->Points; ++j) target->Values[j] = plannedValue(*plan, table->Values, j);
        } else {
            for (float w = start; w <= end && j < n; w += step)
                target->Values[j++] = linearBetween(table->Values, tn, start, span, w);
        }
    } else {
        for (float w = start; w <= end && j < n; w += step) {
            lookupOnGrid(table, grid, &v, w);
            target->Values[j++] = v;
        }
    }
    // Single-precision accumulation may stop one point short of the count.
    for (; j < n; ++j) {
        lookupOnGrid(table, grid, &v, end);
        target->Values[j] = v;
    }
    target->Count = n;
}

// The spectrum-to-tristimulus converter, the one-call conversion, the fast
// emissive sum and the standard-illuminant lookup.
#include "colour/converter.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/shims.h"
#include "colour/brightener.h"
#include "colour/colour_spaces.h"
#include "colour/illuminants.h"
#include "colour/interpolation.h"
#include "colour/sample_sets.h"

namespace {

constexpr float kEmissiveFactor = 0.683f;  // 683 lm/W x 0.001 W/mW
const float kD50White[3] = {0.964212f, 1.0f, 0.825188f};

bool knownMode(std::uint32_t mode) {
    return mode == ModeXyz || mode == ModeLab || mode == ModeCri || mode == ModeCqs ||
           mode == ModeTlci || mode == ModeTm30;
}

// Final factor k of the integration; n is the sum of illuminant x y-bar.
float modeFactor(const TSpectralConverter* c, float n) {
    if (c->Mode == ModeTlci) return 0.2f;
    if (c->Mode == ModeTm30) return 1.0f;
    if (c->Emissive) return kEmissiveFactor;
    return 1.0f / n;
}

}  // namespace

// Illuminant x observer on the integration grid of each observer: points
// start + i nm, i = 0 .. trunc(end - start), as the conversion reads them.
struct TConverterWeights {
    static constexpr int kCapacity = 2048;
    int Points[3];
    float Start[3];
    bool SharedGrid;  // the three observers share start and points
    float Norm;  // sum of illuminant x y-bar, in point order (0 in the modes that never use it)
    // On a shared grid: the first and last point where any of the three
    // weights is not 0 (First > Last when all are 0), and whether every
    // weight is finite.
    int First, Last;
    bool Finite;
    // Equal ids mean equal tables: every build takes a new id, and the
    // shared converters of one illuminant and observer (whose tables differ
    // in nothing but the mode) share one.
    std::uint64_t Id;
    float W[3][kCapacity];
};

namespace {

// The final factor, the optional L*a*b* step and the finiteness check shared
// by both integrations.
int finishIntegration(const TSpectralConverter* c, float xyz[3], const float sums[3], float n) {
    const float k = modeFactor(c, n);
    float out[3];
    for (int j = 0; j < 3; ++j) out[j] = k * sums[j];
    if (c->Lab) {
        float lab[3];
        SpcXyzToLab(kD50White, lab, out);
        for (int j = 0; j < 3; ++j) out[j] = lab[j];
    }
    if (!std::isfinite(out[0]) || !std::isfinite(out[1]) || !std::isfinite(out[2])) return 1;
    for (int j = 0; j < 3; ++j) xyz[j] = out[j];
    return 0;
}

// What reading a spectrum on a grid depends on, kept to be compared bit for
// bit: its count, range, scale and values.
struct TKeptSpectrum {
    int Count = -1;  // -1: nothing kept
    float Head[3];   // StartNm, EndNm, Scale
    float Values[kSpectrumCapacity];

    // s with its first n values (n within the capacity) is what was kept.
    bool Same(const TSpectrum* s, int n) const {
        const float head[3] = {s->StartNm, s->EndNm, s->Scale};
        return Count == n && std::memcmp(Head, head, sizeof head) == 0 &&
               std::memcmp(Values, s->Values, sizeof(float) * static_cast<std::size_t>(n)) == 0;
    }
    void Keep(const TSpectrum* s, int n) {
        Count = n;
        Head[0] = s->StartNm;
        Head[1] = s->EndNm;
        Head[2] = s->Scale;
        std::memcpy(Values, s->Values, sizeof(float) * static_cast<std::size_t>(n));
    }
};

// The last N things of a kind a thread kept; the oldest gives way.
template <typename T, int N>
struct TKeptRing {
    T Slot[N];
    int Next = 0;
    T& Oldest() {
        T& k = Slot[Next];
        Next = (Next + 1) % N;
        return k;
    }
};

// The interpolated values (scale applied) of a spectrum at start + i nm,
// i < points. Compute-all reads one coarse measured spectrum on the same
// points many times (its X, Y, Z, its colour temperatures and the weights of
// every rendering index): the last few readings of each thread are kept with
// everything they depend on (count, start, end, scale, values, grid, points)
// and given again when all of it is equal bit for bit.
struct TInterpolatedReading {
    TKeptSpectrum Input;
    SpectrumGrid Grid;
    float Start;
    int Points;
    float Out[TConverterWeights::kCapacity];
};

bool sameReading(const TInterpolatedReading& k, const TSpectrum* s, int n, SpectrumGrid grid,
                 float start, int points) {
    return k.Points == points && std::memcmp(&k.Grid, &grid, sizeof grid) == 0 &&
           std::memcmp(&k.Start, &start, sizeof start) == 0 && k.Input.Same(s, n);
}

void interpolatedOnGrid(const TSpectrum* s, int n, SpectrumGrid grid, float start, int points,
                        float* v) {
    const bool keep =
        n >= 2 && n <= kSpectrumCapacity && points > 0 && points <= TConverterWeights::kCapacity;
    thread_local std::unique_ptr<TKeptRing<TInterpolatedReading, 4>> kept;
    if (keep) {
        if (!kept) kept = std::make_unique<TKeptRing<TInterpolatedReading, 4>>();
        for (const TInterpolatedReading& k : kept->Slot) {
            if (sameReading(k, s, n, grid, start, points)) {
                std::memcpy(v, k.Out, sizeof(float) * static_cast<std::size_t>(points));
                return;
            }
        }
    }
    valuesAtOnGrid(s, grid, start, points, v);
    if (!keep) return;
    TInterpolatedReading& k = kept->Oldest();
    k.Input.Keep(s, n);
    k.Grid = grid;
    k.Start = start;
    k.Points = points;
    std::memcpy(k.Out, v, sizeof(float) * static_cast<std::size_t>(points));
}

// The values (scale applied) of a spectrum at start + i nm, i < points,
// exactly as valueAtOnGrid delivers them on the given grid. Grids of 1 nm or
// finer are read by index here; coarser grids go through the interpolating
// lookup.
void valuesOnGrid(const TSpectrum* s, SpectrumGrid grid, float start, int points, float* v) {
    const int n = SpcValidCount(s);
    if (n < 2 || grid.step > 1.0f) {
        interpolatedOnGrid(s, n, grid, start, points, v);
        return;
    }
    const float lo = s->StartNm, hi = s->EndNm;
    const bool unit = s->Scale == 1.0f;
    const double div = (s->Scale != 0.0f && std::isfinite(s->Scale)) ? s->Scale : 1.0;
    constexpr float kExactWhole = 1e6f;  // whole numbers below this add exactly in float
    if (start == std::floor(start) && lo == std::floor(lo) && std::fabs(start) < kExactWhole &&
        std::fabs(lo) < kExactWhole && points < kExactWhole && std::isfinite(hi)) {
        // Whole-nanometre points on a grid starting at a whole nanometre:
        // point i reads value[i + start - lo] (the index held to the last
        // value) while start + i lies in [lo, hi], and 0 outside.
        const int shift = static_cast<int>(start - lo);
        const double lastIn = std::floor(static_cast<double>(hi) - start);
        const int first = shift < 0 ? -shift : 0;
        const int last =
            lastIn < 0 ? -1 : (lastIn >= points - 1 ? points - 1 : static_cast<int>(lastIn));
        // A float quotient taken in double and rounded to float is the
        // float quotient itself (double holds more than twice float's
        // digits), so the division runs in float, several values at once.
        const float fdiv = static_cast<float>(div);
        const float zero = unit ? 0.0f : 0.0f / fdiv;
        for (int i = 0; i < points && i < first; ++i) v[i] = zero;
        // Points up to `direct` read value[i + shift] up to the last value;
        // later ones (a range whose end lies past the values) read the last.
        const int direct = last < n - 1 - shift ? last : n - 1 - shift;
        const float* in = s->Values;
        if (unit) {
            for (int i = first; i <= direct; ++i) v[i] = in[i + shift];
        } else {
            for (int i = first; i <= direct; ++i) v[i] = in[i + shift] / fdiv;
        }
        for (int i = direct + 1 > first ? direct + 1 : first; i <= last; ++i)
            v[i] = unit ? s->Values[n - 1] : s->Values[n - 1] / fdiv;
        for (int i = last + 1 > first ? last + 1 : first; i < points; ++i) v[i] = zero;
        return;
    }
    for (int i = 0; i < points; ++i) {
        const float nm = start + static_cast<float>(i);
        float raw = 0.0f;
        if (nm >= lo && nm <= hi) {
            const double pos = std::trunc(static_cast<double>(nm) - lo);
            const int idx = !(pos >= 0) ? 0 : (pos >= n - 1 ? n - 1 : static_cast<int>(pos));
            raw = s->Values[idx];
        }
        v[i] = unit ? raw : static_cast<float>(raw / div);
    }
}

}  // namespace

int SpcConvertPointwise(const TSpectralConverter* c, float xyz[3], const TSpectrum* input) {
    xyz[0] = xyz[1] = xyz[2] = 0.0f;
    if (!SpcSpectrumReadable(input)) return 1;
    const SpectrumGrid grid = gridOf(input);
    float sums[3] = {0, 0, 0};
    float n = 0;
    for (int j = 0; j < 3; ++j) {
        const TSpectrum* obs = &c->Observer[j];
        float sum = 0;
        const int steps = static_cast<int>(obs->EndNm - obs->StartNm);
        for (int i = 0; i <= steps; ++i) {
            const float nm = obs->StartNm + static_cast<float>(i);
            float s = 0, o = 0, v = 0;
            SpcValueAt(&c->Illuminant, &s, nm);
            SpcValueAt(obs, &o, nm);
            valueAtOnGrid(input, grid, &v, nm);
            if (j == 1) n += s * o;
            sum += s * o * v;
        }
        sums[j] = sum;
    }
    return finishIntegration(c, xyz, sums, n);
}

namespace {

// The values of a table observer's functions on their own integration grid
// (what the weights multiply the illuminant by), built once per observer
// code and then only read; null for codes without a table.
struct TObserverOnGrid {
    std::atomic<bool> Built{false};
    bool Valid = false;
    float V[3][TConverterWeights::kCapacity];
};
TObserverOnGrid gObserverOnGrid[kObserverTlciCamera + 1];
std::mutex gObserverOnGridMutex;  // guards the building of gObserverOnGrid

const TObserverOnGrid* observerOnGrid(const TSpectralConverter* c, TObserverType code) {
    if (code > kObserverTlciCamera || code == kObserverCustom || code == kObserverNone)
        return nullptr;
    TObserverOnGrid& o = gObserverOnGrid[code];
    if (!o.Built.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> g(gObserverOnGridMutex);
        if (!o.Built.load(std::memory_order_relaxed)) {
            // From the converter's own copies, which are the code's tables.
            bool ok = true;
            for (int j = 0; j < 3 && ok; ++j) {
                const TSpectrum* obs = &c->Observer[j];
                const float span = obs->EndNm - obs->StartNm;
                ok = span >= 0.0f && span < static_cast<float>(TConverterWeights::kCapacity);
                if (ok)
                    valuesOnGrid(obs, storedGrid(obs), obs->StartNm, static_cast<int>(span) + 1,
                                 o.V[j]);
            }
            o.Valid = ok;
            o.Built.store(true, std::memory_order_release);
        }
    }
    return o.Valid ? &o : nullptr;
}

bool prepareWeights(TSpectralConverter* c, const TObserverOnGrid* observer);

}  // namespace

bool SpcConverterPrepareWeights(TSpectralConverter* c) { return prepareWeights(c, nullptr); }

namespace {

std::atomic<std::uint64_t> gNextWeightsId{1};

// The id the weight tables of the shared converters of one illuminant and
// observer share (out of the range the builds count through).
std::uint64_t sharedWeightsId(TIlluminantType illuminant, TObserverType observer) {
    return (std::uint64_t{1} << 63) | (static_cast<std::uint64_t>(illuminant) << 16) |
           static_cast<std::uint64_t>(observer);
}

// Whether no value is infinite or NaN (by the exponent bits, so the loop
// runs several values at a time).
bool allFinite(const float* v, int n) {
    std::uint32_t bad = 0;
    for (int i = 0; i < n; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, v + i, sizeof bits);
        bad |= static_cast<std::uint32_t>((bits & 0x7f800000u) == 0x7f800000u);
    }
    return bad == 0;
}

// The weight tables each thread built last from a table observer, with what
// they were built from. Compute-all builds converters of equal illuminant
// and observer again and again (the test source under CRI and CQS; the
// reference of a steady colour temperature from one call to the next): a
// build equal in the illuminant's count, range, scale and values, the
// observer and the use of the norm copies the kept table, id included.
struct TKeptWeights {
    const TObserverOnGrid* Observer = nullptr;  // null: empty
    bool NormUsed = false;
    TKeptSpectrum Illuminant;
    TConverterWeights Table;
};

thread_local std::unique_ptr<TKeptRing<TKeptWeights, 8>> tKeptWeights;

void copyWeights(TConverterWeights* to, const TConverterWeights& from) {
    std::memcpy(static_cast<void*>(to), &from, offsetof(TConverterWeights, W));
    for (int j = 0; j < 3; ++j)
        std::memcpy(to->W[j], from.W[j], sizeof(float) * static_cast<std::size_t>(from.Points[j]));
}

bool keptWeights(const TObserverOnGrid* observer, bool normUsed, const TSpectrum* illuminant,
                 TConverterWeights* out) {
    if (!tKeptWeights) return false;
    for (const TKeptWeights& k : tKeptWeights->Slot) {
        if (k.Observer == observer && k.NormUsed == normUsed &&
            k.Illuminant.Same(illuminant, illuminant->Count)) {
            copyWeights(out, k.Table);
            return true;
        }
    }
    return false;
}

void keepWeights(const TObserverOnGrid* observer, bool normUsed, const TSpectrum* illuminant,
                 const TConverterWeights& table) {
    if (!tKeptWeights) tKeptWeights = std::make_unique<TKeptRing<TKeptWeights, 8>>();
    TKeptWeights& k = tKeptWeights->Oldest();
    k.Observer = observer;
    k.NormUsed = normUsed;
    k.Illuminant.Keep(illuminant, illuminant->Count);
    copyWeights(&k.Table, table);
}

bool prepareWeights(TSpectralConverter* c, const TObserverOnGrid* observer) {
    if (c->Weights) {
        SpcFree(c->Weights);
        c->Weights = nullptr;
    }
    int points[3];
    for (int j = 0; j < 3; ++j) {
        const float span = c->Observer[j].EndNm - c->Observer[j].StartNm;
        if (!(span >= 0.0f) || !(span < static_cast<float>(TConverterWeights::kCapacity)))
            return false;
        points[j] = static_cast<int>(span) + 1;
    }
    // Every field and the first Points[j] values of each row are written
    // below; nothing reads past them, so the 24 KB are not zeroed.
    auto* w = static_cast<TConverterWeights*>(SpcAllocUnzeroed(sizeof(TConverterWeights)));
    if (!w) return false;
    // The norm is summed in a register: kept in the table, every add waited
    // for the store of the one before it. The TLCI and TM-30 modes never
    // divide by it (modeFactor), so their tables leave it 0; a converter's
    // mode is set once, before its table.
    float norm = 0;
    const bool normUsed = c->Mode != ModeTlci && c->Mode != ModeTm30;
    // Only a table observer's weights are kept: its grid values name it.
    const bool keep =
        observer && c->Illuminant.Count >= 0 && c->Illuminant.Count <= kSpectrumCapacity;
    if (keep && keptWeights(observer, normUsed, &c->Illuminant, w)) {
        c->Weights = w;
        return true;
    }
    float obsValues[TConverterWeights::kCapacity];
    float illuminantValues[TConverterWeights::kCapacity];
    for (int j = 0; j < 3; ++j) {
        const TSpectrum* obs = &c->Observer[j];
        w->Points[j] = points[j];
        w->Start[j] = obs->StartNm;
        // The illuminant's values go into the row first, then become
        // illuminant x observer (the lookups of SpcValueAt on stored grids).
        // On a grid the previous function shares they are the same values.
        float* row = w->W[j];
        if (j > 0 && points[j] == points[0] && obs->StartNm == w->Start[0])
            std::memcpy(row, illuminantValues, sizeof(float) * static_cast<std::size_t>(points[j]));
        else
            valuesOnGrid(&c->Illuminant, storedGrid(&c->Illuminant), obs->StartNm, points[j], row);
        if (j == 0)
            std::memcpy(illuminantValues, row, sizeof(float) * static_cast<std::size_t>(points[0]));
        if (observer)
            std::memcpy(obsValues, observer->V[j],
                        sizeof(float) * static_cast<std::size_t>(points[j]));
        else
            valuesOnGrid(obs, storedGrid(obs), obs->StartNm, points[j], obsValues);
        for (int i = 0; i < points[j]; ++i) row[i] *= obsValues[i];
        if (j == 1 && normUsed)
            for (int i = 0; i < points[j]; ++i) norm += row[i];
    }
    w->Norm = norm;
    w->SharedGrid = w->Points[1] == w->Points[0] && w->Points[2] == w->Points[0] &&
                    w->Start[1] == w->Start[0] && w->Start[2] == w->Start[0];
    w->First = 0;
    w->Last = -1;
    w->Finite = true;
    if (w->SharedGrid) {
        const int n = points[0];
        const float *a = w->W[0], *b = w->W[1], *d = w->W[2];
        w->Finite = allFinite(a, n) && allFinite(b, n) && allFinite(d, n);
        int first = 0, last = n - 1;
        while (first < n && a[first] == 0.0f && b[first] == 0.0f && d[first] == 0.0f) ++first;
        while (last >= first && a[last] == 0.0f && b[last] == 0.0f && d[last] == 0.0f) --last;
        if (first < n) {
            w->First = first;
            w->Last = last;
        }
    }
    w->Id = gNextWeightsId.fetch_add(1, std::memory_order_relaxed);
    if (keep) keepWeights(observer, normUsed, &c->Illuminant, *w);
    c->Weights = w;
    return true;
}

}  // namespace

namespace {

// The sums of the last integrations of each thread on shared grids, with
// everything they depend on: the weight table (its id) and the input's
// count, range, scale and values. Compute-all integrates the same spectrum
// under equal tables several times (the colour temperature of the test
// source for CRI, CQS, TLCI and TM-30; the whites of CRI and CQS); an
// integration equal in all of that gives the kept sums, which are the sums
// it would compute.
struct TKeptSums {
    std::uint64_t Id = 0;  // 0: empty
    TKeptSpectrum Input;
    float Sums[3];
};

thread_local std::unique_ptr<TKeptRing<TKeptSums, 8>> tKeptSums;

// The kept sums of input under table id; false when none are kept.
bool keptSums(std::uint64_t id, const TSpectrum* input, float sums[3]) {
    if (!tKeptSums) return false;
    for (const TKeptSums& k : tKeptSums->Slot) {
        if (k.Id == id && k.Input.Same(input, input->Count)) {
            std::memcpy(sums, k.Sums, sizeof k.Sums);
            return true;
        }
    }
    return false;
}

// Keeps the sums of a readable input (Count within the capacity).
void keepSums(std::uint64_t id, const TSpectrum* input, const float sums[3]) {
    if (!tKeptSums) tKeptSums = std::make_unique<TKeptRing<TKeptSums, 8>>();
    TKeptSums& k = tKeptSums->Oldest();
    k.Id = id;
    k.Input.Keep(input, input->Count);
    std::memcpy(k.Sums, sums, sizeof k.Sums);
}

}  // namespace

// The plain integration (slot 3 without compensation). The input is read on
// its true grid; it is not written. With the weight table each point costs
// one read of the input and three multiply-adds, summed in the same order and
// with the same single-precision products as the pointwise integration.
int converterIntegrate(TSpectralConverter* c, float xyz[3], const TSpectrum* input) {
    const TConverterWeights* w = c->Weights;
    if (!w) return SpcConvertPointwise(c, xyz, input);
    xyz[0] = xyz[1] = xyz[2] = 0.0f;
    if (!SpcSpectrumReadable(input)) return 1;
    const SpectrumGrid grid = gridOf(input);
    float v[TConverterWeights::kCapacity];
    float sums[3] = {0, 0, 0};
    if (w->SharedGrid && keptSums(w->Id, input, sums))
        return finishIntegration(c, xyz, sums, w->Norm);
    if (w->SharedGrid) {
        // One grid for all three: the three sums advance together (each
        // still in point order), so they overlap instead of waiting on one
        // another.
        const int points = w->Points[0];
        valuesOnGrid(input, grid, w->Start[0], points, v);
        const float *w0 = w->W[0], *w1 = w->W[1], *w2 = w->W[2];
        float s0 = 0, s1 = 0, s2 = 0;
        for (int i = 0; i < points; ++i) {
            s0 += w0[i] * v[i];
            s1 += w1[i] * v[i];
            s2 += w2[i] * v[i];
        }
        sums[0] = s0;
        sums[1] = s1;
        sums[2] = s2;
        keepSums(w->Id, input, sums);
    } else {
        for (int j = 0; j < 3; ++j) {
            const int points = w->Points[j];
            valuesOnGrid(input, grid, w->Start[j], points, v);
            const float* wj = w->W[j];
            float sum = 0;
            for (int i = 0; i < points; ++i) sum += wj[i] * v[i];
            sums[j] = sum;
        }
    }
    return finishIntegration(c, xyz, sums, w->Norm);
}

namespace {

void converterConvertMany(TSpectralConverter* c, int count, const TSpectrum* const* inputs,
                          float (*xyz)[3], int* refused);
int converterConvert(TSpectralConverter* c, float xyz[3], const TSpectrum* input);

}  // namespace

namespace {

// The values of a sample set's entries on one integration grid, entry by
// entry interleaved: Values[i * Stride + k] is entry k at point i (entries
// padded with zeros to a multiple of 8).
struct TInterleavedSet {
    const TSpectrum* const* Entries;
    int Count;
    float Start;
    int Points;
    int Stride;
    const float* Values;
    bool Readable;    // every entry passes SpcSpectrumReadable
    bool Finite;      // every value is finite
    int First, Last;  // the first and last point where an entry is not 0 (First > Last: none)
};

constexpr int kMaxInterleaved = 32;
TInterleavedSet gInterleaved[kMaxInterleaved];
int gInterleavedCount = 0;
std::mutex gInterleavedMutex;  // guards gInterleaved and gInterleavedCount

// The interleaved values of a set on a grid, built on first use (the sets
// are tables that never change); null when there is no room or memory, or an
// entry is not readable.
const TInterleavedSet* interleavedSet(const TSampleSet& set, float start, int points) {
    std::lock_guard<std::mutex> g(gInterleavedMutex);
    for (int i = 0; i < gInterleavedCount; ++i) {
        const TInterleavedSet& t = gInterleaved[i];
        if (t.Entries == set.Entries && t.Count == set.Count && t.Start == start &&
            t.Points == points)
            return t.Readable ? &t : nullptr;
    }
    if (gInterleavedCount == kMaxInterleaved || points > TConverterWeights::kCapacity)
        return nullptr;
    bool readable = true;
    for (int k = 0; k < set.Count && readable; ++k) readable = SpcSpectrumReadable(set.Entries[k]);
    if (!readable) {
        gInterleaved[gInterleavedCount++] = {set.Entries, set.Count, start, points, 0,
                                             nullptr,     false,     false, 0,      -1};
        return nullptr;
    }
    const int stride = (set.Count + 7) / 8 * 8;
    auto* values =
        static_cast<float*>(SpcAlloc(sizeof(float) * static_cast<std::size_t>(stride) * points));
    if (!values) return nullptr;
    std::memset(values, 0, sizeof(float) * static_cast<std::size_t>(stride) * points);
    float v[TConverterWeights::kCapacity];
    bool finite = true;
    int first = 0, last = -1;
    for (int k = 0; k < set.Count; ++k) {
        valuesOnGrid(set.Entries[k], gridOf(set.Entries[k]), start, points, v);
        for (int i = 0; i < points; ++i) {
            values[static_cast<std::size_t>(i) * stride + k] = v[i];
            if (!std::isfinite(v[i])) finite = false;
            if (v[i] != 0.0f) {
                if (last < 0 || i < first) first = i;
                if (i > last) last = i;
            }
        }
    }
    if (last < 0) first = 0;
    gInterleaved[gInterleavedCount] = {set.Entries, set.Count, start,  points, stride,
                                       values,      true,      finite, first,  last};
    return &gInterleaved[gInterleavedCount++];
}

// The points the sums of a set under a weight table must visit: outside
// them every product is exactly 0 (a finite value times a zero weight, or a
// finite weight times a zero value), and a float sum that starts at +0 is not
// changed by adding a zero, so leaving them out gives the same sums to the
// bit. Sets or weights that are not all finite visit every point.
void pointsToSum(const TInterleavedSet& t, const TConverterWeights& w, int* from, int* to) {
    *from = 0;
    *to = t.Points - 1;
    if (!t.Finite || !w.Finite) return;
    *from = t.First > w.First ? t.First : w.First;
    *to = t.Last < w.Last ? t.Last : w.Last;
}

using V4 = float __attribute__((vector_size(16)));

// The sums of the entries g .. g + 2L - 1 of an interleaved set (x, y, z of
// entry g + k in sums[k]), two vectors of L lanes at a time; each lane is one
// entry's sum, added in point order with single-precision products.
// Multiplies and adds stay separate (no fused multiply-add is enabled), so
// every lane sums alike whatever the vector width.
template <typename V, int L>
__attribute__((always_inline)) inline void sampleSumsOf(const TInterleavedSet& t,
                                                        const TConverterWeights& w, int g,
                                                        float (*sums)[3]) {
    const float *w0 = w.W[0], *w1 = w.W[1], *w2 = w.W[2];
    V x0 = {}, x1 = {}, y0 = {}, y1 = {}, z0 = {}, z1 = {};
    int from, to;
    pointsToSum(t, w, &from, &to);
    const float* col = t.Values + static_cast<std::ptrdiff_t>(from) * t.Stride + g;
    for (int i = from; i <= to; ++i, col += t.Stride) {
        V a, b;
        std::memcpy(&a, col, sizeof a);
        std::memcpy(&b, col + L, sizeof b);
        const float p = w0[i], q = w1[i], r = w2[i];
        x0 += p * a;
        x1 += p * b;
        y0 += q * a;
        y1 += q * b;
        z0 += r * a;
        z1 += r * b;
    }
    for (int k = 0; k < L; ++k) {
        sums[k][0] = x0[k];
        sums[k][1] = y0[k];
        sums[k][2] = z0[k];
        sums[k + L][0] = x1[k];
        sums[k + L][1] = y1[k];
        sums[k + L][2] = z1[k];
    }
}

// Eight entries in 128-bit registers.
void sampleSums8(const TInterleavedSet& t, const TConverterWeights& w, int g, float (*sums)[3]) {
    sampleSumsOf<V4, 4>(t, w, g, sums);
}

#if defined(__GNUC__) && defined(__x86_64__)
#define LUMORA_SAMPLE_SUMS_AVX2 1
using V8 = float __attribute__((vector_size(32)));

// Sixteen entries in 256-bit registers (the set is padded to a multiple of
// 8, so the caller hands the last eight to sampleSums8).
__attribute__((target("avx2"))) void sampleSums16(const TInterleavedSet& t,
                                                  const TConverterWeights& w, int g,
                                                  float (*sums)[3]) {
    sampleSumsOf<V8, 8>(t, w, g, sums);
}

bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

}  // namespace

int SpcConvertSampleSet(TSpectralConverter* c, const TSampleSet& set, int count, float (*xyz)[3]) {
    if (count > set.Count) count = set.Count;
    if (count <= 0) return 1;
    const TConverterWeights* w = c->Weights;
    const TInterleavedSet* t = w && w->SharedGrid && c->Convert == converterConvert
                                   ? interleavedSet(set, w->Start[0], w->Points[0])
                                   : nullptr;
    if (!t) return SpcConvertBatch(c, count, set.Entries, xyz);
    int refused = 0;
    float sums[16][3];
    for (int g = 0; g < count;) {
        int got = 8;
#ifdef LUMORA_SAMPLE_SUMS_AVX2
        if (g + 16 <= t->Stride && haveAvx2()) {
            sampleSums16(*t, *w, g, sums);
            got = 16;
        } else
#endif
            sampleSums8(*t, *w, g, sums);
        for (int k = 0; k < got && g + k < count; ++k) {
            if (finishIntegration(c, xyz[g + k], sums[k], w->Norm) != 0) {
                xyz[g + k][0] = xyz[g + k][1] = xyz[g + k][2] = 0.0f;
                ++refused;
            }
        }
        g += got;
    }
    return refused ? 1 : 0;
}

bool SpcConvertPair(TSpectralConverter* c, float a[3], const TSpectrum* sa, float b[3],
                    const TSpectrum* sb) {
    const TSpectrum* inputs[2] = {sa, sb};
    float xyz[2][3];
    if (SpcConvertBatch(c, 2, inputs, xyz) != 0) return false;
    for (int j = 0; j < 3; ++j) {
        a[j] = xyz[0][j];
        b[j] = xyz[1][j];
    }
    return true;
}

int SpcConvertBatch(TSpectralConverter* c, int count, const TSpectrum* const* inputs,
                    float (*xyz)[3]) {
    int refused = 0;
    converterConvertMany(c, count, inputs, xyz, &refused);
    return refused ? 1 : 0;
}

namespace {

// Up to kGroup spectra integrated together on the shared grid of the weight
// table: each of their sums still runs in point order from 0 with the same
// products, so each result equals its own integration to the bit.
constexpr int kGroup = 4;

void converterConvertMany(TSpectralConverter* c, int count, const TSpectrum* const* inputs,
                          float (*xyz)[3], int* refused) {
    const TConverterWeights* w = c->Weights;
    if (!w || !w->SharedGrid || c->Convert != converterConvert) {
        for (int k = 0; k < count; ++k)
            if (c->Convert(c, xyz[k], inputs[k]) != 0) ++*refused;
        return;
    }
    const int points = w->Points[0];
    const float *w0 = w->W[0], *w1 = w->W[1], *w2 = w->W[2];
    static thread_local float v[kGroup][TConverterWeights::kCapacity];
    for (int g = 0; g < count; g += kGroup) {
        int idx[kGroup];
        int n = 0;
        for (int k = g; k < count && k < g + kGroup; ++k) {
            xyz[k][0] = xyz[k][1] = xyz[k][2] = 0.0f;
            if (!SpcSpectrumReadable(inputs[k])) {
                ++*refused;
                continue;
            }
            float kept[3];
            if (keptSums(w->Id, inputs[k], kept)) {
                if (finishIntegration(c, xyz[k], kept, w->Norm) != 0) ++*refused;
                continue;
            }
            valuesOnGrid(inputs[k], gridOf(inputs[k]), w->Start[0], points, v[n]);
            idx[n++] = k;
        }
        float s[kGroup][3] = {};
        if (n == 2) {
            // Two spectra (a reference and a test white): six sums side by side.
            const float *v0 = v[0], *v1 = v[1];
            float a0 = 0, a1 = 0, a2 = 0, b0 = 0, b1 = 0, b2 = 0;
            for (int i = 0; i < points; ++i) {
                a0 += w0[i] * v0[i];
                a1 += w1[i] * v0[i];
                a2 += w2[i] * v0[i];
                b0 += w0[i] * v1[i];
                b1 += w1[i] * v1[i];
                b2 += w2[i] * v1[i];
            }
            s[0][0] = a0;
            s[0][1] = a1;
            s[0][2] = a2;
            s[1][0] = b0;
            s[1][1] = b1;
            s[1][2] = b2;
        } else if (n == kGroup) {
            for (int i = 0; i < points; ++i) {
                const float a = w0[i], b = w1[i], d = w2[i];
                for (int k = 0; k < kGroup; ++k) {
                    const float x = v[k][i];
                    s[k][0] += a * x;
                    s[k][1] += b * x;
                    s[k][2] += d * x;
                }
            }
        } else {
            for (int k = 0; k < n; ++k)
                for (int i = 0; i < points; ++i) {
                    const float x = v[k][i];
                    s[k][0] += w0[i] * x;
                    s[k][1] += w1[i] * x;
                    s[k][2] += w2[i] * x;
                }
        }
        for (int k = 0; k < n; ++k) {
            keepSums(w->Id, inputs[idx[k]], s[k]);
            if (finishIntegration(c, xyz[idx[k]], s[k], w->Norm) != 0) ++*refused;
        }
    }
}

void converterDelete(TSpectralConverter* c) {
    if (!c) return;
    SpcFreeBrightenerState(c->Brightener);
    if (c->Weights) SpcFree(c->Weights);
    SpcFree(c);
}

int converterConvertSpectrum(TSpectralConverter* c, TSpectrum* out, float xyz[3],
                             const TSpectrum* input) {
    const int r = converterIntegrate(c, xyz, input);
    if (out && input && out != input) SpcCopyWithGrid(out, input);
    return r;
}

int converterConvert(TSpectralConverter* c, float xyz[3], const TSpectrum* input) {
    return converterIntegrate(c, xyz, input);
}

bool setIlluminant(TSpectralConverter* c, TIlluminantType code, const TSpectrum* custom) {
    if (code > kIlluminantRx160n1) return false;
    if (code == kIlluminantCustom) {
        if (!SpcSpectrumReadable(custom)) return false;
        SpcCopyWithGrid(&c->Illuminant, custom);
        return true;
    }
    const TSpectrum* table = SpcIlluminantTable(code);
    if (!table) return false;
    SpcCopyWithGrid(&c->Illuminant, table);
    c->Emissive = code == kIlluminantNone ? 1 : 0;
    return true;
}

bool setObserver(TSpectralConverter* c, TObserverType code, const TCustomObserver* custom) {
    const TSpectrum* f[3] = {nullptr, nullptr, nullptr};
    if (code == kObserverCustom) {
        if (!custom) return false;
        f[0] = custom->XBar;
        f[1] = custom->YBar;
        f[2] = custom->ZBar;
    } else if (code == kObserverTlciCamera) {
        const TSampleSet& set = TlciCameraSet();
        if (set.Count < 3) return false;
        for (int j = 0; j < 3; ++j) f[j] = set.Entries[j];
    } else if (code == kObserverNone || code > kObserverTlciCamera) {
        return false;
    } else {
        for (int j = 0; j < 3; ++j) f[j] = SpcObserverTable(code, j);
    }
    for (int j = 0; j < 3; ++j)
        if (!SpcSpectrumReadable(f[j])) return false;
    for (int j = 0; j < 3; ++j) SpcCopyWithGrid(&c->Observer[j], f[j]);
    return true;
}

}  // namespace

TSpectralConverter* SpcNewConverter(TIlluminantType illuminant, const TSpectrum* customIlluminant,
                                    TObserverType observer, const TCustomObserver* customObserver,
                                    std::uint32_t mode) {
    // The four spectra are copied whole by setIlluminant and setObserver
    // (a converter refused before that is freed unread); only the fields
    // after them start zeroed.
    auto* c = static_cast<TSpectralConverter*>(SpcAllocUnzeroed(sizeof(TSpectralConverter)));
    if (!c) return nullptr;
    static_assert(offsetof(TSpectralConverter, Emissive) == 4 * sizeof(TSpectrum));
    std::memset(&c->Emissive, 0,
                sizeof(TSpectralConverter) - offsetof(TSpectralConverter, Emissive));
    if (!setIlluminant(c, illuminant, customIlluminant) ||
        !setObserver(c, observer, customObserver) || !knownMode(mode)) {
        SpcFree(c);
        return nullptr;
    }
    c->Mode = mode;
    c->Lab = mode == ModeLab ? 1 : 0;
    prepareWeights(
        c, observerOnGrid(c, observer));  // without the table, conversions weight point by point
    c->Delete = converterDelete;
    c->Convert = converterConvert;
    c->ConvertSpectrum = converterConvertSpectrum;
    SpcInstallBrightenerMethods(c);
    return c;
}

namespace {

void sharedDelete(TSpectralConverter*) {}

int modeIndex(std::uint32_t mode) {
    const std::uint32_t modes[] = {ModeXyz, ModeLab, ModeCri, ModeCqs, ModeTlci, ModeTm30};
    for (int i = 0; i < 6; ++i)
        if (modes[i] == mode) return i;
    return -1;
}

constexpr int kSharedIlluminants = kIlluminantRx160n1 + 1;
constexpr int kSharedObservers = kObserverTlciCamera + 1;
std::atomic<TSpectralConverter*> gShared[kSharedIlluminants][kSharedObservers][6];
std::mutex gSharedBuild;  // serialises the building of gShared entries

}  // namespace

TSpectralConverter* SpcSharedConverter(TIlluminantType illuminant, TObserverType observer,
                                       std::uint32_t mode) {
    const int m = modeIndex(mode);
    if (m < 0 || illuminant >= static_cast<TIlluminantType>(kSharedIlluminants) ||
        illuminant == kIlluminantCustom ||
        observer >= static_cast<TObserverType>(kSharedObservers) || observer == kObserverCustom)
        return nullptr;
    std::atomic<TSpectralConverter*>& slot = gShared[illuminant][observer][m];
    if (TSpectralConverter* c = slot.load(std::memory_order_acquire)) return c;
    std::lock_guard<std::mutex> g(gSharedBuild);
    if (TSpectralConverter* c = slot.load(std::memory_order_relaxed)) return c;
    TSpectralConverter* c = SpcNewConverter(illuminant, nullptr, observer, nullptr, mode);
    if (!c)
        return nullptr;  // refused now (the camera curves before the sample sets): asked again next
                         // time
    c->Delete = sharedDelete;
    if (c->Weights) c->Weights->Id = sharedWeightsId(illuminant, observer);
    slot.store(c, std::memory_order_release);
    return c;
}

int SpcSpectrumToXyz(float xyz[3], TObserverType observer, const TCustomObserver* customObserver,
                     TIlluminantType illuminant, float /*unused*/, const TSpectrum* spectrum) {
    xyz[0] = xyz[1] = xyz[2] = 0.0f;
    TSpectralConverter* c =
        illuminant != kIlluminantCustom && observer != kObserverCustom
            ? SpcSharedConverter(illuminant, observer, ModeXyz)
            : SpcNewConverter(illuminant, spectrum, observer, customObserver, ModeXyz);
    if (!c) return 1;
    const int r = c->Convert(c, xyz, spectrum);
    c->Delete(c);
    return r;
}

int SpcXyzDirectSum(float xyz[3], const TSpectrum* spectrum) {
    xyz[0] = xyz[1] = xyz[2] = 0.0f;
    if (!SpcSpectrumReadable(spectrum)) return 1;
    const SpectrumGrid g = gridOf(spectrum);
    const float start = spectrum->StartNm;
    if (g.step != 1.0f || start != std::floor(start) || start > 380.0f || spectrum->EndNm < 779.0f)
        return 1;
    const TSpectrum* obs[3];
    for (int j = 0; j < 3; ++j) {
        obs[j] = SpcObserverTable(kObserverCie1931, j);
        if (!obs[j]) return 1;
    }
    const int first = static_cast<int>(380.0f - start);
    const int obsFirst = static_cast<int>(380.0f - obs[0]->StartNm);
    // 380 to 780 nm, each value once; a spectrum that ends at 779 nm ends there.
    const int points =
        spectrum->EndNm >= 780.0f && first + 400 < SpcValidCount(spectrum) ? 401 : 400;
    float sums[3] = {0, 0, 0};
    for (int i = 0; i < points; ++i) {
        const float v = spectrum->Values[first + i];
        for (int j = 0; j < 3; ++j) sums[j] += v * obs[j]->Values[obsFirst + i];
    }
    for (int j = 0; j < 3; ++j) xyz[j] = kEmissiveFactor * sums[j];
    return 0;
}

int SpcStandardIlluminant(TSpectrum* out, TIlluminantType code, TObserverType observer,
                          float* temperature, float white[3]) {
    auto copyTable = [out](TIlluminantType c) {
        const TSpectrum* t = SpcIlluminantTable(c);
        if (t) std::memcpy(out, t, sizeof(TSpectrum));
        return t != nullptr;
    };
    auto setWhite = [white](TIlluminantType c) {
        const TIlluminantInfo* info = SpcIlluminantInfo(c);
        for (int j = 0; j < 3; ++j) white[j] = info && info->HasWhitePoint ? info->White[j] : 0.0f;
    };
    if (code == kIlluminantNone || code == kIlluminantCustom) {
        copyTable(kIlluminantD50);
        *temperature = 0;
        return 1;
    }
    if (code == kIlluminantDaylight || code == kIlluminantPlanckian) {
        const int refused = code == kIlluminantDaylight ? SpcDaylightSpectrum(out, *temperature)
                                                        : SpcPlanckSpectrum(out, *temperature);
        if (refused) return 1;
        float xyz[3];
        if (SpcSpectrumToXyz(xyz, observer, nullptr, kIlluminantNone, 0.0f, out) != 0) return 1;
        if (!(xyz[1] > 0.0f)) return 1;
        white[0] = xyz[0] / xyz[1];
        white[1] = 1.0f;
        white[2] = xyz[2] / xyz[1];
        return 0;
    }
    if (code > kIlluminantPlanckian) code = kIlluminantD65;
    if (code == kIlluminantDefault) code = kIlluminantD50;
    if (!copyTable(code)) return 1;
    setWhite(code);
    if (code == kIlluminantRx160n || code == kIlluminantRx160n1) {
        *temperature = 8000;
    } else if (code != kIlluminantXenon) {
        const TIlluminantInfo* info = SpcIlluminantInfo(code);
        if (info && info->HasNominalCct) *temperature = info->NominalCct;
    }
    return 0;
}

bool SpcSpectrumReadable(const TSpectrum* s) {
    return s && s->Count >= 2 && s->Count <= kSpectrumCapacity && std::isfinite(s->StartNm) &&
           std::isfinite(s->EndNm) && s->EndNm > s->StartNm && std::isfinite(s->Scale) &&
           s->Scale != 0.0f;
}

bool SpcSpectrumHasLight(const TSpectrum* s) {
    if (!SpcSpectrumReadable(s) || !(s->Scale > 0.0f)) return false;
    bool any = false;
    for (int i = 0; i < s->Count; ++i) {
        if (!std::isfinite(s->Values[i])) return false;
        if (s->Values[i] > 0.0f) any = true;
    }
    return any;
}

void SpcCopyWithGrid(TSpectrum* dst, const TSpectrum* src) {
    std::memcpy(dst, src, sizeof(TSpectrum));
    const SpectrumGrid g = gridOf(dst);
    dst->Span = g.span;
    dst->Step = g.step;
}

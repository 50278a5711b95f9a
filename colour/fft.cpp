/*
 * Computes single-sided amplitude spectra of real sample blocks with an in-place radix-2 FFT.
 * SpcFftCreate allocates every array at capacity n, then calls SpcFftSetSize, which builds the
 * bit-reversal permutation and the sine and cosine tables for the current size.
 * SpcFftSetSampleRate fills the frequency axis from the current size, so after a size change it
 * must be called again. SpcFftMagnitudes loads samples in permuted order into Re and Im, runs the
 * butterflies using the shared tables, and writes scaled amplitudes into Magnitude.
 */
#include "colour/fft.h"

#include <cmath>
#include <cstring>

#include "base/shims.h"

namespace {

constexpr double kTwoPi = 6.2831852;           // the tables' 2 pi
constexpr double kTwoPiTestSignal = 6.283185;  // the square-wave signal's 2 pi

// Zero is excluded explicitly, because 0 & (0 - 1) is also 0.
bool isPowerOfTwo(std::uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

template <typename T>
T* allocArray(std::uint32_t n) {
    // A count of 0 still requests one element, so the requested size is never zero.
    return static_cast<T*>(SpcAlloc(sizeof(T) * (n ? n : 1)));
}

}  // namespace

// Gives floor(log2 n): 8 gives 3, and 12 also gives 3.
std::uint32_t SpcLog2(std::uint32_t n) {
    std::uint32_t l = 0;
    while (n > 1) {
        n >>= 1;
        ++l;
    }
    return l;
}

TFftAnalyser* SpcFftCreate(std::uint32_t n) {
    if (!isPowerOfTwo(n)) return nullptr;
    auto* a = static_cast<TFftAnalyser*>(SpcAlloc(sizeof(TFftAnalyser)));
    if (!a) return nullptr;
    // Zeroing first leaves every pointer that is not yet allocated null when SpcFftFree runs after
    // a failed allocation.
    std::memset(a, 0, sizeof(*a));
    a->Size = a->Capacity = n;
    a->BitReverse = allocArray<std::uint32_t>(n);
    a->Scratch = allocArray<std::uint32_t>(n);
    a->SinTable = allocArray<float>(n);
    a->CosTable = allocArray<float>(n);
    a->Frequency = allocArray<float>(n);
    a->Magnitude = allocArray<float>(n);
    a->Re = allocArray<float>(n);
    a->Im = allocArray<float>(n);
    if (!a->BitReverse || !a->Scratch || !a->SinTable || !a->CosTable || !a->Frequency ||
        !a->Magnitude || !a->Re || !a->Im) {
        SpcFftFree(a);
        return nullptr;
    }
    std::memset(a->Frequency, 0, sizeof(float) * n);
    std::memset(a->Magnitude, 0, sizeof(float) * n);
    std::memset(a->Re, 0, sizeof(float) * n);
    std::memset(a->Im, 0, sizeof(float) * n);
    // n is a power of two equal to the capacity, so this call cannot return -1.
    SpcFftSetSize(a, n);
    return a;
}

void SpcFftFree(TFftAnalyser* a) {
    if (!a) return;
    SpcFree(a->BitReverse);
    SpcFree(a->Scratch);
    SpcFree(a->SinTable);
    SpcFree(a->CosTable);
    SpcFree(a->Frequency);
    SpcFree(a->Magnitude);
    SpcFree(a->Re);
    SpcFree(a->Im);
    SpcFree(a);
}

int SpcFftSetSize(TFftAnalyser* a, std::uint32_t n) {
    // The arrays were sized at creation, so no size above Capacity fits.
    if (!a || !isPowerOfTwo(n) || n > a->Capacity) return -1;
    a->Size = n;
    a->Log2Size = SpcLog2(n);

    // Each stage rewrites every block of the current table into the other as
    // its even-indexed entries followed by its odd-indexed ones.
    std::uint32_t* cur = a->BitReverse;
    std::uint32_t* other = a->Scratch;
    for (std::uint32_t i = 0; i < n; ++i) cur[i] = i;
    // Each stage splits its blocks into even then odd entries. After log2 n stages, entry i holds
    // i with its bits reversed. For n = 4: [0,1,2,3] becomes [0,2,1,3], and the len-2 stage leaves
    // it unchanged.
    for (std::uint32_t len = n; len >= 2; len >>= 1) {
        const std::uint32_t half = len / 2;
        for (std::uint32_t base = 0; base < n; base += len) {
            for (std::uint32_t j = 0; j < half; ++j) {
                other[base + j] = cur[base + 2 * j];
                other[base + half + j] = cur[base + 2 * j + 1];
            }
        }
        std::uint32_t* t = cur;
        cur = other;
        other = t;
    }
    // With an odd number of stages the result ends in Scratch and is copied back. For n = 1 no
    // stage runs.
    if (cur != a->BitReverse) std::memcpy(a->BitReverse, cur, sizeof(std::uint32_t) * n);

    for (std::uint32_t i = 0; i < n; ++i) {
        // The tables cover a full turn, but the transform reads only indices j * stride, which are
        // below n/2.
        const double x = kTwoPi * i / n;
        a->SinTable[i] = static_cast<float>(std::sin(x));
        a->CosTable[i] = static_cast<float>(std::cos(x));
    }
    return 0;
}

void SpcFftSetSampleRate(TFftAnalyser* a, std::uint32_t fs) {
    if (!a) return;
    a->SampleRate = fs;
    // Uses the current Size. For example, 81920 / 8192 gives 10 Hz per bin.
    a->BinWidth = static_cast<float>(fs) / static_cast<float>(a->Size);
    for (std::uint32_t i = 0; i < a->Size; ++i)
        a->Frequency[i] = static_cast<float>(i) * a->BinWidth;
}

std::uint32_t SpcFftMagnitudes(TFftAnalyser* a, const float* samples) {
    if (!a || !samples) return 0;
    const std::uint32_t n = a->Size;
    float* re = a->Re;
    float* im = a->Im;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Loading in bit-reversed order lets the butterflies work in place and leave the bins in
        // natural order.
        re[i] = samples[a->BitReverse[i]];
        im[i] = 0.0f;
        a->Magnitude[i] = 0.0f;
    }
    for (std::uint32_t s = 1; s <= a->Log2Size; ++s) {
        // Stage s joins pairs h apart. For n = 8, stage 1 has h = 1 and stride 4; stage 3 has h =
        // 4 and stride 1, with twiddles at 0..3 eighths of a turn.
        const std::uint32_t h = 1u << (s - 1);
        const std::uint32_t stride = 1u << (a->Log2Size - s);
        for (std::uint32_t j = 0; j < h; ++j) {
            const float c = a->CosTable[j * stride];
            const float sn = a->SinTable[j * stride];
            for (std::uint32_t t = j; t < n; t += 2 * h) {
                const std::uint32_t b = t + h;
                // Multiplies the odd entry by c - i*sn, which is e^(-i*angle): (re + i im)(c - i
                // sn) = (re c + im sn) + i(im c - re sn).
                const float tr = re[b] * c + im[b] * sn;
                const float ti = im[b] * c - re[b] * sn;
                re[b] = re[t] - tr;
                im[b] = im[t] - ti;
                re[t] = re[t] + tr;
                im[t] = im[t] + ti;
            }
        }
    }
    const std::uint32_t half = n / 2;
    for (std::uint32_t i = 0; i < half; ++i) {
        // Dividing by n makes bin 0 the mean. Other bins are doubled to fold in the negative
        // frequencies: a sine of amplitude A gives |X| = A n / 2, and 2 (A n / 2) / n = A.
        float m = std::sqrt(re[i] * re[i] + im[i] * im[i]) / static_cast<float>(n);
        a->Magnitude[i] = i >= 1 ? 2.0f * m : m;
    }
    // Bins from n/2 upward stay at the 0 written in the load loop.
    return half;
}

void SpcSquareWaveTestSignal(std::uint32_t count, std::uint32_t cycles, float* out) {
    if (!out || count == 0) return;
    for (std::uint32_t j = 0; j < count; ++j) {
        double v = 0.0;
        for (int k = 1; k <= 9; k += 2)
            v += (10.0 / k) * std::sin(kTwoPiTestSignal * cycles * k * j / count);
        out[j] = static_cast<float>(v);
    }
}

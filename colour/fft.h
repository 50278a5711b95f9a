// Real-input FFT giving a single-sided amplitude spectrum with its frequency
// axis. All arrays are allocated when the analyser is created; a transform
// allocates nothing and does no trigonometry.
#pragma once

#include <cstdint>

struct TFftAnalyser {
    std::uint32_t Size;         // transform size n, a power of two
    std::uint32_t Capacity;     // elements allocated in each array
    std::uint32_t SampleRate;   // samples per second
    float BinWidth;             // SampleRate / Size, Hz per bin
    std::uint32_t Log2Size;     // log2 of Size
    std::uint32_t* BitReverse;  // bit-reversal permutation of 0..n-1
    std::uint32_t* Scratch;     // second index table used while building it
    float* SinTable;            // sin(2 pi i / n)
    float* CosTable;            // cos(2 pi i / n)
    float* Frequency;           // frequency of bin i
    float* Magnitude;           // amplitude of bin i (i < n/2; 0 above)
    float* Re;                  // real work array
    float* Im;                  // imaginary work array
};

// Number of halvings of n until it reaches 1 (0 for n <= 1).
std::uint32_t SpcLog2(std::uint32_t n);

// New analyser of size and capacity n, tables built for n; null when n is
// not a power of two or memory is short. Set the sample rate before use.
TFftAnalyser* SpcFftCreate(std::uint32_t n);
void SpcFftFree(TFftAnalyser* analyser);

// Rebuilds the tables for size n. -1 (analyser unchanged) when n is not a
// power of two or exceeds the capacity; 0 otherwise.
int SpcFftSetSize(TFftAnalyser* analyser, std::uint32_t n);

// Sample rate, bin width and the frequency of every bin of the current size.
void SpcFftSetSampleRate(TFftAnalyser* analyser, std::uint32_t fs);

// Transforms Size samples: Magnitude[0] is their mean, Magnitude[k] the
// amplitude of a sine at bin k. Returns the number of bins, Size / 2.
std::uint32_t SpcFftMagnitudes(TFftAnalyser* analyser, const float* samples);

// out[j] = sum over k = 1, 3, 5, 7, 9 of (10/k) sin(2 pi cycles k j / count).
void SpcSquareWaveTestSignal(std::uint32_t count, std::uint32_t cycles, float* out);

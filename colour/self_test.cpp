// Library start-up and the computation self-test.
#include "colour/self_test.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "colour/compute_all.h"
#include "colour/data/raw_tables.h"
#include "colour/flicker.h"
#include "colour/sample_sets.h"
#include "colour/std_tables.h"

namespace {

std::atomic<int> gFailureCount{0};

constexpr int kReferencePoints = 401;  // 380..780 nm

struct ReferenceSpectra {
    TSpectrum Spectra[kSelfTestCases];
    ReferenceSpectra() {
        for (int c = 0; c < kSelfTestCases; ++c) {
            TSpectrum& s = Spectra[c];
            std::memset(&s, 0, sizeof s);
            s.Count = kReferencePoints;
            s.StartNm = lumora_data::kData_selftest_spectra_1nm[0][0];
            s.EndNm = lumora_data::kData_selftest_spectra_1nm[kReferencePoints - 1][0];
            s.Scale = 1.0f;
            for (int i = 0; i < kReferencePoints; ++i)
                s.Values[i] = lumora_data::kData_selftest_spectra_1nm[i][c + 1];
        }
    }
};

const ReferenceSpectra& referenceSpectra() {
    static const ReferenceSpectra spectra;
    return spectra;
}

// What this engine computes for the reference spectra (the relative spectral
// power of each file read as mW/(m^2 nm)). Checked against published values:
// A: x, y 0.44757, 0.40745, CCT 2855 K by Robertson's lines, Ra 100; F2:
// x, y 0.3721, 0.3751, Ra 64.1 (1-nm table), TM-30 Rf 70.1 and Rg 86; F11:
// x, y 0.3805, 0.3769, CCT 4000 K, Ra 83; LED-B4: x, y 0.3422, 0.3502, CCT
// 5109 K (CIE 015:2018 tables). The spectra sum to about 1000 lx.
const float kExpected[kSelfTestCases][kSelfTestValues] = {
    // Lux, CCT, x, y, u', v', x10, y10, u'10, v'10, 0, Ra, CQS, Rf, Rg, TLCI
    {7369.23096f, 2855, 0.447576523f, 0.407447547f, 0.255969465f, 0.524294257f, 0.45117265f,
     0.405937463f, 0.258963317f, 0.524248421f, 0, 99.9842682f, 98.1248398f, 99.9940643f,
     99.9995041f, 100},
    {999.992554f, 4223, 0.372068197f, 0.375122488f, 0.22024557f, 0.499620497f, 0.379305989f,
     0.36725983f, 0.228205234f, 0.49715507f, 0, 64.1502228f, 64.7384033f, 70.1182404f, 86.4283142f,
     29.4580517f},
    {1000.49438f, 3998, 0.380537391f, 0.376915306f, 0.225106493f, 0.501668632f, 0.385454297f,
     0.371124327f, 0.230721742f, 0.499824524f, 0, 82.7629166f, 79.6894913f, 79.9543152f,
     101.136566f, 52.284874f},
    {999.999268f, 5108, 0.342176884f, 0.350165218f, 0.210000843f, 0.483532757f, 0.348364174f,
     0.345073253f, 0.216235891f, 0.481934607f, 0, 76.8231354f, 74.2654953f, 76.9331512f,
     95.6869431f, 57.0102806f},
};

}  // namespace

const TSpectrum* SpcSelfTestSpectrum(int index) {
    if (index < 0 || index >= kSelfTestCases) return nullptr;
    return &referenceSpectra().Spectra[index];
}

const float* SpcSelfTestExpected(int index) {
    if (index < 0 || index >= kSelfTestCases) return nullptr;
    return kExpected[index];
}

int SpcSelfTestCompare(TSelfTestCase* c, const float expected[kSelfTestValues]) {
    int result = 0;
    for (int j = 0; j < kSelfTestValues; ++j) {
        const float computed = c->Computed[j];
        const float e = expected[j];
        float d = computed - e;
        float limit = 0.05f;
        if (j < 10) {
            // Relative to the expected value alone: a mean of computed and
            // expected would let a negated value pass.
            if (std::fabs(e) > 0.0001f) d = (computed - e) / std::fabs(e);
            limit = 0.001f;
        }
        c->Difference[j] = d;
        const bool failed = !(std::fabs(d) <= limit);  // NaN fails
        c->Failed[j] = failed ? 1 : 0;
        if (failed) result = -1;
    }
    return result;
}

int SpcSelfTest(TSelfTestCase* out) {
    TMeasureResult* r = SpcNewResult();
    if (!r) return -1;
    int failures = 0;
    for (int k = 0; k < kSelfTestCases; ++k) {
        TSelfTestCase c{};
        c.Reference = SpcSelfTestSpectrum(k);
        std::memcpy(r->Spectrum, c.Reference, sizeof(TSpectrum));
        SpcComputeAll(r);
        const float values[kSelfTestValues] = {r->Lux,        static_cast<float>(r->Cct),
                                               r->Yxy[1],     r->Yxy[2],
                                               r->Yupvp[1],   r->Yupvp[2],
                                               r->Yxy10[1],   r->Yxy10[2],
                                               r->Yupvp10[1], r->Yupvp10[2],
                                               0.0f,          r->CriRa,
                                               r->CqsQa,      r->Rf,
                                               r->Rg,         r->Tlci};
        std::memcpy(c.Computed, values, sizeof values);
        if (SpcSelfTestCompare(&c, kExpected[k]) != 0) ++failures;
        if (out) out[k] = c;
    }
    SpcFreeResult(r);
    return failures ? -1 : 0;
}

int SpcInitLibrary() {
    // The shared tables (spectral locus of the dominant-wavelength search
    // among them) and the sample sets are built, and both self-tests run,
    // once per process; later calls (every library start) report that run.
    static const int failures = [] {
        (void)SpcSpectralLocus();
        SpcBuildSampleSets();
        (void)referenceSpectra();
        int n = 0;
        if (SpcSelfTest() != 0) ++n;
        if (SpcFlickerSelfTest() != 0) ++n;
        return n;
    }();
    gFailureCount.store(failures);
    return failures;
}

int SpcSelfTestFailureCount() { return gFailureCount.load(); }

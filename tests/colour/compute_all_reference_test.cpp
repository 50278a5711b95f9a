// Every quantity compute-all writes, on each public test spectrum (and on
// five of them taken at 5 nm), against compute_all_reference.tsv: equal to
// the bit. The table holds each 32-bit word of the scalar and short fields
// in hexadecimal and a 64-bit FNV-1a hash of the words of the long arrays
// and of the record's spectra (header and values).
//
// The table was recorded in the test build of scripts/test. A Release build
// (-O3, no sanitizers) computes R1-R15 and Ra a few units in the last place
// apart and fails here on those two fields only.
//
// To record the table again (only when a change of the results is meant):
//   LUMORA_RECORD_COMPUTE_ALL=<file> test_colour --gtest_filter='ComputeAllReference.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "colour/compute_all.h"
#include "metric_spectra.h"
#include "result_fields.h"

namespace {

constexpr std::size_t kLongArray = 18;  // longer fields are kept as a hash

using resultfields::Field;
using resultfields::kFields;

std::uint64_t fnv1a(const std::uint32_t* words, std::size_t n,
                    std::uint64_t h = 0xcbf29ce484222325ull) {
    for (std::size_t i = 0; i < n; ++i)
        for (int b = 0; b < 4; ++b) {
            h ^= (words[i] >> (8 * b)) & 0xFFu;
            h *= 0x100000001b3ull;
        }
    return h;
}

std::string hex64(std::uint64_t h) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "#%016llx", static_cast<unsigned long long>(h));
    return buf;
}

std::uint64_t spectrumHash(const TSpectrum* s) {
    if (!s) return 0;
    std::uint32_t head[6];
    std::memcpy(head, s, sizeof head);  // Count, StartNm, EndNm, Scale, Span, Step
    const int n = SpcValidCount(s);
    return fnv1a(reinterpret_cast<const std::uint32_t*>(s->Values), static_cast<std::size_t>(n),
                 fnv1a(head, 6));
}

// name -> text of each field of one computed record.
std::map<std::string, std::string> fieldTexts(const TMeasureResult* r) {
    std::map<std::string, std::string> out;
    const auto* base = reinterpret_cast<const unsigned char*>(r);
    for (const Field& f : kFields) {
        std::vector<std::uint32_t> w(f.words);
        std::memcpy(w.data(), base + f.offset, 4 * f.words);
        if (f.words > kLongArray) {
            out[f.name] = hex64(fnv1a(w.data(), w.size()));
            continue;
        }
        std::string text;
        for (std::uint32_t x : w) {
            char buf[12];
            std::snprintf(buf, sizeof buf, "%08x", x);
            text += (text.empty() ? "" : " ") + std::string(buf);
        }
        out[f.name] = text;
    }
    const struct {
        const char* name;
        const TSpectrum* s;
    } spectra[] = {{"Spectrum", r->Spectrum},           {"SpectrumCri", r->SpectrumCri},
                   {"SpectrumCqs", r->SpectrumCqs},     {"SpectrumTlci", r->SpectrumTlci},
                   {"Tm30Reference", r->Tm30Reference}, {"Tm30Test", r->Tm30Test}};
    for (const auto& s : spectra) out[s.name] = hex64(spectrumHash(s.s));
    return out;
}

// The inputs: every public spectrum as measured at 1 nm, and five of them
// with every fifth value (a 5-nm spectrum).
struct Input {
    std::string name;
    TSpectrum spectrum;
};

std::vector<Input> inputs() {
    std::vector<std::string> names;
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(LUMORA_TEST_DATA_DIR) + "/spectra"))
        if (e.path().extension() == ".tsv") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    std::vector<Input> out;
    for (const std::string& n : names) {
        Input in{n, {}};
        if (!metric::loadSpectrum(&in.spectrum, n)) {
            ADD_FAILURE() << n;
            continue;
        }
        out.push_back(in);
    }
    for (const char* n : {"CIE_A", "CIE_D65", "CIE_F2", "CIE_F11", "CIE_LED-B4"}) {
        Input in{std::string(n) + "@5nm", {}};
        TSpectrum one{};
        EXPECT_TRUE(metric::loadSpectrum(&one, n));
        TSpectrum& s = in.spectrum;
        s.Count = 81;
        s.StartNm = 380;
        s.EndNm = 780;
        s.Scale = 1;
        for (int i = 0; i < 81; ++i)
            s.Values[i] = one.Values[static_cast<int>(380 - one.StartNm) + 5 * i];
        out.push_back(in);
    }
    return out;
}

std::string referencePath() {
    return std::string(LUMORA_SOURCE_DIR) + "/tests/colour/compute_all_reference.tsv";
}

float asFloat(const std::string& hex8) {
    const std::uint32_t w = static_cast<std::uint32_t>(std::strtoul(hex8.c_str(), nullptr, 16));
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

TEST(ComputeAllReference, EveryQuantityEqualsTheRecordedTableToTheBit) {
    const std::vector<Input> in = inputs();
    ASSERT_EQ(in.size(), 46u + 5u);
    std::map<std::string, std::map<std::string, std::string>> computed;
    for (const Input& i : in) {
        auto r = metric::newResult();
        std::memcpy(r->Spectrum, &i.spectrum, sizeof(TSpectrum));
        SpcComputeAll(r.get());
        computed[i.name] = fieldTexts(r.get());
    }

    if (const char* record = std::getenv("LUMORA_RECORD_COMPUTE_ALL")) {
        std::ofstream out(record);
        out << "# spectrum\tfield\twords (hex) or #hash\n";
        for (const Input& i : in)
            for (const auto& [field, text] : computed[i.name])
                out << i.name << '\t' << field << '\t' << text << '\n';
        ASSERT_TRUE(out.good()) << record;
        GTEST_SKIP() << "recorded into " << record;
    }

    std::ifstream ref(referencePath());
    ASSERT_TRUE(ref.good()) << referencePath();
    std::string line;
    int compared = 0;
    while (std::getline(ref, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cells(line);
        std::string name, field, expected;
        std::getline(cells, name, '\t');
        std::getline(cells, field, '\t');
        std::getline(cells, expected);
        ASSERT_TRUE(computed.count(name) && computed[name].count(field)) << line;
        const std::string& actual = computed[name][field];
        ++compared;
        if (actual == expected) continue;
        // Name the words that moved and by how much.
        std::string detail;
        if (expected[0] != '#') {
            std::istringstream e(expected), a(actual);
            std::string we, wa;
            for (int k = 0; e >> we && a >> wa; ++k)
                if (we != wa)
                    detail += " [" + std::to_string(k) + "] " + std::to_string(asFloat(we)) +
                              " -> " + std::to_string(asFloat(wa)) + " (" + we + " -> " + wa + ")";
        }
        ADD_FAILURE() << name << " " << field << ":"
                      << (detail.empty() ? " " + expected + " -> " + actual : detail);
    }
    EXPECT_EQ(compared, static_cast<int>(in.size() * (std::size(kFields) + 6)));
}

// What a thread keeps of earlier lights (reference spectra, locus points,
// weight tables, sums) never shows in a later light's record: each light
// computed after others, in both orders and twice in a row, equals the same
// light computed on a thread that computed nothing before.
TEST(ComputeAllReference, ALightComputedAgainAfterOthersIsTheSameToTheBit) {
    const std::vector<Input> in = inputs();
    ASSERT_FALSE(in.empty());
    auto compute = [](const Input& i) {
        auto r = metric::newResult();
        std::memcpy(r->Spectrum, &i.spectrum, sizeof(TSpectrum));
        SpcComputeAll(r.get());
        return fieldTexts(r.get());
    };
    std::vector<std::map<std::string, std::string>> fresh(in.size());
    for (std::size_t k = 0; k < in.size(); ++k)
        std::thread([&] { fresh[k] = compute(in[k]); }).join();
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < in.size(); ++k) order.push_back(k);
    for (std::size_t k = in.size(); k-- > 0;) order.insert(order.end(), {k, k});
    for (std::size_t k : order) {
        const std::map<std::string, std::string> again = compute(in[k]);
        for (const auto& [field, text] : fresh[k])
            EXPECT_EQ(again.at(field), text) << in[k].name << " " << field;
    }
}

}  // namespace

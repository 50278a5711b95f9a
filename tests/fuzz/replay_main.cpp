// Runs a fuzz target once on every file named on the command line and on
// every file of the folders named there: the sanitizer build's replay of the
// corpus and of the findings (scripts/fuzz builds the same targets with
// libFuzzer for longer runs). The files after "--seeds" are the target's
// seeds: each of them must be read (counted by FuzzAccepted), else the
// replay fails, since a refused seed leaves the fuzzer nothing to start from.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 0;
    int seeds = 0;
    bool seedsFollow = false;
    int refused = 0;
    // A seed that is not read is told and counted.
    const auto one = [&](const std::filesystem::path& p) {
        const long before = gFuzzAccepted;
        if (!replay(p)) {
            std::fprintf(stderr, "cannot read %s\n", p.c_str());
            return false;
        }
        ++count;
        if (seedsFollow) {
            ++seeds;
            if (gFuzzAccepted == before) {
                std::fprintf(stderr, "seed refused by the reader: %s\n", p.c_str());
                ++refused;
            }
        }
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seeds") == 0) {
            seedsFollow = true;
            continue;
        }
        const std::filesystem::path p(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(p, ec)) {
                if (e.is_regular_file() && !one(e.path())) return 2;
            }
        } else if (!one(p)) {
            return 2;
        }
    }
    std::printf("%d inputs replayed, %d of %d seeds read\n", count, seeds - refused, seeds);
    return count > 0 && refused == 0 ? 0 : 2;
}

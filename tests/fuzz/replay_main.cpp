// Runs a fuzz target once on every file named on the command line and on
// every file of the folders named there: the sanitizer build's replay of the
// corpus and of the findings (scripts/fuzz builds the same targets with
// libFuzzer for longer runs).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path p(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(p, ec)) {
                if (!e.is_regular_file()) continue;
                if (!replay(e.path())) {
                    std::fprintf(stderr, "cannot read %s\n", e.path().c_str());
                    return 2;
                }
                ++count;
            }
        } else if (!replay(p)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        } else {
            ++count;
        }
    }
    std::printf("%d inputs replayed\n", count);
    return count > 0 ? 0 : 2;
}

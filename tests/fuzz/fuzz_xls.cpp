// Fuzz target: .xls workbooks (compound file and BIFF8 records). The reader
// alone, so that the libFuzzer build needs no other code; the sink checks
// what the reader promises (shared-string indices in range) and bounds the
// cells as the workbook import does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/xls_reader.h"
#include "fuzz_support.h"

namespace {

class TCheckingSink final : public TXlsCellSink {
public:
    bool SharedString(std::string text) override {
        bytes_ += text.size();
        return ++shared_ <= 1000000 && bytes_ <= 64u * 1024 * 1024;
    }
    bool SharedCell(std::uint32_t row, std::uint32_t col, std::uint32_t index) override {
        if (index >= shared_ || row > 65535 || col > 65535) std::abort();
        return ++cells_ <= 1000000;
    }
    bool TextCell(std::uint32_t row, std::uint32_t col, std::string text) override {
        if (row > 65535 || col > 65535) std::abort();
        bytes_ += text.size();
        return ++cells_ <= 1000000 && bytes_ <= 64u * 1024 * 1024;
    }

private:
    std::uint32_t shared_ = 0;
    std::size_t cells_ = 0;
    std::size_t bytes_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TCheckingSink sink;
    if (ReadXlsCells(std::string_view(reinterpret_cast<const char*>(data), size), sink))
        FuzzAccepted();
    return 0;
}

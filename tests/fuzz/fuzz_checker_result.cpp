// Fuzz target: checker result files.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "files/checker_result_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TCheckerResult result;
    ReadCheckerResultText(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), &result);
    return 0;
}

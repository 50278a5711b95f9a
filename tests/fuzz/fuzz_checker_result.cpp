// Fuzz target: checker result files. What was read is written and read
// again: the two results must agree.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "files/checker_result_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TCheckerResult result;
    if (!ReadCheckerResultText(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), &result))
        return 0;
    FuzzAccepted();
    const QByteArray written = CheckerResultText(result);
    TCheckerResult again;
    if (!ReadCheckerResultText(written, &again))
        FuzzRoundTripFailed("the text written is refused", written.toStdString());
    if (!(again == result))
        FuzzRoundTripFailed("the text written reads back otherwise", written.toStdString(),
                            CheckerResultText(again).toStdString());
    return 0;
}

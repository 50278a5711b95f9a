#include "files/spectrum_text.h"

#include <string>

#include "base/byte_order_mark.h"
#include "colour/records.h"
#include "files/measurement_file.h"
#include "files/reader_steps.h"

float SpectrumUnitFactor(std::int32_t unit) {
    switch (unit) {
        case 0:
            return 0.001f;
        case 2:
            return 1000.0f;
        default:
            return 1.0f;
    }
}

bool ReadSpectrumText(std::string_view text, TMeasureResult* result, std::int32_t mode,
                      std::int32_t unit) {
    if (!result || !result->Spectrum) return false;
    if (text.size() > static_cast<std::size_t>(kMaxDataFileBytes)) return false;
    text = SkipUtf8ByteOrderMark(text);
    // A measurement file (its key lines, also as comma text) is read by its
    // own reader or refused with that reader's reason, never taken as a
    // bare spectrum without its keys.
    if (IsMeasurementText(text) || IsCommaMeasurementText(text) || HoldsMeasurementKeys(text))
        return false;
    std::string unquoted;
    text = UnquotedTabText(text, unquoted);
    // The decimal mark of the rows' values, after each row is split: a
    // title holding a number says nothing.
    TDecimalMarkVote vote;
    {
        std::size_t at = 0;
        long long number = 0;
        for (std::string_view line; NextCrLfLine(text, at, line);)
            VoteSpectrumRow(line, ++number, vote);
    }
    const TDecimalMarkScope marks(vote);
    TRawRows rows(result, SpectrumUnitFactor(unit));
    std::size_t pos = 0;
    int lineNumber = 0;
    for (std::string_view line; NextCrLfLine(text, pos, line);) {
        ++lineNumber;
        // A long line ends the read (named after the rows, else the text is
        // no spectrum at all); empty cells after a row's value do not count.
        if (TrimEmptyCells(line).size() > 128)
            return rows.Count() > 0 && RefuseRead("M_READ_LINE_LONG", lineNumber);
        float wl = 0.0f;
        float v = 0.0f;
        const TSpectrumRow row = ParseSpectrumRow(line, wl, v);
        if (row == TSpectrumRow::Malformed) return RefuseSpectrumRow(line, lineNumber);
        if (row == TSpectrumRow::Row && !rows.AddRow(wl, v, lineNumber)) return false;
    }
    // A text without a row is no spectrum at all: the page says so, not
    // where it ends.
    if (rows.Count() == 0) return false;
    if (pos != text.size()) return RefuseRead("M_READ_LINE_END", lineNumber + 1);
    const float largest = rows.LargestRead();
    // A spectrum scaled to a fixed peak holds no absolute values.
    if (largest == 1.0f || largest == 0.001f || largest == 1000.0f)
        return RefuseRead("M_READ_SPECTRUM_FIXED_PEAK", 0,
                          largest == 1.0f ? "1" : (largest == 1000.0f ? "1000" : "0.001"));
    rows.Commit();
    return FinishRawSpectrum(result, mode, TruncToInt(result->RawWavelength[0]),
                             TruncToInt(result->RawWavelength[rows.Count() - 1]));
}

bool ReadSpectrumTextFile(const QString& path, TMeasureResult* result, std::int32_t mode,
                          std::int32_t unit) {
    std::string text;
    if (!result || !ReadDataFileText(path, text)) return false;
    return ReadSpectrumText(text, result, mode, unit);
}

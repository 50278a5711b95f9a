// Transmittance files: the template (A), inspection (B) and ratio curves of
// the transmission page over 401 wavelengths and the page's result text, as
// UTF-16 text with byte-order mark and LF line ends.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

struct TLineRefusal;

struct TTransmittanceData {
    float Template[401] = {};    // A: index = wavelength - Start
    float Inspection[401] = {};  // B
    float Ratio[401] = {};       // transmission in percent, capped at 100
    float TemplatePeak = 0.0f;
    float InspectionPeak = 0.0f;
    std::int32_t Start = 0;
    std::int32_t End = 0;
};

// The file's bytes (UTF-16 little-endian with its byte-order mark). Values in
// the general form with decimalSeparator. Empty when the range is not 400 nm.
std::string TransmittanceFileBytes(const float a[401], const float b[401], const float ratio[401],
                                   const QString& resultText, std::int32_t start, std::int32_t end,
                                   char decimalSeparator);
// Writes the file (created or replaced whole). Values in the general form
// with decimalSeparator. False, with any previous file left as it was, when
// the range is not 400 nm or the file cannot be written.
bool WriteTransmittanceFile(const QString& path, const float a[401], const float b[401],
                            const float ratio[401], const QString& resultText, std::int32_t start,
                            std::int32_t end, char decimalSeparator);

// Reads template and inspection (each divided by its largest value, which
// becomes its peak), Start and End (Start + 400) from a file of the writer's
// layout, as UTF-16 or 8-bit text or as a workbook; Ratio and the result text
// are not read. Any run of blanks, TABs, CR and LF separates tokens (so a
// cell with blanks around it, empty cells at a line's end and blank lines
// read); lines end at CR LF, LF or CR. Each value is read under its column's
// title, the tokens beside "Wavelength(nm)" on its line ("380nm(mW/m^2)" or
// "380nm"), in whatever order a sheet's columns were moved to. False when
// the file cannot be read, "Wavelength(nm)", "A" or "B" is missing, a title
// names no whole wavelength, the titles are not the 401 wavelengths
// Start..Start+400 each once, a value is longer than 31 characters, a row
// has another number of values on its line than there are titles (decimal
// point or comma, exponent form accepted), or a row's largest value is not
// above 0; data is then left as
// it was, and refusal (when given) names the row, its line and what is wrong
// (its key empty where the file is no transmittance file at all).
bool ReadTransmittanceFile(const QString& path, TTransmittanceData& data,
                           TLineRefusal* refusal = nullptr);
// The reading steps on 8-bit text already in memory.
bool ReadTransmittanceText(std::string_view text, TTransmittanceData& data,
                           TLineRefusal* refusal = nullptr);

// Files whose numbers a spreadsheet wrote with one decimal separator and
// whose text cells hold what a user typed (tests/files/sheet_cells/,
// made by make_sheet_cells.py from files Calc saved): an ID "2.5" in a
// German file, a spectrum saved as comma text, one cell typed with the other
// separator, dates typed day first with AM/PM, a date serial, a bare time, a
// log whose time title lost its unit, a bin table titled "2.5". Each reader decides the decimal
// mark from its number cells only and the day-month order once per file; it reads each file as it
// holds or refuses it naming the line, never another value without a word.
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>
#include <string>
#include <vector>

#include "app/settings/sp_lang.h"
#include "app/store/log_item.h"
#include "app/store/sp_tank_q.h"
#include "base/cell_text.h"
#include "colour/records.h"
#include "files/file_readers.h"
#include "files/log_table.h"
#include "files/reader_steps.h"
#include "files/spectrum_text.h"
#include "files/text_codec.h"
#include "sheet_reading.h"
#include "support/default_locale_scope.h"

namespace {

using namespace sheet_reading;

QString cellsFile(const char* name) {
    return QStringLiteral(LUMORA_SOURCE_DIR "/tests/files/sheet_cells/") + QLatin1String(name);
}

const TCase kCases[] = {
    // An ID, a memo or a time never decides the decimal mark: the German
    // file with ID "2.5" reads its I-Time "22.191" as 22191, its log with
    // ID "1.5" its digit groups as groups, in every reader.
    {.file = "measurement_id_point_de.txt",
     .reader = TReader::Measurement,
     .id = "2.5",
     .iTime = 22191,
     .cct = 2856},
    {.file = "log_id_point_de.txt",
     .reader = TReader::Log,
     .items = 2,
     .id = "1.5",
     .iTime = 20000,
     .cct = 2856,
     .lux = 1235},
    {.file = "table_id_point_de.txt",
     .reader = TReader::Table,
     .items = 2,
     .id = "1.5",
     .iTime = 20000,
     .cct = 2856,
     .lux = 1235},
    // Two number cells that disagree, and a cell whose separators
    // contradict the mark decided: refused naming both lines.
    {.file = "measurement_marks_disagree_de.txt",
     .reader = TReader::Measurement,
     .refusal = "Line 194: \"10.308456\" is written with the other decimal separator than the "
                "number on line 5; the file holds numbers written two ways. Save it with one "
                "decimal separator."},
    {.file = "table_cell_other_mark.txt",
     .reader = TReader::Table,
     .refusal = "Line 3: \"1.234,5\" is written with the other decimal separator than the number "
                "on line 2; the file holds numbers written two ways. Save it with one decimal "
                "separator."},
    {.file = "log_cell_other_mark_de.txt",
     .reader = TReader::Log,
     .refusal = "Line 3: the cell under \"x\" holds \"0.4476\", written with the other decimal "
                "separator than the numbers of line 2. The log was not loaded."},
    // A spectrum split at its commas has the point as its mark: "1.667"
    // is 1.667, the peak 12.5, with its zeros written "0" or "0.0".
    {.file = "spectrum_comma.csv", .reader = TReader::Spectrum, .peak = 12.5},
    {.file = "spectrum_comma_zeros.csv", .reader = TReader::Spectrum, .peak = 12.5},
    // A bin table's title or name "2.5" is a text: the German table reads
    // its corner "0,426" and its ellipse's angle "112,125" as decimals; a corner
    // typed with the point is refused naming the line of the first corner.
    {.file = "bins_title_point_de.txt",
     .reader = TReader::Bins,
     .items = 3,
     .cornerY = 0.426,
     .angle = 112.125},
    {.file = "bins_name_point_de.txt",
     .reader = TReader::Bins,
     .items = 3,
     .cornerY = 0.426,
     .angle = 112.125},
    {.file = "bins_corner_other_mark_de.txt",
     .reader = TReader::Bins,
     .refusal = "Line 13: \"0.4299\" is written with the other decimal separator than the number "
                "on line 3; the file holds numbers written two ways. Save it with one decimal "
                "separator."},
    // Dates: the day-month order decided once per file by a part above 12,
    // AM/PM or not; else by the system's short date; a contradiction, a
    // bare time and the program's own form out of range refused.
    {.file = "table_dates_day_first.txt",
     .reader = TReader::Table,
     .items = 2,
     .time = "2024/03/05_14:07:09",
     .time2 = "2024/03/13_14:07:09"},
    {.file = "log_dates_day_first.txt",
     .reader = TReader::Log,
     .items = 2,
     .time = "2024/03/05_14:07:09",
     .time2 = "2024/03/13_14:07:09"},
    {.file = "table_date_system_order.txt",
     .reader = TReader::Table,
     .locale = "en_GB",
     .items = 2,
     .time = "2024/03/05_14:07:09"},
    {.file = "table_date_system_order.txt",
     .reader = TReader::Table,
     .locale = "en_US",
     .items = 2,
     .time = "2024/05/03_14:07:09"},
    {.file = "table_date_system_order.txt",
     .reader = TReader::Table,
     .refusal = "Line 2: \"5/03/2024 2:07:09 PM\" is no date and time the program reads; write "
                "it as yyyy/mm/dd hh:mm:ss.",
     .locale = "sv_SE"},
    {.file = "table_dates_two_orders.txt",
     .reader = TReader::Table,
     .refusal = "Line 3: \"03/13/2024 2:07:09 PM\" is no date and time the program reads; write "
                "it as yyyy/mm/dd hh:mm:ss.",
     .locale = "en_GB"},
    {.file = "table_date_serial.txt",
     .reader = TReader::Table,
     .items = 2,
     .time = "2024/03/05_14:09:36"},
    {.file = "table_time_bare.txt",
     .reader = TReader::Table,
     .refusal = "Line 2: \"14:07\" is no date and time the program reads; write it as yyyy/mm/dd "
                "hh:mm:ss."},
    {.file = "measurement_time_out_of_range_de.txt",
     .reader = TReader::Measurement,
     .refusal = "Line 4: \"2024/13/45_99:99:99\" is no date and time the program reads; write it "
                "as yyyy/mm/dd hh:mm:ss."},
    // A log's "I-Time" without its unit is in its model's unit.
    {.file = "log_itime_without_unit.txt",
     .reader = TReader::Log,
     .items = 2,
     .iTime = 22191,
     .microseconds = 1},
};

TRead readSpectrum(const TCase& c) {
    TRead out;
    TMeasureResult* r = SpcNewResult();
    ClearReadRefusal();
    if (ReadSpectrumTextFile(cellsFile(c.file), r, 0, 1)) {
        out.items = 1;
        takeResult(*r, out);
    } else {
        out.refusal = english(LastReadRefusal());
    }
    SpcFreeResult(r);
    return out;
}

TEST(SheetCells, NumbersFromNumberCellsDatesOncePerFile) {
    for (const TCase& c : kCases) {
        SCOPED_TRACE(std::string(c.file) + (c.locale ? std::string(" ") + c.locale : ""));
        const TDefaultLocaleScope locale(QLocale(c.locale ? c.locale : "en_US"));
        const TRead got = c.reader == TReader::Log        ? readLog(cellsFile(c.file))
                          : c.reader == TReader::Spectrum ? readSpectrum(c)
                          : c.reader == TReader::Bins
                              ? readBins(cellsFile(c.file))
                              : readStore(cellsFile(c.file), c.reader == TReader::Table);
        ExpectRead(c, got);
    }
}

}  // namespace

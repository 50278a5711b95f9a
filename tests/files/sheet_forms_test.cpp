// Files the program saved, edited in a spreadsheet program (LibreOffice Calc)
// in how it writes a cell or a row, not only in what a cell holds, and saved
// again (tests/calc_saved/make_sheet_forms.py, on an English and a German
// system): the header block moved below the spectrum, digit groups, a text
// with a quote, a TAB or a line break (written quoted), a time retyped as a
// date in the system's long and short forms, a cleared cell, an empty row
// above a header. Every reader reads each as it holds or refuses it naming
// its line and why; none reads another value without a word.
#include <gtest/gtest.h>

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
#include "files/text_codec.h"
#include "files/transmittance_file.h"
#include "sheet_reading.h"
#include "support/default_locale_scope.h"

namespace {

using namespace sheet_reading;

QString form(const char* name) {
    return QStringLiteral(LUMORA_SOURCE_DIR "/tests/calc_saved/forms/") + QLatin1String(name);
}

constexpr const char* kQuotedId = "Lamp \"7\", kitchen; left";

// The files under tests/calc_saved/forms/.
const TCase kForms[] = {
    // 1. The header block below the spectrum: a measurement file with its
    // keys, as text and as a workbook; a luminance meter's stays one.
    {.file = "measurement_header_below.txt",
     .reader = TReader::Measurement,
     .model = "KX-2773",
     .nits = 1,
     .id = "",
     .time = "2026/12/16_22:30:00",
     .iTime = 100,
     .cct = 2856},
    {.file = "measurement_header_below.xlsx",
     .reader = TReader::Measurement,
     .model = "KX-2773",
     .nits = 1,
     .id = "",
     .time = "2026/12/16_22:30:00",
     .iTime = 100,
     .cct = 2856},
    // An empty row above a table's or a log's header.
    {.file = "table_row_above.txt", .reader = TReader::Table, .items = 2, .model = "RX410N"},
    {.file = "log_row_above.txt",
     .reader = TReader::Log,
     .items = 2,
     .model = "RX410N",
     .cct = 2856},

    // 2. Digit groups, in the file's system and in the other: the decimal
    // separator is the one the file's other cells read with.
    {.file = "measurement_itime_groups.txt",
     .reader = TReader::Measurement,
     .model = "KX-2773",
     .nits = 1,
     .iTime = 22191},
    {.file = "measurement_itime_groups_de.txt",
     .reader = TReader::Measurement,
     .model = "KX-2773",
     .nits = 1,
     .iTime = 22191},
    {.file = "log_groups.txt",
     .reader = TReader::Log,
     .items = 2,
     .model = "RX410N",
     .iTime = 20000,
     .cct = 2856,
     .lux = 1235},
    {.file = "log_groups_de.txt",
     .reader = TReader::Log,
     .items = 2,
     .model = "RX410N",
     .iTime = 20000,
     .cct = 2856,
     .lux = 1235},
    {.file = "log_spectrum_groups.txt",
     .reader = TReader::Log,
     .items = 2,
     .model = "HT300N",
     .iTime = 20000},
    {.file = "log_spectrum_groups_de.txt",
     .reader = TReader::Log,
     .items = 2,
     .model = "HT300N",
     .iTime = 20000},
    {.file = "table_groups_decimals.txt",
     .reader = TReader::Table,
     .items = 2,
     .model = "RX410N",
     .iTime = 20000},
    {.file = "table_groups_decimals_de.txt",
     .reader = TReader::Table,
     .items = 2,
     .model = "RX410N",
     .iTime = 20000},
    {.file = "spectrum_groups.txt", .reader = TReader::Spectrum, .model = "SPD"},
    {.file = "transmittance_groups.txt", .reader = TReader::Transmittance},
    // No cell of the file tells its decimal separator: refused, never a
    // group read as decimals.
    {.file = "log_groups_only.txt",
     .reader = TReader::Log,
     .refusal = "Line 2: the cell under \"Lv(nits)\" holds \"1,235\", which reads as a decimal "
                "or as digit groups, and no other cell of the file says which. The log was not "
                "loaded."},
    {.file = "log_groups_only_de.txt",
     .reader = TReader::Log,
     .refusal = "Line 2: the cell under \"Lv(nits)\" holds \"1.235\", which reads as a decimal "
                "or as digit groups, and no other cell of the file says which. The log was not "
                "loaded."},

    // 3. Quoted cells: a quote and a TAB, or a line break, inside a text.
    {.file = "measurement_quoted.txt",
     .reader = TReader::Measurement,
     .model = "KX-2773",
     .id = kQuotedId,
     .time = "2026/12/16_22:30:00",
     .iTime = 100},
    {.file = "measurement_line_break.txt",
     .reader = TReader::Measurement,
     .model = "KX-2773",
     .id = "Lamp 7 kitchen",
     .time = "2026/12/16_22:30:00",
     .iTime = 100},
    {.file = "table_quoted.txt",
     .reader = TReader::Table,
     .items = 2,
     .model = "RX410N",
     .id = kQuotedId,
     .time = "2024/03/05_14:07:09",
     .iTime = 20000},
    {.file = "log_quoted.txt",
     .reader = TReader::Log,
     .items = 2,
     .model = "RX410N",
     .id = kQuotedId,
     .time = "2024/03/05_14:07:09",
     .iTime = 20000,
     .cct = 2856},
    {.file = "log_spectrum_quoted.txt",
     .reader = TReader::Log,
     .items = 2,
     .model = "HT300N",
     .id = kQuotedId,
     .time = "2024/03/05_14:07:09",
     .iTime = 20000},
    {.file = "bins_quoted_title.txt",
     .reader = TReader::Bins,
     .items = 3,
     .title = "Bins \"A\", kitchen"},

    // 4. A cleared cell of a named quantity.
    {.file = "log_cleared.txt",
     .reader = TReader::Log,
     .refusal = "Line 2: the cell under \"CCT(K)\" is empty. The log was not loaded."},
    {.file = "table_cleared.txt",
     .reader = TReader::Table,
     .refusal = "Line 3: a cell that must hold a number is empty."},

    // 7. Tables and logs saved in other forms read as their text; what a
    // reader cannot read says what the file is and what is read.
    {.file = "table_saved.xlsx",
     .reader = TReader::Table,
     .items = 2,
     .model = "RX410N",
     .iTime = 20000},
    {.file = "table_comma.csv",
     .reader = TReader::Table,
     .items = 2,
     .model = "RX410N",
     .iTime = 20000},
    {.file = "log_saved.xlsx", .reader = TReader::Log, .items = 2, .model = "RX410N", .cct = 2856},
    {.file = "log_comma.csv", .reader = TReader::Log, .items = 2, .model = "RX410N", .cct = 2856},
    {.file = "measurement_utf16be.txt",
     .reader = TReader::Measurement,
     .model = "KX-2773",
     .nits = 1,
     .iTime = 100},
    {.file = "measurement_column_a.txt",
     .reader = TReader::Measurement,
     .model = "KX-2773",
     .nits = 1,
     .iTime = 100},
    {.file = "log_groups.txt",
     .reader = TReader::Measurement,
     .refusal = "The file is a table of measurements (a log or a saved table), not a "
                "measurement file: load it with the table or log load."},
    {.file = "measurement_second_sheet.xlsx",
     .reader = TReader::Measurement,
     .refusal = "The first sheet of the workbook is empty: only the first sheet is read. Move "
                "the data to the first sheet or save that sheet as text."},
    {.file = "bins_corner_cleared.txt",
     .reader = TReader::Bins,
     .refusal = "Line 4: corner 2 of bin \"2700K\" is not two numbers. The bin table in force "
                "stays."},

    // 5. A time retyped as a date, in the system's long and short forms.
    {.file = "measurement_date_long.txt",
     .reader = TReader::Measurement,
     .model = "KX-2773",
     .time = "2024/03/05_14:07:09"},
    {.file = "measurement_date_long_de.txt",
     .reader = TReader::Measurement,
     .model = "KX-2773",
     .time = "2024/03/05_14:07:09"},
    {.file = "log_date_long.txt",
     .reader = TReader::Log,
     .items = 2,
     .time = "2024/03/05_14:07:09",
     .cct = 2856},
    {.file = "log_date_long_de.txt",
     .reader = TReader::Log,
     .items = 2,
     .time = "2024/03/05_14:07:09",
     .cct = 2856},
    {.file = "log_date_short.txt",
     .reader = TReader::Log,
     .items = 2,
     .time = "2024/03/25_14:07:00"},
    {.file = "log_date_short_de.txt",
     .reader = TReader::Log,
     .items = 2,
     .time = "2024/03/25_14:07:00"},
    {.file = "table_date_short.txt",
     .reader = TReader::Table,
     .items = 2,
     .time = "2024/03/25_14:07:00"},
    {.file = "table_date_short_de.txt",
     .reader = TReader::Table,
     .items = 2,
     .time = "2024/03/25_14:07:00"},
    // Day and month both up to 12, no cell of the file saying which comes
    // first: the system's short-date order (month first on the English
    // system the tests pin), never a guess per cell.
    {.file = "log_date_two_ways.txt",
     .reader = TReader::Log,
     .items = 2,
     .time = "2024/03/05_14:07:00"},
};

TRead readTransmittance(const TCase& c) {
    TRead out;
    TLineRefusal refusal;
    TTransmittanceData data;
    if (ReadTransmittanceFile(form(c.file), data, &refusal))
        out.items = 1;
    else
        out.refusal = english(refusal);
    return out;
}

TEST(SheetForms, EveryReaderReadsEachWayASpreadsheetWritesACellOrNamesTheLine) {
    // The system the English forms were saved on: its short date is month
    // first.
    const TDefaultLocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const TCase& c : kForms) {
        SCOPED_TRACE(c.file);
        const TRead got = c.reader == TReader::Log             ? readLog(form(c.file))
                          : c.reader == TReader::Transmittance ? readTransmittance(c)
                          : c.reader == TReader::Bins
                              ? readBins(form(c.file))
                              : readStore(form(c.file), c.reader == TReader::Table);
        ExpectRead(c, got);
    }
}

}  // namespace

#!/usr/bin/python3
"""Saves the program's own files through LibreOffice Calc after edits that
change how a cell or a row is written, not only what it holds: the header
block moved below the spectrum, digit groups ("#,##0"), a text with a quote,
a TAB or a line break (saved quoted), a time retyped as a date in the
system's long and short forms, a cleared cell, an empty row above a header,
an empty sheet before the data. Outputs go to forms/ and are committed; the
tests do not run this script. Run by hand with Debian's python3-uno
(LibreOffice Calc installed), once as it is and once for a decimal-comma
system:
    /usr/bin/python3 make_sheet_forms.py
    LC_ALL=de_DE.UTF-8 /usr/bin/python3 make_sheet_forms.py de
    /usr/bin/python3 make_sheet_forms.py other
(the tables, logs and files of other kinds and forms: workbooks, comma
text, an empty column A, a cleared corner number). The UTF-16 big-endian
file is measurement_utf16be.txt: sheet_kx2773.txt (Calc's tab text) as
    iconv -f UTF-8 -t UTF-16BE with a byte-order mark before it.
"""

import datetime
import os
import sys

import uno
from com.sun.star.table import CellAddress

from make_calc_saved import (HERE, OPEN_UTF16, connect, delete_row, insert_row,
                             open_text, prop, sheet, url, used_range)

TESTS = os.path.join(HERE, "..")
FORMS = os.path.join(HERE, "forms")
MEASUREMENT = os.path.join(TESTS, "files", "workbooks", "sheet_kx2773.txt")
TABLE = os.path.join(TESTS, "files", "golden", "table_rx410n_first.txt")
LOG = os.path.join(TESTS, "files", "golden", "log_kind0_rx410n.txt")
LOG_SPECTRUM = os.path.join(TESTS, "files", "golden", "log_kind1_ht300n.txt")
SPECTRUM = os.path.join(TESTS, "files", "workbooks", "sheet_bare.txt")
TRANSMITTANCE = os.path.join(TESTS, "files", "golden", "transmittance_380.xls")
BINS = os.path.join(HERE, "bin_table.txt")

TEXT = "Text - txt - csv (StarCalc)"
# TAB, '"', UTF-8, cells saved as shown (a quote, TAB or line break in a
# text cell makes Calc quote it).
SAVE_TEXT = "9,34,76,1,,1033,false,true,true"
QUOTED = 'Lamp "7",\tkitchen; left'
LINE_BREAK = "Lamp 7\nkitchen"
PM = datetime.datetime(2024, 3, 5, 14, 7, 9)
DAY_ABOVE_12 = datetime.datetime(2024, 3, 25, 14, 7, 9)

# Number format codes of each system, in its own locale.
SYSTEMS = {
    "en": {"locale": ("en", "US"), "groups": "#,##0", "groups2": "#,##0.00",
           "long": "MM/DD/YYYY HH:MM:SS AM/PM", "short": "MM/DD/YY HH:MM"},
    "de": {"locale": ("de", "DE"), "groups": "#.##0", "groups2": "#.##0,00",
           "long": "TT.MM.JJJJ HH:MM:SS", "short": "TT.MM.JJ HH:MM"},
}


def open_file(desktop, path, options=None):
    return open_text(desktop, path, options) if options else open_text(desktop, path)


def save_as(doc, name):
    path = os.path.join(FORMS, name)
    if name.endswith(".xlsx"):
        args = (prop("FilterName", "Calc MS Excel 2007 XML"), prop("Overwrite", True))
    else:
        args = (prop("FilterName", TEXT), prop("FilterOptions", SAVE_TEXT),
                prop("Overwrite", True))
    doc.storeToURL(url(path), args)
    print("wrote", name)


def format_key(doc, system, which):
    s = SYSTEMS[system]
    locale = uno.createUnoStruct("com.sun.star.lang.Locale")
    locale.Language, locale.Country = s["locale"]
    formats = doc.NumberFormats
    key = formats.queryKey(s[which], locale, False)
    if key == -1:
        key = formats.addNew(s[which], locale)
    return key


def column_of(doc, title):
    end_col, _ = used_range(doc)
    for c in range(end_col + 1):
        if sheet(doc).getCellByPosition(c, 0).String == title:
            return c
    raise KeyError(title)


def row_of(doc, key):
    _, end_row = used_range(doc)
    for r in range(end_row + 1):
        if sheet(doc).getCellByPosition(0, r).String == key:
            return r
    raise KeyError(key)


def format_columns(titles, which, system):
    def edit(doc):
        key = format_key(doc, system, which)
        _, end_row = used_range(doc)
        for title in titles:
            c = column_of(doc, title)
            sheet(doc).getCellRangeByPosition(c, 1, c, end_row).NumberFormat = key
    return edit


def format_all_numbers(which, system, first_column):
    def edit(doc):
        key = format_key(doc, system, which)
        end_col, end_row = used_range(doc)
        sheet(doc).getCellRangeByPosition(first_column, 1, end_col, end_row).NumberFormat = key
    return edit


def set_text(col, row, text):
    def edit(doc):
        sheet(doc).getCellByPosition(col, row).String = text
    return edit


def clear(col, row):
    def edit(doc):
        # Values, dates, texts and formulas: the cell as Delete leaves it.
        sheet(doc).getCellByPosition(col, row).clearContents(1 | 2 | 4 | 16)
    return edit


def serial(when):
    return (when - datetime.datetime(1899, 12, 30)).total_seconds() / 86400.0


def set_date(col_row, when, which, system):
    def edit(doc):
        col, row = col_row(doc)
        cell = sheet(doc).getCellByPosition(col, row)
        cell.Value = serial(when)
        cell.NumberFormat = format_key(doc, system, which)
    return edit


def key_value(key):
    return lambda doc: (1, row_of(doc, key))


def table_cell(title, row):
    return lambda doc: (column_of(doc, title), row)


def key_number(key, value, which, system):
    def edit(doc):
        cell = sheet(doc).getCellByPosition(1, row_of(doc, key))
        cell.Value = value
        cell.NumberFormat = format_key(doc, system, which)
    return edit


def move_header_below(doc):
    # The key lines cut and pasted below the spectrum, the rows they left
    # deleted: as a user moves a block.
    s = sheet(doc)
    end_col, end_row = used_range(doc)
    first_row = 0
    while not s.getCellByPosition(0, first_row).String[:1].isdigit():
        first_row += 1
    source = s.getCellRangeByPosition(0, 0, end_col, first_row - 1).RangeAddress
    target = CellAddress()
    target.Sheet, target.Column, target.Row = 0, 0, end_row + 1
    s.moveRange(target, source)
    s.Rows.removeByIndex(0, first_row)


def empty_sheet_first(doc):
    doc.Sheets.insertNewByName("Notes", 0)


def edited(desktop, source, name, *edits, options=None):
    doc = open_file(desktop, source, options)
    for edit in edits:
        edit(doc)
    save_as(doc, name)
    doc.close(True)


def both_systems(desktop, system):
    tag = "" if system == "en" else "_" + system
    # Digit groups: the measurement's I-Time, the log's large quantities,
    # every number of the log (no cell tells the decimal separator), the
    # table with two decimals.
    edited(desktop, MEASUREMENT, "measurement_itime_groups%s.txt" % tag,
           key_number("I-Time(ms)", 22191, "groups", system))
    big = ["Lv(nits)", "fc", "CCT(K)", "I-Time(us)", "X", "Y", "Z"]
    edited(desktop, LOG, "log_groups%s.txt" % tag, format_columns(big, "groups", system))
    edited(desktop, LOG, "log_groups_only%s.txt" % tag,
           format_all_numbers("groups", system, 5))
    edited(desktop, LOG_SPECTRUM, "log_spectrum_groups%s.txt" % tag,
           format_columns(big, "groups", system))
    edited(desktop, TABLE, "table_groups_decimals%s.txt" % tag,
           format_all_numbers("groups2", system, 5))
    # A time retyped as a date, in the system's long and short forms.
    edited(desktop, MEASUREMENT, "measurement_date_long%s.txt" % tag,
           set_date(key_value("Time"), PM, "long", system))
    edited(desktop, LOG, "log_date_long%s.txt" % tag,
           set_date(table_cell("Time", 1), PM, "long", system))
    edited(desktop, LOG, "log_date_short%s.txt" % tag,
           set_date(table_cell("Time", 1), DAY_ABOVE_12, "short", system))
    edited(desktop, TABLE, "table_date_short%s.txt" % tag,
           set_date(table_cell("Time", 1), DAY_ABOVE_12, "short", system))


def english(desktop):
    both_systems(desktop, "en")
    # The header block below the spectrum, as text and as a workbook.
    edited(desktop, MEASUREMENT, "measurement_header_below.txt", move_header_below)
    edited(desktop, MEASUREMENT, "measurement_header_below.xlsx", move_header_below)
    # A text holding a quote and a TAB, or a line break: saved quoted.
    edited(desktop, MEASUREMENT, "measurement_quoted.txt", set_text(1, 2, QUOTED))
    edited(desktop, MEASUREMENT, "measurement_line_break.txt", set_text(1, 2, LINE_BREAK))
    edited(desktop, TABLE, "table_quoted.txt", set_text(2, 1, QUOTED))
    edited(desktop, LOG, "log_quoted.txt", set_text(2, 1, QUOTED))
    edited(desktop, LOG_SPECTRUM, "log_spectrum_quoted.txt", set_text(2, 1, QUOTED))
    edited(desktop, BINS, "bins_quoted_title.txt", set_text(0, 0, 'Bins "A",\tkitchen'))
    # A date that reads two ways (day and month both up to 12, no AM/PM).
    edited(desktop, LOG, "log_date_two_ways.txt",
           set_date(table_cell("Time", 1), PM, "short", "en"))
    # A cleared cell of a named quantity.
    edited(desktop, LOG, "log_cleared.txt", lambda d: clear(column_of(d, "CCT(K)"), 1)(d))
    edited(desktop, TABLE, "table_cleared.txt", lambda d: clear(column_of(d, "CCT(K)"), 2)(d))
    # An empty row above the header.
    edited(desktop, LOG, "log_row_above.txt", lambda d: insert_row(d, 0))
    edited(desktop, TABLE, "table_row_above.txt", lambda d: insert_row(d, 0))
    # An empty sheet before the data.
    edited(desktop, MEASUREMENT, "measurement_second_sheet.xlsx", empty_sheet_first)
    # The spectrum text and the transmittance file with digit groups and
    # decimals.
    edited(desktop, SPECTRUM, "spectrum_groups.txt",
           lambda d: format_all_numbers("groups2", "en", 1)(d))
    edited(desktop, TRANSMITTANCE, "transmittance_groups.txt",
           lambda d: format_all_numbers("groups2", "en", 1)(d), options=OPEN_UTF16)


def comma_save(doc, name):
    # Comma-separated, '"', UTF-8, cells as shown.
    doc.storeToURL(url(os.path.join(FORMS, name)),
                   (prop("FilterName", TEXT), prop("FilterOptions", "44,34,76,1,,1033,false,true,true"),
                    prop("Overwrite", True)))
    print("wrote", name)


def comma_edited(desktop, source, name):
    doc = open_file(desktop, source)
    comma_save(doc, name)
    doc.close(True)


def insert_column(doc, before):
    sheet(doc).Columns.insertByIndex(before, 1)


def other_files(desktop):
    # A table and a log saved as a workbook and as comma text, a measurement
    # file with an empty column inserted at A, a bin corner with one number
    # cleared.
    edited(desktop, TABLE, "table_saved.xlsx")
    comma_edited(desktop, TABLE, "table_comma.csv")
    edited(desktop, LOG, "log_saved.xlsx")
    comma_edited(desktop, LOG, "log_comma.csv")
    edited(desktop, MEASUREMENT, "measurement_column_a.txt", lambda d: insert_column(d, 0))
    edited(desktop, BINS, "bins_corner_cleared.txt", clear(1, 3))


def main():
    which = sys.argv[1] if len(sys.argv) > 1 else "en"
    os.makedirs(FORMS, exist_ok=True)
    pipe = "lumforms_" + which
    profile = "/tmp/lumora-forms-profile-" + which
    office, desktop = connect(pipe, profile)
    try:
        if which == "de":
            both_systems(desktop, "de")
        elif which == "other":
            other_files(desktop)
        else:
            english(desktop)
    finally:
        try:
            desktop.terminate()
        except Exception:
            pass
        office.wait(timeout=60)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Saves the program's own files through LibreOffice Calc as a user edits
them: opened as tab text, edited (an empty row inserted, a number format
"0.00E+00", a row deleted, rows sorted) and saved again as tab text or as
.xlsx. Run by hand with Debian's python3-uno (LibreOffice Calc installed);
the outputs are committed and the tests do not run this script. A decimal
comma needs a second run under a German locale:
    LC_ALL=de_DE.UTF-8 /usr/bin/python3 make_calc_saved.py de
"""

import os
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.table import CellRangeAddress

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..")
LOG = os.path.join(TESTS, "files", "golden", "log_kind0_rx410n.txt")
LOG_SPECTRUM = os.path.join(TESTS, "files", "golden", "log_kind1_ht300n.txt")
TRANSMITTANCE = os.path.join(TESTS, "files", "golden", "transmittance_380.xls")
BINS = os.path.join(HERE, "bin_table.txt")

TEXT = "Text - txt - csv (StarCalc)"
# TAB, '"', UTF-8, from line 1, no column types, numbers read in English.
OPEN_UTF8 = "9,34,76,1,,1033"
OPEN_UTF16 = "9,34,65535,1,,1033"
# TAB, '"', UTF-8; cells saved as shown.
SAVE_TEXT = "9,34,76,1,,1033,false,true,true"


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def connect(pipe, profile):
    office = subprocess.Popen([
        "soffice", "--headless", "--invisible", "--norestore", "--nologo",
        "-env:UserInstallation=file://" + profile,
        "--accept=pipe,name=%s;urp;" % pipe])
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(120):
        try:
            ctx = resolver.resolve(
                "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            desktop = ctx.ServiceManager.createInstanceWithContext(
                "com.sun.star.frame.Desktop", ctx)
            return office, desktop
        except Exception:
            time.sleep(0.5)
    raise RuntimeError("no office")


def url(path):
    return uno.systemPathToFileUrl(os.path.abspath(path))


def open_text(desktop, path, options=OPEN_UTF8):
    return desktop.loadComponentFromURL(
        url(path), "_blank", 0,
        (prop("FilterName", TEXT), prop("FilterOptions", options), prop("Hidden", True)))


def save(doc, name):
    path = os.path.join(HERE, name)
    if name.endswith(".xlsx"):
        args = (prop("FilterName", "Calc MS Excel 2007 XML"), prop("Overwrite", True))
    else:
        args = (prop("FilterName", TEXT), prop("FilterOptions", SAVE_TEXT),
                prop("Overwrite", True))
    doc.storeToURL(url(path), args)
    print("wrote", name)


def sheet(doc):
    return doc.Sheets.getByIndex(0)


def used_range(doc):
    cursor = sheet(doc).createCursor()
    cursor.gotoEndOfUsedArea(False)
    return cursor.RangeAddress.EndColumn, cursor.RangeAddress.EndRow


def exponent_format(doc, first_column, first_row, last_row=None):
    end_col, end_row = used_range(doc)
    if last_row is not None:
        end_row = last_row
    formats = doc.NumberFormats
    locale = uno.createUnoStruct("com.sun.star.lang.Locale")
    key = formats.queryKey("0.00E+00", locale, False)
    if key == -1:
        key = formats.addNew("0.00E+00", locale)
    sheet(doc).getCellRangeByPosition(
        first_column, first_row, end_col, end_row).NumberFormat = key


def insert_row(doc, before):
    sheet(doc).Rows.insertByIndex(before, 1)


def delete_row(doc, row):
    sheet(doc).Rows.removeByIndex(row, 1)


def sort_rows(doc):
    end_col, end_row = used_range(doc)
    cells = sheet(doc).getCellRangeByPosition(0, 0, end_col, end_row)
    field = uno.createUnoStruct("com.sun.star.table.TableSortField")
    field.Field = 0
    field.IsAscending = True
    cells.sort((prop("SortFields", uno.Any("[]com.sun.star.table.TableSortField",
                                             (field,))),
                prop("ContainsHeader", False)))


def edited(desktop, source, name, edit=None, options=OPEN_UTF8):
    doc = open_text(desktop, source, options)
    if edit:
        edit(doc)
    save(doc, name)
    doc.close(True)


def english(desktop):
    # The log without spectrum: as it is, numbers in exponent form, an empty
    # row between its two rows.
    edited(desktop, LOG, "log_calc.txt")
    edited(desktop, LOG, "log_exponent.txt", lambda d: exponent_format(d, 5, 1))
    edited(desktop, LOG, "log_blank_row.txt", lambda d: insert_row(d, 2))
    # The log with its spectrum: as it is, and with an empty row before its row.
    edited(desktop, LOG_SPECTRUM, "log_spectrum_calc.txt")
    edited(desktop, LOG_SPECTRUM, "log_spectrum_blank_row.txt", lambda d: insert_row(d, 1))
    # The transmittance file (UTF-16 text).
    edited(desktop, TRANSMITTANCE, "transmittance_calc.txt", options=OPEN_UTF16)
    edited(desktop, TRANSMITTANCE, "transmittance_calc.xlsx", options=OPEN_UTF16)
    edited(desktop, TRANSMITTANCE, "transmittance_exponent.txt",
           lambda d: exponent_format(d, 1, 1), OPEN_UTF16)
    edited(desktop, TRANSMITTANCE, "transmittance_blank_row.txt",
           lambda d: insert_row(d, 2), OPEN_UTF16)
    # The bin file: as it is, its corners in exponent form, an empty row after the first bin, a corner row
    # of the second bin deleted, every row sorted by its first cell.
    edited(desktop, BINS, "bins_calc.txt")
    edited(desktop, BINS, "bins_exponent.txt", lambda d: exponent_format(d, 0, 2, 15))
    edited(desktop, BINS, "bins_blank_row.txt", lambda d: insert_row(d, 6))
    edited(desktop, BINS, "bins_blank_row.xlsx", lambda d: insert_row(d, 6))
    edited(desktop, BINS, "bins_corner_deleted.xlsx", lambda d: delete_row(d, 8))
    edited(desktop, BINS, "bins_sorted.xlsx", sort_rows)


def german(desktop):
    edited(desktop, LOG, "log_comma.txt")
    edited(desktop, TRANSMITTANCE, "transmittance_comma.txt", options=OPEN_UTF16)
    edited(desktop, BINS, "bins_comma.txt")


def main():
    which = sys.argv[1] if len(sys.argv) > 1 else "en"
    pipe = "lumcalc_" + which
    profile = "/tmp/lumora-calc-profile-" + which
    office, desktop = connect(pipe, profile)
    try:
        german(desktop) if which == "de" else english(desktop)
    finally:
        try:
            desktop.terminate()
        except Exception:
            pass
        office.wait(timeout=60)


if __name__ == "__main__":
    main()

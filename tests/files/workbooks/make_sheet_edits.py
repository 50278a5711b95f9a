#!/usr/bin/python3
"""Makes the sheet-edit fixtures of the reader tests: files the program saved
(noted_rx410n.txt, a measurement of a simulated RX410N; the table
../golden/table_rx410n_first.txt), opened in LibreOffice Calc as tab text,
edited as a user edits them and saved again, each as its name says. Needs
Debian's LibreOffice (libreoffice-calc-nogui) and python3-uno; run by hand
with /usr/bin/python3. The outputs are committed and the tests do not run
this script.

Calc on Linux ends its text lines with LF; the CR fixture is its LF text
with each LF turned into CR (the line end of old Macintosh texts)."""

import os
import shutil
import subprocess
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.table import TableSortField

HERE = os.path.dirname(os.path.abspath(__file__))
TABS = "9,,76,1"  # TAB cells, no text quote, UTF-8, from line 1
COMMAS = "44,34,76,1"  # comma cells, text cells quoted, UTF-8
PLAIN_COMMAS = "44,,76,1"  # comma cells, no quotes
FILTERS = {
    "txt": ("Text - txt - csv (StarCalc)", TABS),
    "csv": ("Text - txt - csv (StarCalc)", COMMAS),
    "plain.csv": ("Text - txt - csv (StarCalc)", PLAIN_COMMAS),
    "xlsx": ("Calc MS Excel 2007 XML", None),
    "xls": ("MS Excel 97", None),
    "ods": ("calc8", None),
}


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


class Calc:
    def __init__(self):
        self.work = tempfile.mkdtemp()
        self.office = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--norestore",
             "-env:UserInstallation=file://" + self.work + "/profile",
             "--accept=pipe,name=sheetedits;urp;"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        for _ in range(120):
            try:
                ctx = resolver.resolve(
                    "uno:pipe,name=sheetedits;urp;StarOffice.ComponentContext")
                break
            except Exception:
                time.sleep(0.5)
        self.desktop = ctx.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", ctx)

    def open(self, path):
        url = uno.systemPathToFileUrl(path)
        return self.desktop.loadComponentFromURL(
            url, "_blank", 0,
            (prop("FilterName", FILTERS["txt"][0]), prop("FilterOptions", TABS),
             prop("Hidden", True)))

    def save(self, doc, name):
        kind = "plain.csv" if name.endswith(".plain.csv") else name.rsplit(".", 1)[1]
        flt, options = FILTERS[kind]
        args = [prop("FilterName", flt)]
        if options:
            args.append(prop("FilterOptions", options))
        out = os.path.join(HERE, name)
        doc.storeToURL(uno.systemPathToFileUrl(out), tuple(args))
        return out

    def close(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        self.office.wait(timeout=60)
        shutil.rmtree(self.work, ignore_errors=True)


def row_of(sheet, text):
    for r in range(0, 2000):
        if sheet.getCellByPosition(0, r).String == text:
            return r
    raise LookupError(text)


def last_row(sheet):
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    return cursor.RangeAddress.EndRow


def last_column(sheet):
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    return cursor.RangeAddress.EndColumn


def format_exponent(doc, cells):
    """Formats the cells "0.00E+00", as a user picks it in the cell format."""
    locale = uno.createUnoStruct("com.sun.star.lang.Locale")
    formats = doc.NumberFormats
    key = formats.queryKey("0.00E+00", locale, False)
    if key == -1:
        key = formats.addNew("0.00E+00", locale)
    cells.NumberFormat = key


def measurement_edits(calc):
    base = os.path.join(HERE, "noted_rx410n.txt")

    # A blank row inserted before the 581 nm row.
    doc = calc.open(base)
    sheet = doc.Sheets.getByIndex(0)
    sheet.Rows.insertByIndex(row_of(sheet, "581nm(mW/m^2)"), 1)
    calc.save(doc, "sheet_blank_row.txt")
    calc.save(doc, "sheet_blank_row.xlsx")
    doc.close(True)

    # The value column formatted "0.00E+00".
    doc = calc.open(base)
    sheet = doc.Sheets.getByIndex(0)
    format_exponent(doc, sheet.getCellRangeByPosition(1, 0, 1, last_row(sheet)))
    calc.save(doc, "sheet_exponent.txt")
    calc.save(doc, "sheet_exponent.xlsx")
    doc.close(True)

    # The model retyped as a luminance meter's, then two blanks after the
    # last cell of every line (a fixed-width edit).
    doc = calc.open(base)
    sheet = doc.Sheets.getByIndex(0)
    sheet.getCellByPosition(1, 0).String = "KX-2773"
    calc.save(doc, "sheet_kx2773.txt")
    for r in range(0, last_row(sheet) + 1):
        cell = sheet.getCellByPosition(1, r)
        cell.String = cell.String + "  "
    calc.save(doc, "sheet_trailing_blanks.txt")
    calc.save(doc, "sheet_trailing_blanks.xlsx")
    doc.close(True)

    # Saved as it is: Calc's LF tab text, a comma CSV without quotes, an
    # .xls, an .ods; then with an ID typed that holds a comma, as a comma
    # CSV whose text cells are quoted.
    doc = calc.open(base)
    lf = calc.save(doc, "sheet_lf.txt")
    calc.save(doc, "sheet_comma.plain.csv")
    calc.save(doc, "sheet_saved.xls")
    calc.save(doc, "sheet_saved.ods")
    doc.Sheets.getByIndex(0).getCellByPosition(1, 2).String = "lamp 7, kitchen"
    calc.save(doc, "sheet_comma.csv")
    doc.close(True)
    with open(lf, "rb") as f:
        text = f.read()
    with open(os.path.join(HERE, "sheet_cr.txt"), "wb") as f:
        f.write(text.replace(b"\n", b"\r"))

    # The spectrum rows sorted by their value, largest first.
    doc = calc.open(base)
    sheet = doc.Sheets.getByIndex(0)
    first = row_of(sheet, "360nm(mW/m^2)")
    rows = sheet.getCellRangeByPosition(0, first, 1, last_row(sheet))
    field = TableSortField()
    field.Field = 1
    field.IsAscending = False
    desc = rows.createSortDescriptor()
    for p in desc:
        if p.Name == "SortFields":
            p.Value = uno.Any("[]com.sun.star.table.TableSortField", (field,))
    rows.sort(desc)
    calc.save(doc, "sheet_sorted.txt")
    doc.close(True)

    # A note typed beside the 500 nm row.
    doc = calc.open(base)
    sheet = doc.Sheets.getByIndex(0)
    sheet.getCellByPosition(2, row_of(sheet, "500nm(mW/m^2)")).String = "check"
    calc.save(doc, "sheet_row_note.txt")
    doc.close(True)

    # Only the spectrum kept (the key lines deleted): a bare spectrum, and
    # the same with a blank row before 581 nm.
    doc = calc.open(base)
    sheet = doc.Sheets.getByIndex(0)
    sheet.Rows.removeByIndex(0, row_of(sheet, "360nm(mW/m^2)"))
    calc.save(doc, "sheet_bare.txt")
    sheet.Rows.insertByIndex(row_of(sheet, "581nm(mW/m^2)"), 1)
    calc.save(doc, "sheet_bare_blank_row.txt")
    doc.close(True)


def table_edits(calc):
    base = os.path.join(HERE, "..", "golden", "table_rx410n_first.txt")

    # A blank row inserted between the two measurements.
    doc = calc.open(base)
    sheet = doc.Sheets.getByIndex(0)
    sheet.Rows.insertByIndex(2, 1)
    calc.save(doc, "sheet_table_blank_row.txt")
    doc.close(True)

    # Two blanks after every cell of the rows (a fixed-width edit).
    doc = calc.open(base)
    sheet = doc.Sheets.getByIndex(0)
    for r in range(1, last_row(sheet) + 1):
        for c in range(0, last_column(sheet) + 1):
            cell = sheet.getCellByPosition(c, r)
            if cell.String != "":
                cell.String = cell.String + "  "
    calc.save(doc, "sheet_table_trailing_blanks.txt")
    doc.close(True)

    # The number cells of the rows formatted "0.00E+00".
    doc = calc.open(base)
    sheet = doc.Sheets.getByIndex(0)
    format_exponent(doc, sheet.getCellRangeByPosition(5, 1, last_column(sheet), last_row(sheet)))
    calc.save(doc, "sheet_table_exponent.txt")
    doc.close(True)


def main():
    calc = Calc()
    try:
        measurement_edits(calc)
        table_edits(calc)
    finally:
        calc.close()


if __name__ == "__main__":
    main()

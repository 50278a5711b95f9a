#!/usr/bin/python3
"""Writes the workbook fixtures of the file-format tests and their expected
text: each sheet as .xls (python3-xlwt), .xlsx (python3-openpyxl) and, where
asked, as UTF-16 text with byte-order mark. Run by hand; the outputs are
committed and the tests do not run this script.

The expected text follows the import rule: the sheet from A1 to its last used
row and column, each cell's text followed by a TAB when it is not empty and
not in the last column, each row ended by CR LF."""

import datetime
import os

import openpyxl
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))


def text_of(v):
    if isinstance(v, datetime.datetime):
        return v.strftime("%Y-%m-%d %H:%M:%S")
    if isinstance(v, datetime.date):
        return v.strftime("%Y-%m-%d")
    if isinstance(v, datetime.time):
        return v.strftime("%H:%M:%S")
    if isinstance(v, bool):
        return "TRUE" if v else "FALSE"
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        return str(int(v)) if v == int(v) else repr(v)
    return v


def expected(cells):
    last_row = max(r for r, _ in cells)
    last_col = max(c for _, c in cells)
    out = ""
    for r in range(1, last_row + 1):
        for c in range(1, last_col + 1):
            t = text_of(cells.get((r, c), ""))
            out += t
            if t and c != last_col:
                out += "\t"
        out += "\r\n"
    return out


def write_xls(name, cells):
    book = xlwt.Workbook()
    sheet = book.add_sheet("Sheet1")
    for (r, c), v in cells.items():
        if isinstance(v, datetime.datetime):
            sheet.write(r - 1, c - 1, v, xlwt.easyxf(num_format_str="YYYY-MM-DD HH:MM:SS"))
        elif isinstance(v, datetime.date):
            sheet.write(r - 1, c - 1, v, xlwt.easyxf(num_format_str="YYYY-MM-DD"))
        elif isinstance(v, datetime.time):
            sheet.write(r - 1, c - 1, v, xlwt.easyxf(num_format_str="HH:MM:SS"))
        else:
            sheet.write(r - 1, c - 1, v)
    book.save(os.path.join(HERE, name + ".xls"))


def write_xlsx(name, cells):
    book = openpyxl.Workbook()
    sheet = book.active
    for (r, c), v in cells.items():
        sheet.cell(row=r, column=c, value=v)
    book.save(os.path.join(HERE, name + ".xlsx"))


def write_utf16(name, cells):
    last_row = max(r for r, _ in cells)
    last_col = max(c for _, c in cells)
    lines = []
    for r in range(1, last_row + 1):
        lines.append("\t".join(text_of(cells.get((r, c), "")) for c in range(1, last_col + 1)))
    with open(os.path.join(HERE, name + ".utf16.txt"), "wb") as f:
        f.write(b"\xff\xfe" + ("\r\n".join(lines) + "\r\n").encode("utf-16-le"))


def write_all(name, cells, xls=True, utf16=True):
    if xls:
        write_xls(name, cells)
    write_xlsx(name, cells)
    if utf16:
        write_utf16(name, cells)
    with open(os.path.join(HERE, name + ".expected"), "wb") as f:
        f.write(expected(cells).encode("utf-8"))


def rows(lines):
    cells = {}
    for r, line in enumerate(lines, start=1):
        for c, v in enumerate(line, start=1):
            if v != "":
                cells[(r, c)] = v
    return cells


write_all("header", {(1, 1): "Model Name", (1, 2): "RX610T", (2, 1): "Serial Number", (3, 2): 0.5})
write_all("other", {(1, 1): "Title", (1, 2): "RX610T", (2, 1): "Serial Number", (3, 2): 0.5})
write_all("shape", {(1, 2): "b1", (1, 3): "c1", (2, 1): "a2", (3, 1): "a3", (3, 2): 2})
write_all("offset", {(3, 3): "c3", (3, 4): 1.25, (4, 4): -7})
write_all("dates", {(1, 1): datetime.date(2024, 3, 5), (1, 2): datetime.datetime(2024, 3, 5, 14, 7, 9),
                    (1, 3): datetime.time(14, 7, 9), (2, 1): datetime.date(1900, 1, 1),
                    (2, 2): 45356.5})
write_all("onecol", {(1, 1): "a", (2, 1): "b", (3, 1): 3})

measurement = [
    ["Model Name", "RX610T"],
    ["Serial Number", "A1234567"],
    ["ID", "Lamp 7"],
    ["Time", "2024/03/05_14:07:09"],
    ["I-Time(us)", 20000],
    ["LambdaPValue(mW/m^2)", 12.5],
]
for i, v in enumerate([0.25, 0.5, 1, 0.75, 0.5, 0.25, 0.125]):
    measurement.append(["%dnm(mW/m^2)" % (380 + i), v])
write_all("measurement", rows(measurement))

spectrum = [["Wavelength", "mW/m^2"]]
for i, v in enumerate([2.5, 5, 10, 7.5, 5, 2.5, 1.25]):
    spectrum.append([380 + i, v])
write_all("spectrum", rows(spectrum))

# 402 columns do not fit an .xls sheet (256 columns).
transmittance = [["Wavelength(nm)"] + ["%dnm(mW/m^2)" % (380 + i) for i in range(401)]]
transmittance.append(["A"] + [round(1 + i * 0.25, 2) for i in range(401)])
transmittance.append(["B"] + [round(0.5 + i * 0.125, 3) for i in range(401)])
transmittance.append(["Ratio"] + [50 for i in range(401)])
transmittance.append(["result: PASS"])
write_all("transmittance", rows(transmittance), xls=False)

# A small file whose text is many times its size.
book = openpyxl.Workbook()
sheet = book.active
for r in range(1, 2001):
    for c in range(1, 21):
        sheet.cell(row=r, column=c, value="repeated shared text " * 5)
book.save(os.path.join(HERE, "repeated.xlsx"))


# too_large.xlsx: one shared string of 32767 characters named by 600,000
# cells (the import keeps 127 characters a cell): its decoded text passes the
# import's 64 MB limit while the file stays small.
def write_too_large(path):
    import zipfile
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    shared = "<sst " + ns + "><si><t>" + "x" * 32767 + "</t></si></sst>"
    row = "<row>" + '<c t="s"><v>0</v></c>' * 100 + "</row>"
    sheet = "<worksheet " + ns + "><sheetData>" + row * 6000 + "</sheetData></worksheet>"
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("xl/sharedStrings.xml", shared)
        z.writestr("xl/worksheets/sheet1.xml", sheet)


write_too_large(os.path.join(HERE, "too_large.xlsx"))

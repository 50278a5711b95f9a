#!/usr/bin/python3
"""Writes the bin-table workbooks of the binning page's tests: the ANSI
quadrangle fixture of tests/bins/data and the Demo table (with an ellipse),
each as .xls (python3-xlwt) and .xlsx (python3-openpyxl), one cell per TAB
cell of the text file, numbers as numbers. Run by hand; the outputs are
committed and the tests do not run this script."""

import os

import openpyxl
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "bins", "data")


def cells_of(text_path):
    cells = {}
    with open(text_path, "rb") as f:
        lines = f.read().decode("ascii").split("\r\n")
    for r, line in enumerate(lines, start=1):
        for c, cell in enumerate(line.split("\t"), start=1):
            if cell == "":
                continue
            try:
                value = float(cell)
            except ValueError:
                value = cell
            cells[(r, c)] = value
    return cells


def write_xls(path, cells):
    book = xlwt.Workbook()
    sheet = book.add_sheet("Sheet1")
    for (r, c), v in cells.items():
        sheet.write(r - 1, c - 1, v)
    book.save(path)


def write_xlsx(path, cells):
    book = openpyxl.Workbook()
    sheet = book.active
    for (r, c), v in cells.items():
        sheet.cell(row=r, column=c, value=v)
    book.save(path)


for name, source in (("ansi_table", "ansi_quadrangles.txt"), ("demo_table", "demo_table.txt")):
    cells = cells_of(os.path.join(DATA, source))
    write_xls(os.path.join(HERE, name + ".xls"), cells)
    write_xlsx(os.path.join(HERE, name + ".xlsx"), cells)

#!/usr/bin/python3
"""Makes the column fixtures of the reader tests from files the program
saved (../golden/, ../../bins/data/demo_table.txt), each edited as a user
edits it in a spreadsheet program and saved again as that program saves its
text: cells between TABs (or semicolons, its comma text on a system whose
decimal mark is the comma), lines ended by LF, no TAB after a row's last
cell. Run by hand with python3 in this folder; the outputs are committed
and the tests do not run this script."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, "..", "golden")


def rows_of(path, encoding="utf-8"):
    with open(path, "rb") as f:
        data = f.read()
    text = data.decode(encoding)
    if text.startswith("\ufeff"):
        text = text[1:]
    lines = text.replace("\r\n", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    # A cell after a row's last TAB is no cell of it.
    return [line[:-1].split("\t") if line.endswith("\t") else line.split("\t") for line in lines]


def save(name, rows, sep="\t", head=""):
    with open(os.path.join(HERE, name), "w", encoding="utf-8", newline="") as f:
        f.write(head)
        for row in rows:
            f.write(sep.join(row) + "\n")


def column(rows, title):
    return rows[0].index(title)


def insert_empty_column(rows, after):
    at = column(rows, after) + 1
    return [row[:at] + [""] + row[at:] for row in rows]


def spectrum_columns(rows):
    return [i for i, t in enumerate(rows[0]) if t.split("nm")[0].isdigit() and "nm" in t]


def keep_columns(rows, keep):
    return [[c for i, c in enumerate(row) if i in keep] for row in rows]


log = rows_of(os.path.join(GOLDEN, "log_kind1_ht300n.txt"))
table = rows_of(os.path.join(GOLDEN, "table_rx410n_first.txt"))
measurement = rows_of(os.path.join(GOLDEN, "measurement_ht300n.txt"))
transm = rows_of(os.path.join(GOLDEN, "transmittance_380.xls"), "utf-16-le")[:4]
bins = rows_of(os.path.join(HERE, "..", "..", "bins", "data", "demo_table.txt"))

# An empty column inserted between two quantity columns.
save("log_empty_column.txt", insert_empty_column(log, "I-Time(us)"))
save("table_empty_column.txt", insert_empty_column(table, "CCT(K)"))

# The transmittance file's columns 380 nm and 381 nm swapped, and all its
# wavelength columns reversed.
swapped = [row[:1] + [row[2], row[1]] + row[3:] for row in transm]
save("transm_swapped.txt", swapped)
save("transm_reversed.txt", [row[:1] + row[1:][::-1] for row in transm])

# The measurement file's keys translated by hand (the quantity keys kept).
german = {"Model Name": "Modellname", "Serial Number": "Seriennummer", "ID": "Kennung",
          "Time": "Zeit", "I-Time(us)": "Integrationszeit(us)",
          "LambdaPValue(mW/m^2)": "LambdaP-Wert(mW/m^2)"}
save("measurement_translated.txt", [[german.get(r[0], r[0])] + r[1:] for r in measurement])

# The spectrum's rows above 700 nm deleted.
def above_700(row):
    key = row[0]
    return key.endswith("nm(mW/m^2)") and int(key.split("nm")[0]) > 700


save("measurement_cut_700.txt", [r for r in measurement if not above_700(r)])

# Saved as comma text on a German system: semicolons, decimal commas.
def german_cell(cell):
    try:
        float(cell)
        return cell.replace(".", ",")
    except ValueError:
        return cell


save("measurement_semicolons.csv", [[german_cell(c) for c in r] for r in measurement], ";")

# Every cell quoted; a byte-order mark before a blank first line.
save("log_quoted.txt", [['"%s"' % c for c in r] for r in log])
save("log_bom_blank.txt", log, head="\ufeff\n")

# A log and a table with their spectra at 5 nm and cut at 700 nm; with only
# their title lines.
spectrum = spectrum_columns(log)
named = set(range(spectrum[0]))
every5 = {i for i in spectrum if int(log[0][i].split("nm")[0]) % 5 == 0}
upto700 = {i for i in spectrum if int(log[0][i].split("nm")[0]) <= 700}
save("log_5nm.txt", keep_columns(log, named | every5))
save("log_cut_700.txt", keep_columns(log, named | upto700))
save("log_header_only.txt", log[:1])
tspectrum = spectrum_columns(table)
tnamed = set(range(tspectrum[0]))
tevery5 = {i for i in tspectrum if int(table[0][i].split("nm")[0]) % 5 == 0}
save("table_5nm.txt", keep_columns(table, tnamed | tevery5))
save("table_header_only.txt", table[:1])

# A bin file with a note beside a corner line, and one saved with a
# byte-order mark and a blank row above its title.
noted = [list(r) for r in bins]
noted[3] = noted[3] + ["checked"]
save("bin_corner_note.txt", noted)
save("bin_bom_blank.txt", bins, head="\ufeff\n")

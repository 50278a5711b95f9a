#!/usr/bin/python3
"""Makes the files of number_cells_test.cpp from files LibreOffice Calc saved
(../../calc_saved/forms/, made by make_sheet_forms.py), with the cells a
user types into a sheet changed as Calc writes them again: a text cell as
typed ("2.5" stays "2.5" in a German sheet), a number with the system's
decimal separator, a date as the cell was typed. Outputs are committed;
the tests do not run this script. Run by hand:
    python3 make_sheet_cells.py
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
SAVED = os.path.join(HERE, "..", "..", "calc_saved")
FORMS = os.path.join(SAVED, "forms")


class Lines(list):
    """A file's lines and the line end Calc saved it with."""
    end = "\r\n"


def lines_of(name, folder=FORMS):
    with open(os.path.join(folder, name), "rb") as f:
        text = f.read().decode("utf-8")
    end = "\r\n" if "\r\n" in text else "\n"
    lines = Lines(text.split(end))
    lines.end = end
    return lines


def save(name, lines):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(getattr(lines, "end", "\r\n").join(lines).encode("utf-8"))


def set_cell(lines, row, column, text):
    """The cell of row (0: the header) under the header's title `column`."""
    titles = lines[0].split("\t")
    cells = lines[row].split("\t")
    cells[titles.index(column)] = text
    lines[row] = "\t".join(cells)


def set_key(lines, key, text):
    """The value cell of a measurement file's key line."""
    for i, line in enumerate(lines):
        if line.split("\t")[0] == key:
            lines[i] = key + "\t" + text
            return
    raise KeyError(key)


def main():
    # A German measurement file whose ID is a lamp or room number.
    m = lines_of("measurement_itime_groups_de.txt")
    set_key(m, "ID", "2.5")
    save("measurement_id_point_de.txt", m)
    # The same with one spectrum value typed with the point.
    m = lines_of("measurement_itime_groups_de.txt")
    set_key(m, "500nm(mW/m^2)", m[[l.split("\t")[0] for l in m].index("500nm(mW/m^2)")]
            .split("\t")[1].replace(",", "."))
    save("measurement_marks_disagree_de.txt", m)
    # A German log (digit groups) whose ID is "1.5"; the same read as a table.
    log = lines_of("log_groups_de.txt")
    set_cell(log, 1, "Id", "1.5")
    save("log_id_point_de.txt", log)
    save("table_id_point_de.txt", log)
    # The German log with one cell typed the English way.
    log = lines_of("log_groups_de.txt")
    set_cell(log, 2, "x", "0.4476")
    save("log_cell_other_mark_de.txt", log)
    # An English table with one cell typed the German way.
    t = lines_of("table_date_short.txt")
    set_cell(t, 2, "Lv(nits)", "1.234,5")
    save("table_cell_other_mark.txt", t)
    # Times: day first with AM/PM, a date that decides nothing, two orders,
    # a date serial, a bare time (each row's Time cell from the first on).
    pm5, pm13 = "5/03/2024 2:07:09 PM", "13/03/2024 2:07:09 PM"
    for source, name, times in (
            ("table_date_short.txt", "table_dates_day_first.txt", (pm5, pm13)),
            ("log_date_short.txt", "log_dates_day_first.txt", (pm5, pm13)),
            ("table_date_short.txt", "table_date_system_order.txt", (pm5, pm5)),
            ("table_date_short.txt", "table_dates_two_orders.txt",
             (pm13, "03/13/2024 2:07:09 PM")),
            ("table_date_short.txt", "table_date_serial.txt", ("45356.59",)),
            ("table_date_short.txt", "table_time_bare.txt", ("14:07",))):
        t = lines_of(source)
        for row, time in enumerate(times, 1):
            set_cell(t, row, "Time", time)
        save(name, t)
    # The program's own form out of range.
    m = lines_of("measurement_itime_groups_de.txt")
    set_key(m, "Time", "2024/13/45_99:99:99")
    save("measurement_time_out_of_range_de.txt", m)
    # A log whose time title lost its unit, of a model that counts in us.
    log = lines_of("log_date_short.txt")
    set_cell(log, 0, "I-Time(us)", "I-Time")
    set_cell(log, 1, "Model Name", "VK800N")
    set_cell(log, 1, "I-Time", "22191")
    set_cell(log, 1, "Time", "2024/03/05_14:07:09")
    save("log_itime_without_unit.txt", log)
    # A German bin table whose title, or a bin's name, is "2.5" (a text:
    # its ellipse's angle "112,125" is 112.125); the same with one corner
    # typed the English way.
    for name, row in (("bins_title_point_de.txt", 0), ("bins_name_point_de.txt", 1)):
        bins = lines_of("bins_comma.txt", SAVED)
        bins[row] = "2.5\t\t\t\t\t"
        bins[18] = bins[18].replace("\t53,1", "\t112,125")
        save(name, bins)
    bins = lines_of("bins_comma.txt", SAVED)
    bins[12] = "0.4299\t0,4165\t\t\t\t"
    save("bins_corner_other_mark_de.txt", bins)
    # A spectrum as a spreadsheet on an English system saves it as comma
    # text (380..780 nm, peak 12.5 at 560 nm), and as another program
    # writes it, its zeros "0.0".
    for name, zero in (("spectrum_comma.csv", "0"), ("spectrum_comma_zeros.csv", "0.0")):
        rows = []
        for nm in range(380, 781):
            v = max(0.0, 12.5 * (1 - abs(nm - 560) / 150.0))
            rows.append("%d,%s" % (nm, zero if v == 0 else ("%.3f" % v).rstrip("0").rstrip(".")))
        save(name, rows + [""])


main()

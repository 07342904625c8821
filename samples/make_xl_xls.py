#!/usr/bin/python3
"""Writes xl.xls, the sample workbook that "From Excel" reads.

Its first worksheet, saved as the active one, holds texts, whole numbers,
decimals, dates, logical values and blank cells in A1:D5; a second worksheet
holds a note. Run it from anywhere: the workbook lands beside this script.
Needs python3-xlwt.
"""

import datetime
import os

import xlwt


def main():
    book = xlwt.Workbook()
    date = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    plain = xlwt.easyxf("")

    stock = book.add_sheet("Stock")
    rows = [
        ["Item", "Count", "Price", "Delivered"],
        ["Apples", 12, 2.5, datetime.date(2003, 3, 14)],
        ["Pears", 7, 1.25, None],
        ["Plums", "skip", 0.5, datetime.date(2003, 4, 1)],
        ["Checked", True, None, False],
    ]
    for row, values in enumerate(rows):
        for column, value in enumerate(values):
            if value == "skip":
                continue  # no record at all: an empty cell
            style = date if isinstance(value, datetime.date) else plain
            # None writes a blank record: a cell with a format and no value.
            stock.write(row, column, value, style)

    notes = book.add_sheet("Notes")
    notes.write(0, 0, "Prices in euro")
    notes.write(1, 0, "Counted on")
    notes.write(1, 1, datetime.date(2003, 4, 2), date)

    book.active_sheet = 0
    book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "xl.xls"))


if __name__ == "__main__":
    main()

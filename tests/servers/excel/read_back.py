#!/usr/bin/python3
"""Prints what independent readers make of a workbook file, one line a cell.

read_back.py cells FILE     every non-empty cell as python3-xlrd reads it:
                            its kind, value and number format code.
read_back.py formulas FILE  every formula cell as LibreOffice reads it
                            (converted to a flat OpenDocument file).
"""

import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

import xlrd


def cells(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    for sheet in book.sheets():
        for row in range(sheet.nrows):
            for column in range(sheet.ncols):
                cell = sheet.cell(row, column)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                code = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
                print("%s!R%dC%d %s %r %r" % (sheet.name, row + 1, column + 1,
                                              xlrd.sheet.ctype_text[cell.ctype], cell.value, code))


TABLE = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"


def formulas(path):
    with tempfile.TemporaryDirectory() as folder:
        profile = "file://" + os.path.join(folder, "profile")
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless",
                        "--convert-to", "fods", "--outdir", folder, path],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        name = os.path.splitext(os.path.basename(path))[0] + ".fods"
        root = ElementTree.parse(os.path.join(folder, name)).getroot()
    for table in root.iter(TABLE + "table"):
        row = 0
        for row_element in table.iter(TABLE + "table-row"):
            row_repeat = int(row_element.get(TABLE + "number-rows-repeated", "1"))
            column = 0
            for cell in row_element:
                repeat = int(cell.get(TABLE + "number-columns-repeated", "1"))
                formula = cell.get(TABLE + "formula")
                if formula:
                    print("%s!R%dC%d %s" % (table.get(TABLE + "name"), row + 1, column + 1, formula))
                column += repeat
            row += row_repeat


if __name__ == "__main__":
    {"cells": cells, "formulas": formulas}[sys.argv[1]](sys.argv[2])

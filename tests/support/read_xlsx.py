"""Reads an .xlsx workbook with openpyxl and prints what a test checks, as JSON:
every cell of one sheet (value, type, bold, wrap), the column widths, the
names of all sheets and the name of the active one.

    read_xlsx.py WORKBOOK [SHEET]

Without SHEET the active sheet is read."""

import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book[sys.argv[2]] if len(sys.argv) > 2 else book.active
cells = {}
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None and not cell.font.b:
            continue
        cells[cell.coordinate] = {"value": cell.value, "type": cell.data_type, "bold": bool(cell.font.b),
                                  "wrap": bool(cell.alignment.wrap_text)}
widths = {letter: dim.width for letter, dim in sheet.column_dimensions.items() if dim.customWidth}
print(json.dumps({"cells": cells, "widths": widths, "rows": sheet.max_row,
                  "sheets": book.sheetnames, "active": book.active.title}))

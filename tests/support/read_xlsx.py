"""Reads an .xlsx workbook with openpyxl and prints what a test checks, as JSON:
every cell of the active sheet (value, type, bold) and the column widths."""

import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.active
cells = {}
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None and not cell.font.b:
            continue
        cells[cell.coordinate] = {"value": cell.value, "type": cell.data_type, "bold": bool(cell.font.b)}
widths = {letter: dim.width for letter, dim in sheet.column_dimensions.items() if dim.customWidth}
print(json.dumps({"cells": cells, "widths": widths, "rows": sheet.max_row}))

"""Reads an .xlsx workbook with openpyxl and prints what a test checks, as JSON:
every cell of one sheet (value, type, number format, bold, wrap), the column
widths, the names of all sheets and the name of the active one.

    read_xlsx.py WORKBOOK [SHEET]

Without SHEET the active sheet is read. A cell's type is the reader's: "s" for
text (shared or inline), "n" for a number, "d" for a number whose number
format shows it as a date; a date's value is given in ISO form
("2024-01-15 08:30:00")."""

import datetime
import json
import sys

import openpyxl


def value_of(cell):
    if isinstance(cell.value, (datetime.datetime, datetime.date, datetime.time)):
        return cell.value.isoformat(sep=" ") if isinstance(cell.value, datetime.datetime) else cell.value.isoformat()
    return cell.value


book = openpyxl.load_workbook(sys.argv[1])
sheet = book[sys.argv[2]] if len(sys.argv) > 2 else book.active
cells = {}
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None and not cell.font.b:
            continue
        cells[cell.coordinate] = {"value": value_of(cell), "type": cell.data_type, "format": cell.number_format,
                                  "bold": bool(cell.font.b), "wrap": bool(cell.alignment.wrap_text)}
widths = {letter: dim.width for letter, dim in sheet.column_dimensions.items() if dim.customWidth}
print(json.dumps({"cells": cells, "widths": widths, "rows": sheet.max_row,
                  "sheets": book.sheetnames, "active": book.active.title}))

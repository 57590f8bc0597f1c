#!/usr/bin/python3
"""Writes the import tests' workbooks with third-party writers (python3-xlwt, python3-openpyxl).

Run once from this folder: /usr/bin/python3 make_workbooks.py
The files are committed; the build does not run this script.
"""
import zipfile

import openpyxl
import xlwt

LONG_NAME = "عبدالرحمن بن عبدالعزيز بن عبدالله بن محمد آل سعود"  # 49 characters

# (row, grade, section, name columns D..G); rows counted from 1, columns B..G.
ROWS = [
    (1, None, None, ["كشف الطلاب"]),
    (7, "الصف", "الفصل", ["الاسم", "الاب", "الجد", "العائلة"]),
    (8, 4, 2, ["سالم", "محمد", "علي", "الحربي"]),
    (9, 4, 2, ["فهد"]),
    (10, 4.0, 2, ["ماجد", "خالد"]),
    (11, 1, 1, ["نورة"]),
    # row 12 left empty
    (13, 7, 1, ["بدر"]),
    (14, "x", 2, ["زياد"]),
    (15, 3, 5, [None, "يوسف", "عمر"]),
    (16, 2, 3, [LONG_NAME]),
    (17, "5", "1", ["هند"]),
    (499, 6, 6, ["آخر"]),
    (500, 6, 6, ["زائد"]),
    (600, 1, 1, ["بعيد"]),
]


def cells():
    for row, grade, section, names in ROWS:
        if grade is not None:
            yield row, 2, grade
        if section is not None:
            yield row, 3, section
        for k, name in enumerate(names):
            if name is not None:
                yield row, 4 + k, name


def write_xls():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("الطلاب")
    for row, column, value in cells():
        sheet.write(row - 1, column - 1, value)
    other = book.add_sheet("اخرى")
    other.write(7, 3, "ليس في الورقة الأولى")
    book.save("pupils.xls")


def write_xlsx():
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "الطلاب"
    for row, column, value in cells():
        sheet.cell(row=row, column=column, value=value)
    other = book.create_sheet("اخرى")
    other.cell(row=8, column=4, value="ليس في الورقة الأولى")
    book.save("pupils.xlsx")


# A workbook whose cells hold inline strings (rich runs, a phonetic run, cells without a
# reference) and a formula's text, which openpyxl does not write.
INLINE_SHEET = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="8"><c r="B8"><v>2</v></c><c r="C8" t="inlineStr"><is><t>1</t></is></c>
<c r="D8" t="inlineStr"><is><r><t>عب</t></r><r><t>ير</t></r><rPh><t>x</t></rPh></is></c>
<c r="E8" t="str"><f>"سعد"</f><v>سعد</v></c></row>
<row><c/><c><v>3.0</v></c><c><v>4</v></c><c t="inlineStr"><is><t>ليلى</t></is></c></row>
</sheetData></worksheet>"""

WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="s" sheetId="1" r:id="rId7"/></sheets></workbook>"""

RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/first.xml"/>
</Relationships>"""


def write_inline_xlsx():
    with zipfile.ZipFile("inline.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", RELS)
        z.writestr("xl/worksheets/first.xml", INLINE_SHEET)


if __name__ == "__main__":
    write_xls()
    write_xlsx()
    write_inline_xlsx()

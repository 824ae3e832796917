#!/usr/bin/python3
# Writes the workbook fixtures once with real writers: clienti.xlsx (openpyxl) and
# clienti.xls (xlwt). openpyxl writes neither rich-text runs nor cached formula values, so the
# package is then given both as a spreadsheet program saves them.
import datetime
import sys
import zipfile

import openpyxl
import xlwt

folder = sys.argv[1] if len(sys.argv) > 1 else "."

wb = openpyxl.Workbook()
wb.active.title = "Riepilogo"
ws = wb.create_sheet("Clienti")
ws.append(["Codice", "Nome", "Nato il", "Totale", "Doppio", "Attivo"])
ws.append([1, "Rossi", datetime.datetime(1980, 5, 17), 12.5, "=D2*2", True])
ws.append([2, "Bianchi & figli", datetime.datetime(2001, 1, 2, 8, 30), -3, "=D3*2", False])
ws["C2"].number_format = "mm-dd-yy"             # built-in date format 14
ws["C3"].number_format = "dd/mm/yyyy hh:mm"     # a custom date format
ws["A5"] = 4                                     # row 4 left out, B5-E5 empty
ws["F5"] = "solo"
path = folder + "/clienti.xlsx"
wb.save(path)

with zipfile.ZipFile(path) as source:
    parts = {name: source.read(name) for name in source.namelist()}
# Two texts move to a shared string table, one of them in rich-text runs with a phonetic hint.
parts["xl/sharedStrings.xml"] = (
    '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">'
    '<si><t>Nome</t></si>'
    '<si><r><rPr><b/></rPr><t>Ros</t></r><r><t xml:space="preserve">si</t></r>'
    '<rPh sb="0" eb="3"><t>ROSSI</t></rPh></si></sst>').encode()
parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace(
    b"</Types>",
    b'<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.'
    b'spreadsheetml.sharedStrings+xml"/></Types>')
parts["xl/_rels/workbook.xml.rels"] = parts["xl/_rels/workbook.xml.rels"].replace(
    b"</Relationships>",
    b'<Relationship Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" '
    b'Target="sharedStrings.xml" Id="rId9"/></Relationships>')
sheet = "xl/worksheets/sheet2.xml"
text = parts[sheet].decode()
text = text.replace('<c r="B1" t="inlineStr"><is><t>Nome</t></is></c>', '<c r="B1" t="s"><v>0</v></c>')
text = text.replace('<c r="B2" t="inlineStr"><is><t>Rossi</t></is></c>', '<c r="B2" t="s"><v>1</v></c>')
# Cached formula results, as a spreadsheet program leaves them.
text = text.replace("<f>D2*2</f><v></v>", "<f>D2*2</f><v>25</v>")
text = text.replace("<f>D3*2</f><v></v>", "<f>D3*2</f><v>-6</v>")
parts[sheet] = text.encode()
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as target:
    for name, data in parts.items():
        target.writestr(name, data)

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Foglio1")
date = xlwt.easyxf(num_format_str="DD/MM/YYYY")
for column, name in enumerate(["Codice", "Nome", "Data", "Importo"]):
    sheet.write(0, column, name)
sheet.write(1, 0, 1)
sheet.write(1, 1, "Verdi")
sheet.write(1, 2, datetime.date(1999, 12, 31), date)
sheet.write(1, 3, 10.25)
sheet.write(2, 0, 2)
sheet.write(2, 1, "Società")
sheet.write(2, 3, -1)
book.add_sheet("Altro").write(0, 0, "x")
book.save(folder + "/clienti.xls")

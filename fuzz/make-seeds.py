#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/: small valid inputs of every kind each harness reads.

Run again after changing it; the files are small and kept in git, so fuzz/run needs no Python.
"""
import io
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
STRICT = "http://purl.oclc.org/ooxml/spreadsheetml/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
STRICT_REL = "http://purl.oclc.org/ooxml/officeDocument/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'


def sheet(rows, ns=MAIN, prefix=""):
    p = prefix + ":" if prefix else ""
    xmlns = f'xmlns:{prefix}="{ns}"' if prefix else f'xmlns="{ns}"'
    body = rows.replace("<row", f"<{p}row").replace("</row", f"</{p}row")
    body = body.replace("<c ", f"<{p}c ").replace("<c>", f"<{p}c>").replace("</c>", f"</{p}c>")
    body = body.replace("<v>", f"<{p}v>").replace("</v>", f"</{p}v>").replace("<f>", f"<{p}f>").replace("</f>", f"</{p}f>")
    body = body.replace("<is>", f"<{p}is>").replace("</is>", f"</{p}is>").replace("<t>", f"<{p}t>").replace("</t>", f"</{p}t>")
    return (f'{DECL}<{p}worksheet {xmlns} xmlns:r="{REL}"><{p}dimension ref="A1:D4"/>'
            f'<{p}sheetData>{body}</{p}sheetData></{p}worksheet>')


SHEETS = {
    "numbers": '<row r="1"><c r="A1" t="s"><v>0</v></c></row>'
               '<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2"><v>53</v></c><c r="C2"><v>48.5</v></c>'
               '<c r="D2"><v>4.1E1</v></c></row>',
    "inline": '<row r="1"><c r="A1" t="inlineStr"><is><t>ID</t></is></c></row>'
              '<row r="2"><c r="A2" t="inlineStr"><is><r><t>P-</t></r><r><t>7</t></r></is></c>'
              '<c r="B2"><v>60</v></c><c r="C2"><v>58</v></c></row>',
    "formulas": '<row r="2"><c r="A2" t="str"><f>"P"&amp;1</f><v>P1</v></c><c r="B2"><f>C2*10.929-23.5</f>'
                '<v>53.0</v></c><c r="C2"><f>1+1</f></c><c r="D2" t="b"><v>1</v></c><c r="E2" t="e"><v>#DIV/0!</v></c></row>',
    "no-refs": '<row><c t="inlineStr"><is><t>ID</t></is></c><c><v>1</v></c></row><row><c><v>17</v></c>'
               '<c><v>50</v></c></row><row r="5"><c r="C5"><v>2</v></c><c><v>3</v></c></row>',
    "escapes": '<row r="2"><c r="A2" t="inlineStr"><is><t xml:space="preserve"> a&amp;b &lt;&#x41;&#66;_x005F_x0041_ </t></is></c>'
               '<c r="B2"><v> +5.0e1 </v></c><c r="C2"><v>NAN</v></c></row>',
    "unordered": '<row r="3"><c r="B3"><v>3</v></c><c r="A3"><v>1</v></c></row><row r="2"><c r="A2"><v>9</v></c></row>'
                 '<row r="2"><c r="A2"><v>8</v></c></row>',
    "limits": '<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>',
    "crlf-comment": '<row r="2">\r\n<!-- note --><c r="A2" t="inlineStr"><is><t>a\r\nb</t></is></c>'
                    '<c r="B2"><v><![CDATA[42]]></v></c><?pi x?></row>',
}


def sst(items, ns=MAIN):
    return f'{DECL}<sst xmlns="{ns}" count="{len(items)}" uniqueCount="{len(items)}">' + "".join(
        f"<si>{i}</si>" for i in items) + "</sst>"


SST_ITEMS = ["<t>ID</t>", "<t>P-001</t>", '<r><rPr><b/></rPr><t xml:space="preserve">Rich </t></r><r><t>text</t></r>'
             '<rPh sb="0" eb="1"><t>phonetic</t></rPh>', "<t>_x000D_&#233;&lt;</t>", "<t/>"]


def package(sheet_xml, shared=None, ns=MAIN, rel=REL, extra_sheet=None, active=None):
    parts = {}
    parts["_rels/.rels"] = (f'{DECL}<Relationships xmlns="{PKG}"><Relationship Id="rId1" '
                            f'Type="{rel}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    view = f'<bookViews><workbookView activeTab="{active}"/></bookViews>' if active is not None else ""
    sheets = '<sheet name="Data" sheetId="1" r:id="rId1"/>'
    rels = f'<Relationship Id="rId1" Type="{rel}/worksheet" Target="worksheets/sheet1.xml"/>'
    if extra_sheet is not None:
        sheets += '<sheet name="Other" sheetId="2" r:id="rId3"/>'
        rels += f'<Relationship Id="rId3" Type="{rel}/worksheet" Target="/xl/worksheets/sheet2.xml"/>'
    if shared is not None:
        rels += f'<Relationship Id="rId2" Type="{rel}/sharedStrings" Target="sharedStrings.xml"/>'
    parts["xl/workbook.xml"] = f'{DECL}<workbook xmlns="{ns}" xmlns:r="{rel}">{view}<sheets>{sheets}</sheets></workbook>'
    parts["xl/_rels/workbook.xml.rels"] = f'{DECL}<Relationships xmlns="{PKG}">{rels}</Relationships>'
    parts["xl/worksheets/sheet1.xml"] = sheet_xml
    parts["xl/sharedStrings.xml"] = shared if shared is not None else ""
    parts["xl/worksheets/sheet2.xml"] = extra_sheet if extra_sheet is not None else ""
    parts["[Content_Types].xml"] = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org'
                                    '/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/>'
                                    '</Types>')
    return parts


PACKAGES = {
    "shared": package(sheet(SHEETS["numbers"]), sst(SST_ITEMS)),
    "inline": package(sheet(SHEETS["inline"])),
    "prefixed": package(sheet(SHEETS["formulas"], prefix="x"), sst(SST_ITEMS)),
    "strict": package(sheet(SHEETS["no-refs"], ns=STRICT), None, ns=STRICT, rel=STRICT_REL),
    "active-second": package(sheet(SHEETS["escapes"]), sst(SST_ITEMS), extra_sheet=sheet(SHEETS["numbers"]), active=1),
}


def write(harness, name, data):
    folder = os.path.join(CORPUS, harness)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


LAB_EXPORTS = {
    "czech.csv": "Export;18.12.2026\nRodné číslo;Datum odběru;Výsledek;Jednotka\nA;3.2.2026;53,5;mmol/mol\n"
                 "A;1.1.2026;60;mmol/mol\nB;5.5.2026;<20;mmol/mol\nB;5.5.2026;48,2;mmol/mol\nB;5.5.2026;47,8;mmol/mol\n"
                 "A;31.4.2026;55;mmol/mol\n;;;\nB;2.3.2026;nelze;mmol/mol\n",
    "american.csv": "Patient ID,Collection Date,HbA1c (%)\nP001,03/04/2026 8:30 AM,7.1\nP001,09/15/2026,6.8 %\n"
                    "\"P,002\",1/2/2026,>14.0\n",
    "quotes.txt": "id|date|value\n\"a\"\"b\"|2026-01-01|50\n\"multi\nline\"|2026-01-02|51\n\"open|2026-01-03|52\n",
    "serial.csv": "id;date;value\nA;46374;50\nA;46000,5;40\nA;60;41\n",
    "tabs.tsv": "PID\tDate\tResult\tUnit\n1001\t2026-01-05T08:00:00+01:00\t53\tmmol/mol\n1001\t2026-03-05\t7,2\t%\n",
}

DATE_CELLS = {
    "formats": (f'<styleSheet xmlns="{MAIN}"><numFmts><numFmt numFmtId="164" formatCode="d.m.yyyy"/>'
                f'<numFmt numFmtId="165" formatCode="0 &quot;days&quot;"/></numFmts><cellXfs><xf numFmtId="0"/>'
                f'<xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="14"/></cellXfs></styleSheet>',
                '<row r="1"><c r="A1" s="1"><v>46374</v></c><c r="B1" s="2"><v>1</v></c><c s="3"><v>2</v></c></row>'
                '<row><c s="1" t="s"><v>0</v></c><c s="3"><v>46000.5</v></c></row>'),
}


def zipped(parts, method):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as z:
        for name, text in parts.items():
            if text:
                info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
                info.compress_type = method
                z.writestr(info, text)
    return buffer.getvalue()


def main():
    for name, xml in SHEETS.items():
        for harness in ("fuzz_sheet", "fuzz_sheetdiff"):
            write(harness, name + ".xml", sheet(xml))
    write("fuzz_sheetdiff", "prefixed.xml", sheet(SHEETS["numbers"], prefix="x"))
    write("fuzz_sheetdiff", "strict.xml", sheet(SHEETS["inline"], ns=STRICT))
    write("fuzz_sheetdiff", "nested-default.xml",
          f'<?xml version="1.0"?>\n<worksheet xmlns="{MAIN}"><sheetData xmlns=""><row/></sheetData>'
          f'<extLst xmlns:a="urn:x" a:b="1"><a:ext/></extLst></worksheet>')
    write("fuzz_sharedstrings", "items.xml", sst(SST_ITEMS))
    write("fuzz_sharedstrings", "strict.xml", sst(SST_ITEMS[:2], ns=STRICT))
    write("fuzz_sharedstrings", "latin1.xml", b'<?xml version="1.0" encoding="ISO-8859-1"?><sst xmlns="' + MAIN.encode()
          + b'"><si><t>caf\xe9</t></si></sst>')
    for name, parts in PACKAGES.items():
        write("fuzz_document", name + ".xlsx", zipped(parts, zipfile.ZIP_DEFLATED))
        write("fuzz_package", name + ".txt", "\n#%#\n".join(parts.values()))
    write("fuzz_document", "stored.xlsx", zipped(PACKAGES["shared"], zipfile.ZIP_STORED))
    write("fuzz_config", "defaults.ini", "[Method]\nConvergence = 0\nVariance = 0\n\n\n[Result]\nMedian = 1\n\n\n"
          "[Variable]\nSkip = 3\n\n\n[Info]\nShow = 1\n")
    write("fuzz_config", "repairs.ini", "; my settings\r\n[method]\r\nconvergence=3\r\nVariance = -1\r\n[RESULT]\r\n"
          "Median = 0.9\r\n[Variable]\r\nSkip = -1\r\n[Info]\r\nShow=1.7\r\nShow=abc\r\n[Other]\r\nkey = value\r\n")
    write("fuzz_config", "odd.ini", "\ufeff[Method]\nConvergence = 1e0\nVariance = nan\n[Result]\nMedian = inf\n"
          "[Variable]\nSkip = 18446744073709551616\n")
    write("fuzz_idealfile", "marks.csv", "row,quadrant\n2,1\n3,-1\n\n4, 4 \r\n")
    write("fuzz_idealfile", "bom.csv", "\ufeffROW , Quadrant\r\n5,3\r\n2,2\r\n")
    write("fuzz_idealfile", "bad.csv", "2,1\n2,3\n")
    write("fuzz_idealfile", "ids.csv", "id,quadrant\nP1,2\n\"a,b \"\"c\"\"\nd\",-1\n\" P4 \",4\r\n\nPacient \u0158,3\n")
    write("fuzz_idealfile", "quoted.csv", "\ufeff\"ID\",\"Quadrant\"\r\n\"x\",\"1\"\r\n\"y\" , 2\r\n")
    for name, text in LAB_EXPORTS.items():
        write("fuzz_labexport", name, text)
    write("fuzz_labexport", "windows-1250.csv",
          "Rodné číslo;Datum odběru;Výsledek\r\nŘehoř;3.2.2026;53,5\r\nŠárka;5.5.2026;<20\r\n".encode("cp1250"))
    write("fuzz_labexport", "utf-16.csv", "\ufeffPID\tDate\tResult\n1001\t2026-01-05\t53\n".encode("utf-16-le"))
    for name, (styles, rows) in DATE_CELLS.items():
        write("fuzz_datecells", name + ".txt", styles + "\n#%#\n" + sheet(rows))


if __name__ == "__main__":
    main()

/*
 * Builds the fixed and near-fixed XML parts of an xlsx package as strings in memory; writing them
 * into a package is left to the caller. The parts refer to one another by part name and
 * relationship id, so the functions must agree: the same sheet count, in the same order, has to go
 * into the content types, the workbook relationships, the workbook and the application properties.
 * A worksheet is the exception to whole parts: it comes as a start and an end, with the rows going
 * between them. No state is kept between calls, so the functions can run in any order.
 */
#include "packageparts.h"

#include <QDateTime>

#include <charconv>

namespace xlsx {

namespace {

// Has to be the very first bytes of a part, since XML allows nothing before the declaration, not
// even a blank. It promises UTF-8, so texts passed in, such as sheet names, must already be UTF-8.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Serves both as the namespace bound to the r prefix, where it must stand exactly like this, and
// as the stem of relationship types. That is why it has no slash at the end;
// workbookRelationshipsPart() adds one.
constexpr char kRelationships[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Only a stem, ending in a dot: contentTypesPart() completes it, for example with "theme+xml" or
// "spreadsheetml.styles+xml".
constexpr char kContentType[] = "application/vnd.openxmlformats-officedocument.";

// Appends value in decimal without going through a temporary string, and without regard to the
// locale, so no digit grouping can slip into ids and part names.
void appendNumber(std::string &out, long long value)
{
    // A 64-bit value takes at most 20 characters, 19 digits and a sign, so the conversion always
    // fits and its error code needs no check.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // to_chars writes no terminating null, so the length has to come from the end pointer.
    out.append(digits, std::size_t(end - digits));
}

// Appends text with the characters replaced that would otherwise be read as markup. With attribute
// set, A&B "x" becomes A&amp;B &quot;x&quot;; without it the quotes stay as they are. Text must go
// through here exactly once, as a second pass would turn &amp; into &amp;amp;.
void appendEscaped(std::string &out, const std::string &text, bool attribute)
{
    // Going byte by byte is fine for UTF-8: the bytes of a multi-byte character are all 0x80 or
    // above and can't be mistaken for one of the ASCII characters below.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        // A quote would end an attribute value early but means nothing special between tags.
        // Single quotes need no such case, because the attributes written here are enclosed in
        // double quotes.
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        default:
            out += c;
        }
    }
}

// Appends one Relationship element; id 3 becomes "rId3". Ids must be unique within a relationships
// part. Neither type nor target is escaped, so both must be free of markup characters, as the
// constant texts and numbered names passed here are.
void appendRelationship(std::string &out, int id, const char *type, const std::string &target)
{
    out += "<Relationship Id=\"rId";
    appendNumber(out, id);
    out += "\" Type=\"";
    out += type;
    out += "\" Target=\"";
    out += target;
    out += "\"/>";
}

} // namespace

// The list that tells a reader the type of a part, either by file extension (Default) or by exact
// part name (Override). The .rels parts are covered by their extension. Parts ending in .xml would
// count as plain application/xml, so a new kind of part needs an Override of its own here.
std::string contentTypesPart(int sheets)
{
    std::string out = kDeclaration;
    out += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/docProps/app.xml\" ContentType=\"";
    out += kContentType;
    out += "extended-properties+xml\"/>"
           "<Override PartName=\"/docProps/core.xml\" "
           "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
           "<Override PartName=\"/xl/styles.xml\" ContentType=\"";
    out += kContentType;
    out += "spreadsheetml.styles+xml\"/><Override PartName=\"/xl/theme/theme1.xml\" ContentType=\"";
    out += kContentType;
    out += "theme+xml\"/><Override PartName=\"/xl/workbook.xml\" ContentType=\"";
    out += kContentType;
    out += "spreadsheetml.sheet.main+xml\"/>";
    // Sheets are numbered from 1, and the names must match the targets in
    // workbookRelationshipsPart(): 2 sheets give /xl/worksheets/sheet1.xml and
    // /xl/worksheets/sheet2.xml. Names here start at the package root with a slash, while the
    // targets there are relative to xl/.
    for (int sheet = 1; sheet <= sheets; ++sheet) {
        out += "<Override PartName=\"/xl/worksheets/sheet";
        appendNumber(out, sheet);
        out += ".xml\" ContentType=\"";
        out += kContentType;
        out += "spreadsheetml.worksheet+xml\"/>";
    }
    out += "</Types>";
    return out;
}

// The entry point of the package: a reader starts here to find the workbook and the two property
// parts. The targets are relative to the package root.
std::string rootRelationshipsPart()
{
    std::string out = kDeclaration;
    out += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    appendRelationship(out, 1, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
                       "xl/workbook.xml");
    // This type lives under the package namespace rather than the officeDocument one, unlike its
    // two neighbours, so it can't be built from kRelationships.
    appendRelationship(out, 2, "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                       "docProps/core.xml");
    appendRelationship(out, 3,
                       "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties",
                       "docProps/app.xml");
    out += "</Relationships>";
    return out;
}

// Connects the ids used in the workbook to actual parts. Sheets come first so that sheet n has the
// id rIdn, which workbookPart() counts on; theme and styles take the next two. With 3 sheets these
// are rId1 to rId3, then rId4 for the theme and rId5 for the styles.
std::string workbookRelationshipsPart(int sheets)
{
    std::string out = kDeclaration;
    out += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // The c_str() pointers taken from base below belong to temporaries that live until the end of
    // the whole call statement, which is long enough because appendRelationship() copies the text.
    const std::string base = std::string(kRelationships) + "/";
    for (int sheet = 1; sheet <= sheets; ++sheet)
        appendRelationship(out, sheet, (base + "worksheet").c_str(), "worksheets/sheet" + std::to_string(sheet) + ".xml");
    // Numbering on from the sheet count keeps these ids clear of the sheets' ids. Nothing in
    // workbookPart() names them; a reader finds theme and styles by their relationship type.
    appendRelationship(out, sheets + 1, (base + "theme").c_str(), "theme/theme1.xml");
    appendRelationship(out, sheets + 2, (base + "styles").c_str(), "styles.xml");
    out += "</Relationships>";
    return out;
}

// Lists the sheets in tab order, the order of sheetNames. The names are written as given apart
// from escaping, so Excel's rules for them (length, forbidden characters, no duplicates) have to
// be met before this call.
std::string workbookPart(const std::vector<std::string> &sheetNames)
{
    std::string out = kDeclaration;
    out += "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"";
    out += kRelationships;
    out += "\"><fileVersion appName=\"xl\" lastEdited=\"4\" lowestEdited=\"4\" rupBuild=\"4505\"/>"
           "<workbookPr defaultThemeVersion=\"124226\"/><bookViews><workbookView xWindow=\"240\" yWindow=\"15\" "
           "windowWidth=\"16095\" windowHeight=\"9660\"/></bookViews><sheets>";
    for (std::size_t k = 0; k < sheetNames.size(); ++k) {
        out += "<sheet name=\"";
        appendEscaped(out, sheetNames[k], true);
        out += "\" sheetId=\"";
        // The index counts from 0 but ids from 1: the first name gets sheetId 1 and rId1, which
        // leads to worksheets/sheet1.xml. The position in sheetNames must therefore be the number
        // of the sheet's part.
        appendNumber(out, (long long)(k + 1));
        out += "\" r:id=\"rId";
        appendNumber(out, (long long)(k + 1));
        out += "\"/>";
    }
    // fullCalcOnLoad asks the spreadsheet program to recalculate all formulas when it opens the
    // file, instead of relying on stored results.
    out += "</sheets><calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";
    return out;
}

// The smallest style sheet that still has the usual tables. Cells choose a format by its index in
// cellXfs, and the only one here is index 0, the default. The entries point into the other tables
// by index, and the count attributes must be kept in step with the elements when something is
// added. The two fills are the ones Excel reserves at indexes 0 and 1, so a custom fill would have
// to come after them.
std::string stylesPart()
{
    std::string out = kDeclaration;
    out += "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><fonts count=\"1\"><font>"
           "<sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/><family val=\"2\"/><scheme val=\"minor\"/>"
           "</font></fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill>"
           "<patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border><left/><right/><top/>"
           "<bottom/><diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" "
           "fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" "
           "fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" "
           "xfId=\"0\" builtinId=\"0\"/></cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\" "
           "defaultTableStyle=\"TableStyleMedium9\" defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";
    return out;
}

// Takes the creation time as seconds since the epoch and uses it for the modification time too.
// Passing the same value gives the same bytes again, as the clock isn't read here.
std::string corePropertiesPart(std::time_t created)
{
    // The Z in the format is a plain letter that marks the time as UTC, so the conversion must be
    // done in UTC for it to be true: 0 gives 1970-01-01T00:00:00Z.
    const QByteArray when =
        QDateTime::fromSecsSinceEpoch(qint64(created), Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1();
    std::string out = kDeclaration;
    out += "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
           "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy>"
           "<dcterms:created xsi:type=\"dcterms:W3CDTF\">";
    out += when.constData();
    out += "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">";
    out += when.constData();
    out += "</dcterms:modified></cp:coreProperties>";
    return out;
}

// Repeats the sheet names for the document's properties. They are element text here, not attribute
// values, so quotes can stay unescaped.
std::string appPropertiesPart(const std::vector<std::string> &sheetNames)
{
    // Needed twice, as the number shown for the heading "Worksheets" and as the size of the vector
    // of titles. Both must equal the number of names written by the loop below.
    const std::string count = std::to_string(sheetNames.size());
    std::string out = kDeclaration;
    out += "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
           "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
           "<Application>Microsoft Excel</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>"
           "<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr>"
           "</vt:variant><vt:variant><vt:i4>";
    out += count;
    out += "</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"";
    out += count;
    out += "\" baseType=\"lpstr\">";
    for (const std::string &name : sheetNames) {
        out += "<vt:lpstr>";
        appendEscaped(out, name, false);
        out += "</vt:lpstr>";
    }
    out += "</vt:vector></TitlesOfParts><Company></Company><LinksUpToDate>false</LinksUpToDate>"
           "<SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000</AppVersion>"
           "</Properties>";
    return out;
}

// The theme that stylesPart() leans on: its font takes a theme colour and the "minor" font scheme,
// whose Latin typeface here is Calibri, the same name as given there. The declaration is spelled
// out again because only literals can be joined at compile time, so keep it equal to kDeclaration.
std::string themePart()
{
    // The raw strings use the delimiter xml so that quotes and brackets need no escaping. Some
    // typeface names are not ASCII: the source must be stored and compiled as UTF-8, or the bytes
    // would contradict the declaration.
    return
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    R"xml(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office Theme">)xml"
    R"xml(<a:themeElements><a:clrScheme name="Office"><a:dk1><a:sysClr val="windowText" lastClr="000000"/>)xml"
    R"xml(</a:dk1><a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1><a:dk2><a:srgbClr val="1F497D"/>)xml"
    R"xml(</a:dk2><a:lt2><a:srgbClr val="EEECE1"/></a:lt2><a:accent1><a:srgbClr val="4F81BD"/></a:accent1>)xml"
    R"xml(<a:accent2><a:srgbClr val="C0504D"/></a:accent2><a:accent3><a:srgbClr val="9BBB59"/></a:accent3>)xml"
    R"xml(<a:accent4><a:srgbClr val="8064A2"/></a:accent4><a:accent5><a:srgbClr val="4BACC6"/></a:accent5>)xml"
    R"xml(<a:accent6><a:srgbClr val="F79646"/></a:accent6><a:hlink><a:srgbClr val="0000FF"/></a:hlink>)xml"
    R"xml(<a:folHlink><a:srgbClr val="800080"/></a:folHlink></a:clrScheme><a:fontScheme name="Office">)xml"
    R"xml(<a:majorFont><a:latin typeface="Cambria"/><a:ea typeface=""/><a:cs typeface=""/>)xml"
    R"xml(<a:font script="Jpan" typeface="ＭＳ Ｐゴシック"/><a:font script="Hang" typeface="맑은 고딕"/>)xml"
    R"xml(<a:font script="Hans" typeface="宋体"/><a:font script="Hant" typeface="新細明體"/>)xml"
    R"xml(<a:font script="Arab" typeface="Times New Roman"/><a:font script="Hebr" typeface="Times New Roman"/>)xml"
    R"xml(<a:font script="Thai" typeface="Tahoma"/><a:font script="Ethi" typeface="Nyala"/>)xml"
    R"xml(<a:font script="Beng" typeface="Vrinda"/><a:font script="Gujr" typeface="Shruti"/>)xml"
    R"xml(<a:font script="Khmr" typeface="MoolBoran"/><a:font script="Knda" typeface="Tunga"/>)xml"
    R"xml(<a:font script="Guru" typeface="Raavi"/><a:font script="Cans" typeface="Euphemia"/>)xml"
    R"xml(<a:font script="Cher" typeface="Plantagenet Cherokee"/>)xml"
    R"xml(<a:font script="Yiii" typeface="Microsoft Yi Baiti"/>)xml"
    R"xml(<a:font script="Tibt" typeface="Microsoft Himalaya"/><a:font script="Thaa" typeface="MV Boli"/>)xml"
    R"xml(<a:font script="Deva" typeface="Mangal"/><a:font script="Telu" typeface="Gautami"/>)xml"
    R"xml(<a:font script="Taml" typeface="Latha"/><a:font script="Syrc" typeface="Estrangelo Edessa"/>)xml"
    R"xml(<a:font script="Orya" typeface="Kalinga"/><a:font script="Mlym" typeface="Kartika"/>)xml"
    R"xml(<a:font script="Laoo" typeface="DokChampa"/><a:font script="Sinh" typeface="Iskoola Pota"/>)xml"
    R"xml(<a:font script="Mong" typeface="Mongolian Baiti"/><a:font script="Viet" typeface="Times New Roman"/>)xml"
    R"xml(<a:font script="Uigh" typeface="Microsoft Uighur"/></a:majorFont><a:minorFont>)xml"
    R"xml(<a:latin typeface="Calibri"/><a:ea typeface=""/><a:cs typeface=""/>)xml"
    R"xml(<a:font script="Jpan" typeface="ＭＳ Ｐゴシック"/><a:font script="Hang" typeface="맑은 고딕"/>)xml"
    R"xml(<a:font script="Hans" typeface="宋体"/><a:font script="Hant" typeface="新細明體"/>)xml"
    R"xml(<a:font script="Arab" typeface="Arial"/><a:font script="Hebr" typeface="Arial"/>)xml"
    R"xml(<a:font script="Thai" typeface="Tahoma"/><a:font script="Ethi" typeface="Nyala"/>)xml"
    R"xml(<a:font script="Beng" typeface="Vrinda"/><a:font script="Gujr" typeface="Shruti"/>)xml"
    R"xml(<a:font script="Khmr" typeface="DaunPenh"/><a:font script="Knda" typeface="Tunga"/>)xml"
    R"xml(<a:font script="Guru" typeface="Raavi"/><a:font script="Cans" typeface="Euphemia"/>)xml"
    R"xml(<a:font script="Cher" typeface="Plantagenet Cherokee"/>)xml"
    R"xml(<a:font script="Yiii" typeface="Microsoft Yi Baiti"/>)xml"
    R"xml(<a:font script="Tibt" typeface="Microsoft Himalaya"/><a:font script="Thaa" typeface="MV Boli"/>)xml"
    R"xml(<a:font script="Deva" typeface="Mangal"/><a:font script="Telu" typeface="Gautami"/>)xml"
    R"xml(<a:font script="Taml" typeface="Latha"/><a:font script="Syrc" typeface="Estrangelo Edessa"/>)xml"
    R"xml(<a:font script="Orya" typeface="Kalinga"/><a:font script="Mlym" typeface="Kartika"/>)xml"
    R"xml(<a:font script="Laoo" typeface="DokChampa"/><a:font script="Sinh" typeface="Iskoola Pota"/>)xml"
    R"xml(<a:font script="Mong" typeface="Mongolian Baiti"/><a:font script="Viet" typeface="Arial"/>)xml"
    R"xml(<a:font script="Uigh" typeface="Microsoft Uighur"/></a:minorFont></a:fontScheme>)xml"
    R"xml(<a:fmtScheme name="Office"><a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)xml"
    R"xml(<a:gradFill rotWithShape="1"><a:gsLst><a:gs pos="0"><a:schemeClr val="phClr"><a:tint val="50000"/>)xml"
    R"xml(<a:satMod val="300000"/></a:schemeClr></a:gs><a:gs pos="35000"><a:schemeClr val="phClr">)xml"
    R"xml(<a:tint val="37000"/><a:satMod val="300000"/></a:schemeClr></a:gs><a:gs pos="100000">)xml"
    R"xml(<a:schemeClr val="phClr"><a:tint val="15000"/><a:satMod val="350000"/></a:schemeClr></a:gs>)xml"
    R"xml(</a:gsLst><a:lin ang="16200000" scaled="1"/></a:gradFill><a:gradFill rotWithShape="1"><a:gsLst>)xml"
    R"xml(<a:gs pos="0"><a:schemeClr val="phClr"><a:shade val="51000"/><a:satMod val="130000"/></a:schemeClr>)xml"
    R"xml(</a:gs><a:gs pos="80000"><a:schemeClr val="phClr"><a:shade val="93000"/><a:satMod val="130000"/>)xml"
    R"xml(</a:schemeClr></a:gs><a:gs pos="100000"><a:schemeClr val="phClr"><a:shade val="94000"/>)xml"
    R"xml(<a:satMod val="135000"/></a:schemeClr></a:gs></a:gsLst><a:lin ang="16200000" scaled="0"/>)xml"
    R"xml(</a:gradFill></a:fillStyleLst><a:lnStyleLst><a:ln w="9525" cap="flat" cmpd="sng" algn="ctr">)xml"
    R"xml(<a:solidFill><a:schemeClr val="phClr"><a:shade val="95000"/><a:satMod val="105000"/></a:schemeClr>)xml"
    R"xml(</a:solidFill><a:prstDash val="solid"/></a:ln><a:ln w="25400" cap="flat" cmpd="sng" algn="ctr">)xml"
    R"xml(<a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:prstDash val="solid"/></a:ln>)xml"
    R"xml(<a:ln w="38100" cap="flat" cmpd="sng" algn="ctr"><a:solidFill><a:schemeClr val="phClr"/>)xml"
    R"xml(</a:solidFill><a:prstDash val="solid"/></a:ln></a:lnStyleLst><a:effectStyleLst><a:effectStyle>)xml"
    R"xml(<a:effectLst><a:outerShdw blurRad="40000" dist="20000" dir="5400000" rotWithShape="0">)xml"
    R"xml(<a:srgbClr val="000000"><a:alpha val="38000"/></a:srgbClr></a:outerShdw></a:effectLst>)xml"
    R"xml(</a:effectStyle><a:effectStyle><a:effectLst>)xml"
    R"xml(<a:outerShdw blurRad="40000" dist="23000" dir="5400000" rotWithShape="0"><a:srgbClr val="000000">)xml"
    R"xml(<a:alpha val="35000"/></a:srgbClr></a:outerShdw></a:effectLst></a:effectStyle><a:effectStyle>)xml"
    R"xml(<a:effectLst><a:outerShdw blurRad="40000" dist="23000" dir="5400000" rotWithShape="0">)xml"
    R"xml(<a:srgbClr val="000000"><a:alpha val="35000"/></a:srgbClr></a:outerShdw></a:effectLst><a:scene3d>)xml"
    R"xml(<a:camera prst="orthographicFront"><a:rot lat="0" lon="0" rev="0"/></a:camera>)xml"
    R"xml(<a:lightRig rig="threePt" dir="t"><a:rot lat="0" lon="0" rev="1200000"/></a:lightRig></a:scene3d>)xml"
    R"xml(<a:sp3d><a:bevelT w="63500" h="25400"/></a:sp3d></a:effectStyle></a:effectStyleLst>)xml"
    R"xml(<a:bgFillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:gradFill rotWithShape="1">)xml"
    R"xml(<a:gsLst><a:gs pos="0"><a:schemeClr val="phClr"><a:tint val="40000"/><a:satMod val="350000"/>)xml"
    R"xml(</a:schemeClr></a:gs><a:gs pos="40000"><a:schemeClr val="phClr"><a:tint val="45000"/>)xml"
    R"xml(<a:shade val="99000"/><a:satMod val="350000"/></a:schemeClr></a:gs><a:gs pos="100000">)xml"
    R"xml(<a:schemeClr val="phClr"><a:shade val="20000"/><a:satMod val="255000"/></a:schemeClr></a:gs>)xml"
    R"xml(</a:gsLst><a:path path="circle"><a:fillToRect l="50000" t="-80000" r="50000" b="180000"/></a:path>)xml"
    R"xml(</a:gradFill><a:gradFill rotWithShape="1"><a:gsLst><a:gs pos="0"><a:schemeClr val="phClr">)xml"
    R"xml(<a:tint val="80000"/><a:satMod val="300000"/></a:schemeClr></a:gs><a:gs pos="100000">)xml"
    R"xml(<a:schemeClr val="phClr"><a:shade val="30000"/><a:satMod val="200000"/></a:schemeClr></a:gs>)xml"
    R"xml(</a:gsLst><a:path path="circle"><a:fillToRect l="50000" t="50000" r="50000" b="50000"/></a:path>)xml"
    R"xml(</a:gradFill></a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/>)xml"
    R"xml(<a:extraClrSchemeLst/></a:theme>)xml"
    "\n";
}

// Everything of a worksheet up to its first row. The dimension is a cell reference such as A1:C10
// and goes in unescaped. The order of the elements is fixed by the schema, so an addition must go
// in its proper place and not simply at the end.
std::string worksheetStart(bool firstSheet, const std::string &dimension, bool hasCells)
{
    std::string out = kDeclaration;
    out += "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"";
    out += kRelationships;
    out += "\"><dimension ref=\"";
    out += dimension;
    // Only the first sheet is marked as selected. Several selected tabs would open as a group, in
    // which an edit to one sheet changes the others as well.
    out += firstSheet ? "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                      : "\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>";
    out += "<sheetFormatPr defaultRowHeight=\"15\"/>";
    // Without cells the element is closed at once, so no rows may follow and worksheetEnd() must
    // not close it a second time.
    out += hasCells ? "<sheetData>" : "<sheetData/>";
    return out;
}

// Completes what worksheetStart() began. Pass the same hasCells to both: a mismatch leaves
// sheetData open or closes it twice, and the part is no longer well-formed XML.
std::string worksheetEnd(bool hasCells)
{
    std::string out = hasCells ? "</sheetData>" : "";
    out += "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
           "</worksheet>";
    return out;
}

} // namespace xlsx

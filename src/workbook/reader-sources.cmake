set(HBA1C_READER_SOURCES
  workbook/document.cpp workbook/document.h
  workbook/inputreader.cpp workbook/inputreader.h
  workbook/cellstore.cpp workbook/cellstore.h
  workbook/xmlreader.cpp workbook/xmlfastscan.cpp workbook/xmlreader.h
  workbook/sheetparser.cpp workbook/sheetparser.h
  workbook/zipentry.cpp workbook/zipentry.h)

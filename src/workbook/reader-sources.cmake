set(HBA1C_READER_SOURCES
  workbook/document.cpp workbook/document.h
  workbook/inputreader.cpp workbook/inputreader.h)

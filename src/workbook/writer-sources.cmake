set(HBA1C_WRITER_SOURCES
  workbook/outputdocument.cpp workbook/outputdocument.h
  workbook/writersupport.cpp workbook/writersupport.h
  workbook/resultsworkbook.cpp workbook/resultsworkbook.h
  workbook/analysisworkbook.cpp workbook/analysisworkbook.h)

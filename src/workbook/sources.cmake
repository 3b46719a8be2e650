add_library(hba1c_workbook STATIC
  workbook/progress.h
  workbook/document.cpp workbook/document.h
  workbook/inputreader.cpp workbook/inputreader.h
  workbook/outputdocument.cpp workbook/outputdocument.h
  workbook/resultsworkbook.cpp workbook/resultsworkbook.h
  workbook/analysisworkbook.cpp workbook/analysisworkbook.h)
target_include_directories(hba1c_workbook PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_workbook PUBLIC Qt5::Core hba1c_scoring hba1c_config
  PRIVATE PkgConfig::LIBZIP expat::expat PkgConfig::XLSXWRITER)

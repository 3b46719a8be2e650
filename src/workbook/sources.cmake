# The program's own workbooks: the input reader and the results and analysis workbooks, on the
# file format layer of hba1c_xlsx; and the file of ideal quadrant marks, which the program and the
# batch command both read.
add_library(hba1c_workbook STATIC
  workbook/inputreader.cpp workbook/inputreader.h
  workbook/longworkbook.cpp workbook/longworkbook.h
  workbook/resultsworkbook.cpp workbook/resultsworkbook.h
  workbook/analysisworkbook.cpp workbook/analysisworkbook.h
  workbook/marksfile.cpp workbook/marksfile.h)
target_include_directories(hba1c_workbook PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_workbook PUBLIC hba1c_xlsx hba1c_labexport hba1c_scoring hba1c_config)

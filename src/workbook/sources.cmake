# The reading side and the writing side of the workbook layer keep their source lists apart.
include(workbook/reader-sources.cmake)
include(workbook/writer-sources.cmake)
add_library(hba1c_workbook STATIC ${HBA1C_READER_SOURCES} ${HBA1C_WRITER_SOURCES} workbook/progress.h)
target_include_directories(hba1c_workbook PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_workbook PUBLIC Qt5::Core hba1c_scoring hba1c_config
  PRIVATE PkgConfig::LIBZIP expat::expat PkgConfig::XLSXWRITER)

# The xlsx file format on its own: reading (libzip + expat) and writing (libxlsxwriter; workbooks of
# cells only through a streaming writer of our own on ISA-L or zlib and minizip). It knows
# nothing of patients, scoring or settings; its link line shows all it may use.
add_library(hba1c_xlsx STATIC
  xlsx/progress.h
  xlsx/codec.cpp xlsx/codec.h
  xlsx/zipentry.cpp xlsx/zipentry.h
  xlsx/xmlreader.cpp xlsx/xmlfastscan.cpp xlsx/xmlreader.h xlsx/xmlsyntax.h
  xlsx/cellstore.cpp xlsx/cellstore.h
  xlsx/sheetparser.cpp xlsx/sheetparser.h
  xlsx/sheetchunks.cpp xlsx/sheetchunks.h
  xlsx/cellformats.cpp xlsx/cellformats.h
  xlsx/document.cpp xlsx/document.h
  xlsx/valuetext.cpp xlsx/valuetext.h
  xlsx/outputdocument.cpp xlsx/outputdocument.h
  xlsx/writersupport.cpp xlsx/writersupport.h
  xlsx/celltext.cpp xlsx/celltext.h
  xlsx/replacementfile.cpp xlsx/replacementfile.h
  xlsx/packageparts.cpp xlsx/packageparts.h
  xlsx/blockdeflater.cpp xlsx/blockdeflater.h
  xlsx/streamingworkbook.cpp xlsx/streamingworkbook.h)
target_include_directories(hba1c_xlsx PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_xlsx PUBLIC Qt::Core
  PRIVATE PkgConfig::LIBZIP expat::expat PkgConfig::XLSXWRITER ${MINIZIP_LIBRARY} PkgConfig::ZLIB Threads::Threads)
if(HBA1C_ZLIB_ONLY)
  target_compile_definitions(hba1c_xlsx PUBLIC HBA1C_ZLIB_ONLY)
else()
  target_sources(hba1c_xlsx PRIVATE xlsx/rawinflate.cpp xlsx/rawinflate.h)
  target_link_libraries(hba1c_xlsx PRIVATE PkgConfig::ISAL)
endif()

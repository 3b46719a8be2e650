# Laboratory exports: text decoding, fields, dates and units, detection, lines into patients and
# the report of lines left out. Qt Core only; the import dialog lives with the app.
add_library(hba1c_labexport STATIC
  labexport/encoding.cpp labexport/encoding.h
  labexport/textreader.cpp labexport/textreader.h
  labexport/dates.cpp labexport/dates.h
  labexport/values.cpp labexport/values.h
  labexport/importoptions.cpp labexport/importoptions.h
  labexport/linesource.cpp labexport/linesource.h
  labexport/measurement.cpp labexport/measurement.h
  labexport/detection.cpp labexport/detection.h
  labexport/importer.cpp labexport/importer.h)
target_include_directories(hba1c_labexport PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_labexport PUBLIC Qt::Core hba1c_scoring)

# The command's logic is a library of its own, so that the tests can call its parsers directly;
# the executable is only the entry.
add_library(hba1c_batch STATIC
  batch/agreementcsv.cpp batch/agreementcsv.h
  batch/batch.cpp batch/batch.h
  batch/commandline.cpp batch/commandline.h
  batch/exportinput.cpp batch/exportinput.h
  batch/idealfile.cpp batch/idealfile.h
  batch/outputfiles.cpp batch/outputfiles.h
  batch/quoted.h
  batch/scorescsv.cpp batch/scorescsv.h
  batch/summaryjson.cpp batch/summaryjson.h)
target_include_directories(hba1c_batch PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_batch PUBLIC hba1c_core hba1c_report)
target_compile_definitions(hba1c_batch PRIVATE HBA1C_VERSION="${PROJECT_VERSION}")

add_executable(hba1c-batch batch/main.cpp)
target_link_libraries(hba1c-batch PRIVATE hba1c_batch)

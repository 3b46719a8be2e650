add_library(hba1c_models STATIC
  models/patientsmodel.cpp models/patientsmodel.h
  models/patientscore.cpp models/patientscore.h
  models/patientsfilter.cpp models/patientsfilter.h
  models/naturalorder.cpp models/naturalorder.h
  models/resultscolumns.cpp models/resultscolumns.h)
target_include_directories(hba1c_models PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_models PUBLIC Qt::Core Qt::Gui hba1c_scoring hba1c_config)

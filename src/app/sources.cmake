add_library(hba1c_app STATIC
  app/mainwindow.cpp app/mainwindow.h
  app/prompts.cpp app/prompts.h
  app/workprogress.cpp app/workprogress.h
  app/contextmenukeys.cpp app/contextmenukeys.h)
target_include_directories(hba1c_app PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_app PUBLIC Qt5::Widgets Qt5::Svg Qt5::PrintSupport
  hba1c_core hba1c_settings hba1c_models hba1c_graphs)

add_executable(hba1c app/main.cpp)
target_link_libraries(hba1c PRIVATE hba1c_ui)

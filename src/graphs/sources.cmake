add_library(hba1c_graphs STATIC
  graphs/graphsubwindow.cpp graphs/graphsubwindow.h
  graphs/resultsubwindow.cpp graphs/resultsubwindow.h)
target_include_directories(hba1c_graphs PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_graphs PUBLIC Qt5::Widgets hba1c_scoring)

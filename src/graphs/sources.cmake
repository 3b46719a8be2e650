add_library(hba1c_graphs STATIC
  graphs/agreementgeometry.cpp graphs/agreementgeometry.h
  graphs/agreementgraphs.cpp graphs/agreementgraphs.h
  graphs/agreementwindow.cpp graphs/agreementwindow.h
  graphs/graphpicture.cpp graphs/graphpicture.h
  graphs/graphsubwindow.cpp graphs/graphsubwindow.h
  graphs/resultsubwindow.cpp graphs/resultsubwindow.h
  graphs/svgexport.cpp graphs/svgexport.h)
target_include_directories(hba1c_graphs PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_graphs PUBLIC Qt::Widgets Qt::Svg Qt::PrintSupport hba1c_paint hba1c_scoring hba1c_agreement)

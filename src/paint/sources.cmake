# The pictures, drawn into any QPainter (a widget, an SVG page, a printer, a PDF report): Qt Gui
# only, so that the batch command draws them without widgets.
add_library(hba1c_paint STATIC
  paint/graphgeometry.cpp paint/graphgeometry.h
  paint/resultgraph.cpp paint/resultgraph.h
  paint/groupsgraph.cpp paint/groupsgraph.h
  paint/valuegraph.cpp paint/valuegraph.h)
target_include_directories(hba1c_paint PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_paint PUBLIC Qt::Gui hba1c_scoring)

# The pictures, drawn into any QPainter (a widget, an SVG page, a printer, a PDF report): Qt Gui
# only, so that the batch command draws them without widgets. One idea a file: the view and the
# arithmetic of each graph, the placement of labels and ticks, and the drawing routines.
add_library(hba1c_paint STATIC
  paint/groupsgraph.cpp paint/groupsgraph.h
  paint/labelspace.cpp paint/labelspace.h
  paint/palette.cpp paint/palette.h
  paint/quadrants.cpp paint/quadrants.h
  paint/resultgraph.cpp paint/resultgraph.h
  paint/resultview.cpp paint/resultview.h
  paint/textsafety.cpp paint/textsafety.h
  paint/ticks.cpp paint/ticks.h
  paint/valuegeometry.cpp paint/valuegeometry.h
  paint/valuegraph.cpp paint/valuegraph.h)
target_include_directories(hba1c_paint PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_paint PUBLIC Qt::Gui hba1c_scoring)

# The pictures, drawn into any QPainter (a widget, an SVG page, a printer, a PDF report): Qt Gui
# only, so that the batch command draws them without widgets. One idea a file: the view and the
# arithmetic of each graph, the placement of labels and ticks, and the drawing routines.
add_library(hba1c_paint STATIC
  paint/agreementgeometry.cpp paint/agreementgeometry.h
  paint/agreementpictures.cpp paint/agreementpictures.h
  paint/agreementtables.cpp paint/agreementtables.h
  paint/axistexts.cpp paint/axistexts.h
  paint/colourscale.cpp paint/colourscale.h
  paint/dateaxis.cpp paint/dateaxis.h
  paint/densityimage.cpp paint/densityimage.h
  paint/densitylegend.cpp paint/densitylegend.h
  paint/drawingfont.cpp paint/drawingfont.h
  paint/groupsgraph.cpp paint/groupsgraph.h
  paint/labelplacer.cpp paint/labelplacer.h
  paint/legendlayout.cpp paint/legendlayout.h
  paint/pagefit.cpp paint/pagefit.h
  paint/palette.cpp paint/palette.h
  paint/quadrants.cpp paint/quadrants.h
  paint/resultframe.cpp paint/resultframe.h
  paint/resultgraph.cpp paint/resultgraph.h
  paint/resultview.cpp paint/resultview.h
  paint/textsafety.cpp paint/textsafety.h
  paint/ticks.cpp paint/ticks.h
  paint/valuebands.cpp paint/valuebands.h
  paint/valuegeometry.cpp paint/valuegeometry.h
  paint/valuegraph.cpp paint/valuegraph.h)
target_include_directories(hba1c_paint PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_paint PUBLIC Qt::Gui hba1c_scoring hba1c_agreement)

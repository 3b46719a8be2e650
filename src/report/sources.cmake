# The PDF report: Qt Gui only (QPdfWriter and the paint room), so that the batch command writes it
# without widgets.
add_library(hba1c_report STATIC
  report/agreementreport.cpp report/agreementreport.h)
target_include_directories(hba1c_report PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_report PUBLIC Qt::Gui hba1c_paint hba1c_agreement hba1c_scoring)

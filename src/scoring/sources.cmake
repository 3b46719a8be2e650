add_library(hba1c_scoring STATIC
  scoring/patient.h scoring/seriesbuffer.h
  scoring/timeaxis.cpp scoring/timeaxis.h
  scoring/convergence.cpp scoring/convergence.h
  scoring/variability.cpp scoring/variability.h
  scoring/centres.cpp scoring/centres.h
  scoring/cohort.cpp scoring/cohort.h
  scoring/comparison.h
  scoring/quadrant.cpp scoring/quadrant.h
  scoring/units.cpp scoring/units.h)
target_include_directories(hba1c_scoring PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_scoring PUBLIC Qt::Core hba1c_config PRIVATE Eigen3::Eigen)

add_library(hba1c_agreement STATIC
  agreement/kappa.cpp agreement/kappa.h
  agreement/rankcorrelation.cpp agreement/rankcorrelation.h
  agreement/visitmeasures.cpp agreement/visitmeasures.h
  agreement/methodagreement.cpp agreement/methodagreement.h
  agreement/parallel.h)
target_include_directories(hba1c_agreement PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_agreement PUBLIC Qt::Core hba1c_scoring)

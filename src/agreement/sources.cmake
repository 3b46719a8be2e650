add_library(hba1c_agreement STATIC
  agreement/kappa.cpp agreement/kappa.h
  agreement/kappadetails.cpp agreement/kappadetails.h
  agreement/accuracy.cpp agreement/accuracy.h
  agreement/symmetrytests.cpp agreement/symmetrytests.h
  agreement/distributions.cpp agreement/distributions.h
  agreement/multiplicity.cpp agreement/multiplicity.h
  agreement/bootstrap.cpp agreement/bootstrap.h
  agreement/rankcorrelation.cpp agreement/rankcorrelation.h
  agreement/correlationinference.cpp agreement/correlationinference.h
  agreement/visitmeasures.cpp agreement/visitmeasures.h
  agreement/methodagreement.cpp agreement/methodagreement.h
  agreement/parallel.h)
target_include_directories(hba1c_agreement PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_agreement PUBLIC Qt::Core hba1c_scoring)

add_library(hba1c_config STATIC
  config/cconfig.cpp config/cconfig.h)
target_include_directories(hba1c_config PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_config PUBLIC Qt::Core PkgConfig::SIMPLEINI)
# Debian builds SimpleIni with ICU for its wide-character conversions.
target_compile_definitions(hba1c_config PUBLIC SI_CONVERT_ICU)

add_library(hba1c_settings STATIC
  config/settingsdialog.cpp config/settingsdialog.h)
target_link_libraries(hba1c_settings PUBLIC hba1c_config Qt::Widgets)

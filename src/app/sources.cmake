include(GNUInstallDirs)

add_library(hba1c_app STATIC
  app/mainwindow.cpp app/mainwindow.h
  app/mainwindow_help.cpp app/mainwindow_marks.cpp app/mainwindow_place.cpp
  app/mainwindow_agreement.cpp
  app/mainwindow_graphs.cpp
  app/mainwindow_import.cpp
  app/graphwindowsize.cpp app/graphwindowsize.h
  app/methodchoice.cpp app/methodchoice.h
  app/workbookfiles.cpp app/workbookfiles.h
  app/prompts.cpp app/prompts.h
  app/translationfile.cpp app/translationfile.h
  app/workprogress.cpp app/workprogress.h
  app/contextmenukeys.cpp app/contextmenukeys.h
  app/filterfield.cpp app/filterfield.h
  app/importdialog.cpp app/importdialog.h
  app/importmodels.cpp app/importmodels.h
  app/importreportdialog.cpp app/importreportdialog.h
  app/mainwindow_tables.cpp app/mainwindow_windows.cpp
  app/filterchoices.cpp app/filterchoices.h
  app/graphprovenance.cpp app/graphprovenance.h
  app/helpmarkdown.cpp app/helpmarkdown.h
  app/recentfiles.cpp app/recentfiles.h
  app/subwindowplacement.cpp app/subwindowplacement.h
  app/usersettings.cpp app/usersettings.h
  app/windowmenu.cpp app/windowmenu.h)
target_include_directories(hba1c_app PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(hba1c_app PUBLIC Qt::Widgets Qt::Svg Qt::PrintSupport
  hba1c_core hba1c_settings hba1c_models hba1c_graphs hba1c_report)

# "Help > Methods" shows docs/methods.md: installed in the documentation folder, found relative to
# the program's own folder so that an installed tree can move as a whole; or, for a program run
# from its build folder, the source tree's copy.
file(RELATIVE_PATH HBA1C_DOCS_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DOCDIR})
target_compile_definitions(hba1c_app PRIVATE
  HBA1C_VERSION="${PROJECT_VERSION}"
  HBA1C_DOCS_FROM_BIN="${HBA1C_DOCS_FROM_BIN}"
  HBA1C_SOURCE_DOCS_DIR="${PROJECT_SOURCE_DIR}/docs")

add_executable(hba1c app/main.cpp)
target_link_libraries(hba1c PRIVATE hba1c_ui)

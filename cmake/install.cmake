# Install rules: the program and the batch command, the Czech translation, a desktop entry that
# offers the program for .xlsx files, its icon, the description of the methods and the sample
# cohort. `cmake --install <build> --prefix <dir>` or `make install` in the build folder.
include(GNUInstallDirs)

set(HBA1C_INSTALL_TRANSLATIONSDIR ${CMAKE_INSTALL_DATADIR}/hba1c/translations)

install(TARGETS hba1c hba1c-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(HBA1C_QM_FILES)
  install(FILES ${HBA1C_QM_FILES} DESTINATION ${HBA1C_INSTALL_TRANSLATIONSDIR})
endif()

# Where the installed program finds its translation, relative to its own folder, so that an
# installed tree can be moved as a whole.
file(RELATIVE_PATH HBA1C_TRANSLATIONS_FROM_BIN
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/hba1c/translations)
target_compile_definitions(hba1c PRIVATE HBA1C_TRANSLATIONS_DIR="${HBA1C_TRANSLATIONS_FROM_BIN}")

install(FILES ${PROJECT_SOURCE_DIR}/data/hba1c.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/hba1c.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES ${PROJECT_SOURCE_DIR}/docs/methods.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/sample-cohort.xlsx DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

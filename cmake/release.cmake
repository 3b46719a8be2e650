# What a release carries beside the programs: the changelog, made from CHANGELOG.md, and the two
# manual pages, hba1c-batch.1 from the batch command's --help (help2man, so that it never drifts
# from the usage text) and hba1c.1 from data/hba1c.1.in. Both go into the install rules, and so
# into the Debian package, compressed as Debian wants them.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)

set(maintainerHelp "Who makes the release: the Maintainer of the Debian package and the signer of its changelog, \"Name <address>\"")
set(HBA1C_PACKAGE_MAINTAINER "Glycated Hemoglobin maintainers <hba1c@example.org>" CACHE STRING "${maintainerHelp}")
# Build folders configured before kept the earlier default, an address of no mail host.
if(HBA1C_PACKAGE_MAINTAINER STREQUAL "Glycated Hemoglobin developers <hba1c@localhost>")
  set(HBA1C_PACKAGE_MAINTAINER "Glycated Hemoglobin maintainers <hba1c@example.org>" CACHE STRING "${maintainerHelp}" FORCE)
endif()
if(NOT HBA1C_PACKAGE_MAINTAINER MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "HBA1C_PACKAGE_MAINTAINER is \"${HBA1C_PACKAGE_MAINTAINER}\"; give it as \"Name <address>\", "
                      "for example -DHBA1C_PACKAGE_MAINTAINER=\"Jana Novakova <jana@example.org>\"")
endif()

set(HBA1C_RELEASE_DIR ${PROJECT_BINARY_DIR}/release)
file(MAKE_DIRECTORY ${HBA1C_RELEASE_DIR})
find_program(HBA1C_GZIP gzip REQUIRED)

# The changelog, checked against project() whenever either changes: a version without its entry
# stops the configuration here.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
hba1c_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_VERSION} "${HBA1C_PACKAGE_MAINTAINER}"
  HBA1C_CHANGELOG_TEXT HBA1C_RELEASE_EPOCH)
# Written only when it changed, so that a new configuration rebuilds nothing.
file(WRITE ${HBA1C_RELEASE_DIR}/changelog.new "${HBA1C_CHANGELOG_TEXT}")
configure_file(${HBA1C_RELEASE_DIR}/changelog.new ${HBA1C_RELEASE_DIR}/changelog COPYONLY)
# -n: no name and no time stamp in the file, so that the same changelog compresses to the same
# bytes; -9 as Debian asks of a changelog.
add_custom_command(OUTPUT ${HBA1C_RELEASE_DIR}/changelog.gz
  COMMAND ${HBA1C_GZIP} -9nkf ${HBA1C_RELEASE_DIR}/changelog
  DEPENDS ${HBA1C_RELEASE_DIR}/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)

# The date of the release names the manual pages' edition, whenever they are built.
set(previousEpoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${HBA1C_RELEASE_EPOCH})
string(TIMESTAMP HBA1C_RELEASE_DATE "%B %Y" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${previousEpoch}")

# The pages name installed files. The folders below the prefix are known now, the prefix only
# when installing (make install's PREFIX, /usr for the package): the install rule puts it in.
set(HBA1C_PREFIX_MARK "@HBA1C_PREFIX@")
foreach(dir DATADIR DOCDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(HBA1C_INSTALL_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(HBA1C_INSTALL_${dir} "${HBA1C_PREFIX_MARK}/${CMAKE_INSTALL_${dir}}")
  endif()
  # A hyphen in roff is typeset as a hyphen, not as the character of the file name.
  string(REPLACE "-" "\\-" HBA1C_INSTALL_${dir} "${HBA1C_INSTALL_${dir}}")
endforeach()

option(HBA1C_MANPAGES "Build the manual pages (hba1c-batch.1 needs help2man)" ON)
set(HBA1C_MAN_PAGES "")
if(HBA1C_MANPAGES)
  find_program(HBA1C_HELP2MAN help2man)
  if(NOT HBA1C_HELP2MAN)
    message(FATAL_ERROR "help2man makes the manual page of hba1c-batch from its --help: install it "
                        "(Debian: help2man; scripts/install-deps does), or configure with -DHBA1C_MANPAGES=OFF")
  endif()
  set(HBA1C_MAN_DIR ${HBA1C_RELEASE_DIR}/man)
  configure_file(${PROJECT_SOURCE_DIR}/data/hba1c.1.in ${HBA1C_MAN_DIR}/hba1c.1 @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/data/hba1c-batch.h2m ${HBA1C_MAN_DIR}/hba1c-batch.h2m @ONLY)
  # The batch command links no widgets, so this needs no display. A sanitizer build's leak check
  # would fail the build over the toolkit's allocations at exit, which the tests judge instead.
  add_custom_command(OUTPUT ${HBA1C_MAN_DIR}/hba1c-batch.1
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${HBA1C_RELEASE_EPOCH} ASAN_OPTIONS=detect_leaks=0
      ${HBA1C_HELP2MAN} --no-info --no-discard-stderr
        "--name=score patients' HbA1c series from the command line"
        --include=${HBA1C_MAN_DIR}/hba1c-batch.h2m
        --output=${HBA1C_MAN_DIR}/hba1c-batch.1
        $<TARGET_FILE:hba1c-batch>
    DEPENDS hba1c-batch ${HBA1C_MAN_DIR}/hba1c-batch.h2m
    COMMENT "Writing the manual page of hba1c-batch from its --help"
    VERBATIM)
  set(HBA1C_MAN_PAGES ${HBA1C_MAN_DIR}/hba1c.1 ${HBA1C_MAN_DIR}/hba1c-batch.1)
endif()
add_custom_target(release-files ALL DEPENDS ${HBA1C_RELEASE_DIR}/changelog.gz ${HBA1C_MAN_PAGES})

install(FILES ${HBA1C_RELEASE_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(HBA1C_MAN_PAGES)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_MANDIR}")
    set(manDestination "${CMAKE_INSTALL_MANDIR}/man1")
  else()
    set(manDestination "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1")
  endif()
  install(CODE "
    set(HBA1C_MAN_PAGES \"${HBA1C_MAN_PAGES}\")
    set(HBA1C_MAN_STAGING \"${HBA1C_MAN_DIR}/installed\")
    set(HBA1C_MAN_DESTINATION \"${manDestination}\")
    set(HBA1C_PREFIX_MARK \"${HBA1C_PREFIX_MARK}\")
    set(HBA1C_GZIP \"${HBA1C_GZIP}\")")
  install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/installmanpages.cmake)
endif()

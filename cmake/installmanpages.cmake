# Run by the install rules: puts the installation's prefix into the manual pages where they name
# installed files, compresses them as Debian wants (-9, no name or time stamp) and installs them.
# The rules set HBA1C_MAN_PAGES, HBA1C_MAN_STAGING, HBA1C_MAN_DESTINATION, HBA1C_PREFIX_MARK and
# HBA1C_GZIP first.
string(REGEX REPLACE "(.)/+$" "\\1" prefix "${CMAKE_INSTALL_PREFIX}")
string(REPLACE "-" "\\-" prefix "${prefix}")
set(pages "")
foreach(page IN LISTS HBA1C_MAN_PAGES)
  get_filename_component(name "${page}" NAME)
  file(READ "${page}" text)
  string(REPLACE "${HBA1C_PREFIX_MARK}" "${prefix}" text "${text}")
  file(WRITE "${HBA1C_MAN_STAGING}/${name}" "${text}")
  execute_process(COMMAND "${HBA1C_GZIP}" -9nf "${HBA1C_MAN_STAGING}/${name}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress the manual page ${name}")
  endif()
  list(APPEND pages "${HBA1C_MAN_STAGING}/${name}.gz")
endforeach()
file(INSTALL DESTINATION "${HBA1C_MAN_DESTINATION}" TYPE FILE FILES ${pages})

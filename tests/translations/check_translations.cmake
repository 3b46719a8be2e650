# Runs lupdate over src/ into a copy of czech_cs.ts and lrelease over the result, and fails when
# a text of the sources has no finished Czech translation, or when lupdate cannot tell the context
# that a text is looked up under at run time (a tr() outside a class that declares its context).
#
# cmake -DLUPDATE=... -DLRELEASE=... -DSOURCE_DIR=<src> -DTS_FILE=<czech_cs.ts> -DWORK_DIR=<dir> -P ...
foreach(var LUPDATE LRELEASE SOURCE_DIR TS_FILE WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(copy ${WORK_DIR}/czech_cs.ts)
configure_file(${TS_FILE} ${copy} COPYONLY)

execute_process(COMMAND ${LUPDATE} -locations none ${SOURCE_DIR} -ts ${copy}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${status}):\n${out}${err}")
endif()
set(report "${out}${err}")

set(failures "")
foreach(warning "cannot be called without context" "lacks Q_OBJECT macro" "Cannot invoke tr()")
  string(REGEX MATCHALL "[^\n]*${warning}[^\n]*" lines "${report}")
  foreach(line ${lines})
    string(APPEND failures "  ${line}\n")
  endforeach()
endforeach()
if(failures)
  string(PREPEND failures "texts whose context lupdate cannot see (they stay English at run time):\n")
endif()

string(REGEX MATCH "Found [0-9]+ source text\\(s\\) \\(([0-9]+) new" found "${report}")
if(NOT found)
  message(FATAL_ERROR "unexpected lupdate report:\n${report}")
endif()
if(NOT CMAKE_MATCH_1 EQUAL 0)
  string(APPEND failures "lupdate found ${CMAKE_MATCH_1} source text(s) that czech_cs.ts does not hold\n")
endif()

# New and changed texts come in as unfinished; vanished ones are harmless.
file(STRINGS ${copy} unfinished REGEX "type=\"unfinished\"")
list(LENGTH unfinished unfinishedCount)
if(unfinishedCount GREATER 0)
  file(READ ${copy} content)
  # Semicolons would split the texts as list elements.
  string(REPLACE ";" "<semicolon>" content "${content}")
  string(REGEX MATCHALL "<source>[^<]*</source>\n[ ]*<translation type=\"unfinished\"" entries "${content}")
  string(APPEND failures "${unfinishedCount} unfinished translation(s):\n")
  foreach(entry ${entries})
    string(REGEX REPLACE "<source>([^<]*)</source>.*" "\\1" text "${entry}")
    string(REPLACE "<semicolon>" ";" text "${text}")
    string(APPEND failures "  ${text}\n")
  endforeach()
endif()

execute_process(COMMAND ${LRELEASE} ${copy} -qm ${WORK_DIR}/czech_cs.qm
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lrelease failed (${status}):\n${out}${err}")
endif()
if(NOT "${out}${err}" MATCHES "Generated [0-9]+ translation\\(s\\) \\([0-9]+ finished and 0 unfinished\\)")
  string(APPEND failures "lrelease reports unfinished translations:\n${out}${err}")
endif()
if("${out}${err}" MATCHES "untranslated")
  string(APPEND failures "lrelease ignored untranslated texts:\n${out}${err}")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "every text of the sources has a finished Czech translation")

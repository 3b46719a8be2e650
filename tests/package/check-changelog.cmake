# The Debian changelog made from CHANGELOG.md (cmake/changelog.cmake), on small changelogs: the
# text and the date of a good one, checked by dpkg-parsechangelog too when it is installed, and the
# files it must refuse, a version bump without its entry first.
#
#   cmake -DSCRIPT=cmake/changelog.cmake -DWORK=DIR -P check-changelog.cmake
set(failures 0)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(maintainer "Jana Novakova <jana@example.org>")

# Runs the script on text as CHANGELOG.md for version; sets ok, output and message.
function(make_changelog name text version)
  file(WRITE "${WORK}/${name}.md" "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${WORK}/${name}.md -DVERSION=${version}
                          "-DMAINTAINER=${maintainer}" -DOUTPUT=${WORK}/${name}.changelog -P ${SCRIPT}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(status EQUAL 0)
    set(ok TRUE PARENT_SCOPE)
    file(READ "${WORK}/${name}.changelog" output)
    set(output "${output}" PARENT_SCOPE)
  else()
    set(ok FALSE PARENT_SCOPE)
  endif()
  string(REGEX REPLACE "[ \n]+" " " err "${err}")
  set(message "${out}${err}" PARENT_SCOPE)
endfunction()

macro(fail text)
  message("FAIL: ${text}")
  math(EXPR failures "${failures} + 1")
endmacro()

# Two releases: items wrapped to 80 columns, continued lines joined, code quotes dropped, the
# characters that CMake lists would take (a semicolon, brackets) kept, and the weekdays right
# (a leap day among them).
make_changelog(good [=[# Changelog

Words about the file, not a release.

## 1.2.0 - 2027-01-08

- A change whose line is long enough to be wrapped somewhere near the seventy-sixth column, [really]; yes.
- Second
  continued `code`.

## 1.1.0 - 2024-02-29

- Leap day.
]=] 1.2.0)
set(expected [=[hba1c (1.2.0) unstable; urgency=medium

  * A change whose line is long enough to be wrapped somewhere near the
    seventy-sixth column, [really]; yes.
  * Second continued code.

 -- Jana Novakova <jana@example.org>  Fri, 08 Jan 2027 00:00:00 +0000

hba1c (1.1.0) unstable; urgency=medium

  * Leap day.

 -- Jana Novakova <jana@example.org>  Thu, 29 Feb 2024 00:00:00 +0000
]=])
if(NOT ok)
  fail("a good changelog is refused: ${message}")
elseif(NOT output STREQUAL expected)
  fail("the changelog reads\n${output}\ninstead of\n${expected}")
elseif(NOT message MATCHES "epoch 1799366400")
  fail("the release date is not 1799366400 seconds after 1970: ${message}")
else()
  message("PASS: a changelog of two releases")
endif()

find_program(PARSECHANGELOG dpkg-parsechangelog)
if(ok AND PARSECHANGELOG)
  execute_process(COMMAND ${PARSECHANGELOG} -l ${WORK}/good.changelog --format rfc822 --all
                  RESULT_VARIABLE status OUTPUT_VARIABLE fields ERROR_VARIABLE err)
  string(REGEX MATCHALL "\n(Version|Timestamp): [^\n]*" versions "\n${fields}")
  string(REPLACE "\n" "" versions "${versions}")
  if(NOT status EQUAL 0 OR NOT err STREQUAL ""
     OR NOT versions STREQUAL "Version: 1.2.0;Timestamp: 1799366400;Version: 1.1.0;Timestamp: 1709164800")
    fail("dpkg-parsechangelog reads '${versions}': ${err}")
  else()
    message("PASS: dpkg-parsechangelog reads it without a warning")
  endif()
elseif(NOT PARSECHANGELOG)
  message("SKIP: dpkg-parsechangelog is not installed (dpkg-dev)")
endif()

# Files to refuse, each with a piece of the message that says why.
set(refused
  "a version bump without its entry|## 1.2.0 - 2027-01-08\n\n- A change.\n|1.3.0|begins with release 1.2.0, but project() says 1.3.0"
  "a heading without a date|## 1.2.0\n\n- A change.\n|1.2.0|.md:1: a release heading reads"
  "a date that is none|## 1.2.0 - 2027-13-01\n\n- A change.\n|1.2.0|.md:1: 2027-13-01 is not a date"
  "a release without a change|## 1.2.0 - 2027-01-08\n\n## 1.1.0 - 2026-12-18\n\n- A change.\n|1.2.0|.md:1: the entry 1.2.0 lists no change"
  "a change that is no list item|## 1.2.0 - 2027-01-08\n\nA change.\n|1.2.0|.md:3: a release lists its changes"
  "no release at all|# Changelog\n\nNothing yet.\n|1.2.0|no release heading")
set(index 0)
foreach(case IN LISTS refused)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 text)
  list(GET fields 2 version)
  list(GET fields 3 why)
  string(REPLACE "\\n" "\n" text "${text}")
  math(EXPR index "${index} + 1")
  make_changelog(refused${index} "${text}" ${version})
  string(FIND "${message}" "${why}" at)
  if(ok)
    fail("${name}: taken")
  elseif(at EQUAL -1)
    fail("${name}: refused without '${why}': ${message}")
  else()
    message("PASS: ${name} is refused")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} check(s) of the changelog failed")
endif()

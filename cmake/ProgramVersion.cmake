# Writes the source that holds the program's version: the project version,
# and, when the sources are a git checkout, the description of the commit
# they were built from. Runs at every build (not only at configure time), so
# that a new commit shows in the next build; the file is rewritten only when
# the text changes, so that nothing recompiles needlessly.
#
#   cmake -DVERSION=<x.y> -DSOURCE_DIR=<dir> -DOUTPUT=<file.cpp> -P ProgramVersion.cmake

set(description "")
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" describe --tags --always --dirty
    OUTPUT_VARIABLE description
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    set(description "")
  endif()
endif()

if(description)
  set(PROGRAM_VERSION_TEXT "${VERSION} (git ${description})")
else()
  set(PROGRAM_VERSION_TEXT "${VERSION}")
endif()

file(CONFIGURE OUTPUT "${OUTPUT}.new" CONTENT [=[
// Written by the build (cmake/ProgramVersion.cmake); do not edit.
#include "platform/ProgramVersion.h"

const char* ProgramVersion()
{
    return "@PROGRAM_VERSION_TEXT@";
}
]=] @ONLY)
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT}.new" "${OUTPUT}")
file(REMOVE "${OUTPUT}.new")

# Version, build number and source revision baked into the application.
set(ZANDEL_BUILD_NUMBER "7" CACHE STRING "Build number")
set(ZANDEL_COMMIT "" CACHE STRING "Source revision (12 hex digits); read from git when empty")
if(NOT ZANDEL_COMMIT)
  execute_process(COMMAND git rev-parse --short=12 HEAD
    WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}
    OUTPUT_VARIABLE _zandel_commit OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE _zandel_git_rc ERROR_QUIET)
  if(_zandel_git_rc EQUAL 0 AND _zandel_commit MATCHES "^[0-9a-f]+$")
    set(ZANDEL_COMMIT_RESOLVED "${_zandel_commit}")
  else()
    set(ZANDEL_COMMIT_RESOLVED "000000000000")
  endif()
else()
  set(ZANDEL_COMMIT_RESOLVED "${ZANDEL_COMMIT}")
endif()
set(ZANDEL_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_config.h.in ${ZANDEL_GENERATED_DIR}/zandel/build_config.h @ONLY)

# The time a build stands for, as seconds since 1970: SOURCE_DATE_EPOCH when the caller
# sets it, else the last commit's time, else the time of the top CMakeLists.txt (a tree
# without git). Dates in the package come from it, so two builds of one commit agree.
function(langfiler_source_date_epoch source_dir out)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(${out} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()
  find_program(GIT_PROGRAM git)
  if(GIT_PROGRAM)
    execute_process(
      COMMAND ${GIT_PROGRAM} -C ${source_dir} log -1 --format=%ct
      OUTPUT_VARIABLE epoch
      OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status
      ERROR_QUIET)
    if(status EQUAL 0 AND epoch MATCHES "^[0-9]+$")
      set(${out} "${epoch}" PARENT_SCOPE)
      return()
    endif()
  endif()
  file(TIMESTAMP ${source_dir}/CMakeLists.txt epoch "%s" UTC)
  set(${out} "${epoch}" PARENT_SCOPE)
endfunction()

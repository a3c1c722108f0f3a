# Writes the package's changelog.gz at build time: one entry for this version, dated by
# the source date (see SourceDateEpoch.cmake). Run with cmake -P and
#   -DSOURCE_DIR= -DPACKAGE= -DVERSION= -DMAINTAINER= -DGZIP= -DOUTPUT=
# The file is rewritten only when its text changes, so an unchanged tree installs the
# same bytes with the same time.
include(${CMAKE_CURRENT_LIST_DIR}/SourceDateEpoch.cmake)

langfiler_source_date_epoch(${SOURCE_DIR} epoch)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)

set(text "${PACKAGE} (${VERSION}) unstable; urgency=medium

  * Release ${VERSION}.

 -- ${MAINTAINER}  ${date}
")

set(plain ${OUTPUT}.txt)
file(WRITE ${plain}.new "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${plain}.new ${plain}
                RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
if(differs OR NOT EXISTS ${OUTPUT})
  file(RENAME ${plain}.new ${plain})
  execute_process(COMMAND ${GZIP} -9 -n -c ${plain} OUTPUT_FILE ${OUTPUT} COMMAND_ERROR_IS_FATAL ANY)
else()
  file(REMOVE ${plain}.new)
endif()

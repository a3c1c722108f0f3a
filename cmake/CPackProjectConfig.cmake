# Read by cpack when it makes a package: the times in the archive come from the source
# date, so two packages of one commit are the same bytes.
include(${CMAKE_CURRENT_LIST_DIR}/SourceDateEpoch.cmake)
langfiler_source_date_epoch(${CPACK_LANGFILER_SOURCE_DIR} epoch)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
# dpkg-shlibdeps then looks for the libraries of the package's architecture, not the
# machine's, and names their packages.
if(CPACK_LANGFILER_DEBIAN_ARCH)
  set(ENV{DEB_HOST_ARCH} ${CPACK_LANGFILER_DEBIAN_ARCH})
endif()

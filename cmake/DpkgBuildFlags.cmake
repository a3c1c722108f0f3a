# Optimised builds take Debian's build flags with every hardening feature, as a Debian
# package is built: stack protector, fortified functions, read-only relocations,
# immediate binding, PIE. Not for the sanitizer and fuzz builds, which bring checks of
# their own, nor unoptimised ones, where fortify does nothing.
if(NOT LANGFILER_DPKG_BUILDFLAGS OR LANGFILER_SANITIZE OR LANGFILER_FUZZ)
  return()
endif()
if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  return()
endif()
find_program(DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS_PROGRAM)
  message(STATUS "dpkg-buildflags not found (dpkg-dev): building without Debian's hardening flags")
  return()
endif()

# Run in the source folder, so that -ffile-prefix-map maps it to "." and the binaries
# do not depend on where the tree was checked out. Options the caller sets in
# DEB_BUILD_MAINT_OPTIONS come after hardening=+all and so take precedence. A cross
# build asks for the flags of its target's architecture.
set(host_arch)
if(LANGFILER_DEBIAN_ARCH)
  set(host_arch DEB_HOST_ARCH=${LANGFILER_DEBIAN_ARCH})
endif()
function(langfiler_dpkg_buildflags name out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all $ENV{DEB_BUILD_MAINT_OPTIONS}"
            ${host_arch} ${DPKG_BUILDFLAGS_PROGRAM} --get ${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

langfiler_dpkg_buildflags(CPPFLAGS cppflags)
langfiler_dpkg_buildflags(CXXFLAGS cxxflags)
langfiler_dpkg_buildflags(LDFLAGS ldflags)
message(STATUS "Debian build flags: ${cppflags} ${cxxflags} ${ldflags}")

# Ahead of the build type's own flags, as dpkg-buildflags' CXXFLAGS are meant to be. The
# build folder maps to "." as well (GCC tries the last map first), so a programs-only
# build elsewhere makes the same bytes as the full one.
string(PREPEND CMAKE_CXX_FLAGS "${cppflags} ${cxxflags} -ffile-prefix-map=${PROJECT_BINARY_DIR}=. ")
string(PREPEND CMAKE_EXE_LINKER_FLAGS "${ldflags} ")

# GCC on Debian makes PIE by default; this asks for it from any compiler.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

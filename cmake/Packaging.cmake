# Install rules and the Debian package.
include(GNUInstallDirs)

install(TARGETS langfiler tamzorin DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian installs manual pages compressed; -n keeps the archive free of a time stamp
# so that two builds of one page give the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(manual_pages langfiler.1 tamzorin.1)
set(compressed_pages)
foreach(page IN LISTS manual_pages)
  set(source ${PROJECT_SOURCE_DIR}/man/${page})
  set(compressed ${PROJECT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${source} > ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing manual page ${page}"
    VERBATIM)
  list(APPEND compressed_pages ${compressed})
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Bash completion of each program's options, where bash-completion looks for them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/completions/ DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        FILES_MATCHING PATTERN "*" PATTERN "*.sh" EXCLUDE)

set(LANGFILER_PACKAGE_MAINTAINER "Brivanta language kit maintainers <langkit@brivanta.invalid>"
    CACHE STRING "Maintainer named in the Debian package")

# The package's documents, where Debian looks for them: the copyright, a changelog of
# this version dated by the last commit, and the README for those who run the programs
# (the tree's README is for building them).
set(package_name brivanta-langkit)
set(package_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package_name})
set(changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
add_custom_target(changelog ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DPACKAGE=${package_name}
          -DVERSION=${PROJECT_VERSION} "-DMAINTAINER=${LANGFILER_PACKAGE_MAINTAINER}"
          -DGZIP=${GZIP_PROGRAM} -DOUTPUT=${changelog}
          -P ${PROJECT_SOURCE_DIR}/cmake/Changelog.cmake
  BYPRODUCTS ${changelog}
  COMMENT "Writing the changelog of ${PROJECT_VERSION}"
  VERBATIM)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog} ${PROJECT_SOURCE_DIR}/packaging/README.md
        DESTINATION ${package_docdir})
# The pictures, so that the README's links work where it is installed.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${package_docdir}/docs
        FILES_MATCHING PATTERN "*.png")

set(CPACK_PACKAGE_NAME ${package_name})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${LANGFILER_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Brivanta language development kit: LangFiler and Tamzorin")
set(CPACK_PACKAGE_DESCRIPTION
    "Two small programs for the sysop or language author of a Brivanta bulletin
board. LangFiler, the Brivanta Language File Manager, keeps langfile.dat, a
flat file of language objects (description, language name, menu path, access
code and the terminal emulations the language supports), in a full-screen
text interface: add and edit records in a form, list them ten to a page, sort
the file in place by language name, menu name or type. Tamzorin builds a
Brivanta v2.0x menu set, NAME.DSP and NAME.DSI, from the menu source files
5002 to 5500 of the current folder.")
set(CPACK_STRIP_FILES ON)
# Reproducible packages: cpack dates the archive by SOURCE_DATE_EPOCH, which this file
# sets from the last commit when the caller has not.
set(CPACK_LANGFILER_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackProjectConfig.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A cross build (cmake/toolchains/) makes the package of its target's architecture.
if(LANGFILER_DEBIAN_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${LANGFILER_DEBIAN_ARCH})
  set(CPACK_LANGFILER_DEBIAN_ARCH ${LANGFILER_DEBIAN_ARCH})
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (dpkg-dev) names the libraries and versions the binaries really need:
# libc6, libstdc++6, libgcc-s1, libtinfo6 (the terminal's capabilities) and libvterm0
# (Tamzorin's preview) on Debian 12.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The terminal descriptions live in ncurses-base (essential); the rarer ones in ncurses-term.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ncurses-term")

include(CPack)

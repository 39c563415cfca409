# The Debian package of tamblo and tamblo-view, built by CPack from what
# `cmake --install` installs: `cpack -G DEB` in a build directory
# (scripts/package-check builds, checks, installs and removes it).
#
# Name, version and description come from project(); the dependencies on the
# shared libraries the programs link are found by dpkg-shlibdeps (dpkg-dev).
include(GNUInstallDirs)
find_program(GZIP_PROGRAM gzip REQUIRED)

set(TAMBLO_PACKAGE_MAINTAINER "tamblo maintainers <tamblo@example.org>"
  CACHE STRING "Maintainer named in the Debian package")

# The documentation Debian requires beside the programs: the copyright file
# and a changelog, both under /usr/share/doc/tamblo.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# A page of each of tamblo-book's levels, which its manual page points to.
install(FILES ${PROJECT_SOURCE_DIR}/docs/level-easy.png ${PROJECT_SOURCE_DIR}/docs/level-easy-plan.png
  ${PROJECT_SOURCE_DIR}/docs/level-medium.png ${PROJECT_SOURCE_DIR}/docs/level-hard.png
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(changelog ${PROJECT_BINARY_DIR}/changelog.Debian)
configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.Debian.in ${changelog} @ONLY)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -f -k ${changelog}
  DEPENDS ${changelog}
  VERBATIM)
add_custom_target(tamblo_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TAMBLO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary, then the long description; CPack indents its lines and turns
# the empty one into the " ." that Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"maze carved from a seed text, printed as a 3D picture
tamblo asks for a seed text of up to eight characters, carves a maze of
32 by 24 cells from it and draws the maze as a perspective picture, its walls
standing up as blocks. It writes the picture as one landscape page of PCL
raster graphics at 300 dpi to TAMBLO.LST, ready for a laser printer. The same
seed gives the same page, byte for byte, on every machine.

tamblo-view reads such a page back and writes it as a PNG, a greyscale
preview or a PDF for any printer, or reports on it.

tamblo-book prints whole sets of such mazes, each with its answer drawn over
the same picture and a plan seen from above if asked, as one PCL stream, one
PDF or a PNG per page.")
# tamblo-book sets its labels in DejaVu Sans; fontconfig takes another face
# where it is missing.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-dejavu-core)
include(CPack)

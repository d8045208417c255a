# Installation and packages (cpack in the build directory, or the release
# and windows presets' package steps).
#
# Windows (and the .zip): both executables and the documents side by side in
# one folder, so the start-up run writes next to the program as always.
# Linux (.tar.gz, .deb): the program in lib/scenario-builder/, a launcher in
# bin/ that refuses the start-up run into a system folder and points to
# `scenario-builder run DIR`.
set(SB_DOCS README.md)
# The reference and the in-depth pages beside the guide, as the guide links them.
file(GLOB SB_DOCS_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md ${PROJECT_SOURCE_DIR}/docs/*.png)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  list(APPEND SB_DOCS LICENSE)
endif()

if(WIN32)
  install(TARGETS scenario-builder scenario-builder-console RUNTIME DESTINATION .)
  install(FILES ${SB_DOCS} DESTINATION .)
  install(FILES ${SB_DOCS_PAGES} DESTINATION docs)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x86_64)
else()
  install(TARGETS scenario-builder RUNTIME DESTINATION lib/scenario-builder)
  # `watch --serve` loads its web server from beside the program.
  if(TARGET scenario-builder-serve)
    install(TARGETS scenario-builder-serve LIBRARY DESTINATION lib/scenario-builder)
  endif()
  install(PROGRAMS packaging/scenario-builder.sh DESTINATION bin RENAME scenario-builder)
  install(FILES ${SB_DOCS} packaging/copyright DESTINATION share/doc/scenario-builder)
  install(FILES ${SB_DOCS_PAGES} DESTINATION share/doc/scenario-builder/docs)
  # man scenario-builder: the command reference, made at build time.
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/scenario-builder.1
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/docs/commands.md -DOUT=${PROJECT_BINARY_DIR}/scenario-builder.1
            -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/commands.md ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
    COMMENT "Writing the man page from docs/commands.md")
  add_custom_target(man_page ALL DEPENDS ${PROJECT_BINARY_DIR}/scenario-builder.1)
  install(FILES ${PROJECT_BINARY_DIR}/scenario-builder.1 DESTINATION share/man/man1)
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR})
endif()

set(CPACK_PACKAGE_NAME scenario-builder)
set(CPACK_PACKAGE_VENDOR "scenario-builder")
# Who answers for the package (the .deb's Maintainer field): set it when
# configuring a release, e.g. -DSB_MAINTAINER="Name <name@example.org>".
set(SB_MAINTAINER "scenario-builder maintainers <scenario-builder@localhost>"
    CACHE STRING "Name and address of the package's maintainer")
set(CPACK_PACKAGE_CONTACT "${SB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Scenario compiler of a train-driving simulator")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGE_FILE_NAME "scenario-builder-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME}")
# The .deb: what dpkg-shlibdeps finds (libc for the program, whose C++
# runtime is linked in; cpp-httplib for the web server module).
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The launcher finds the program at ../lib/scenario-builder from itself, so
# the layout is the same under any prefix; the .deb installs into /usr.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

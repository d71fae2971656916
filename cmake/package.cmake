# make package: one Debian package, orba_VERSION_ARCH.deb, of what cmake/install.cmake
# installs, under /usr, with its shared-library dependencies from dpkg-shlibdeps and the
# copyright and changelog files Debian wants beside the documentation.
set(ORBA_MAINTAINER "ORBA for Linux developers <orba@example.org>")
string(TIMESTAMP ORBA_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

# The changelog, compressed as Debian's tools compress it (no name or time in the gzip header).
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
                   COMMAND gzip -9nf -k ${CMAKE_BINARY_DIR}/debian/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog)
add_custom_target(orba-changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What lintian is told to accept, each with its reason (the file says it).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME orba)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orba)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "${ORBA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORBA_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "business forms on page printers, and their installer")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KERV lays out invoices, letters and other business forms from a strings
file and form files, in three builds for the printers' languages (kerv-8ii,
kerv-cn2, kerv-hp2). orba-install puts the product onto a disk from its
diskettes, orba-render shows KERV output as the printer prints it, orba-check
finds what would print or install wrong before it does, and a CUPS filter
prints it on any printer CUPS drives.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

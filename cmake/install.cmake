# Installation: the three engine programs into bin/, the manual page into share/man/man1/
# (with one page name per program, so that `man kerv-hp2` finds it too), and the form
# authors' reference into share/doc/orba/. CMAKE_INSTALL_PREFIX and DESTDIR are honoured.
include(GNUInstallDirs)

install(TARGETS kerv-8ii kerv-cn2 kerv-hp2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(ORBA_MAN1_DIR ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/docs/kerv.1 DESTINATION ${ORBA_MAN1_DIR})

# The program names are pages that include the one page.
foreach(build 8ii cn2 hp2)
  set(alias ${CMAKE_CURRENT_BINARY_DIR}/man/kerv-${build}.1)
  file(WRITE ${alias} ".so man1/kerv.1\n")
  install(FILES ${alias} DESTINATION ${ORBA_MAN1_DIR})
endforeach()

install(TARGETS orba-unzip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/orba-unzip.1 DESTINATION ${ORBA_MAN1_DIR})

install(FILES ${PROJECT_SOURCE_DIR}/docs/forms.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

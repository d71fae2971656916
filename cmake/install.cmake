# Installation: the three engine programs and the form authors' two tools into bin/, the
# manual page into share/man/man1/ (with one page name per program and tool, so that
# `man kerv-hp2` finds it too), and the form authors' reference into share/doc/orba/.
# CMAKE_INSTALL_PREFIX and DESTDIR are honoured.
include(GNUInstallDirs)

install(TARGETS kerv-8ii kerv-cn2 kerv-hp2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The form authors' tools: printer bytes in the sequence notation, addendum files from text.
install(TARGETS kerv-notation kerv-addendum RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(ORBA_MAN1_DIR ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/docs/kerv.1 DESTINATION ${ORBA_MAN1_DIR})

# The program names are pages that include the one page.
foreach(program kerv-8ii kerv-cn2 kerv-hp2 kerv-notation kerv-addendum)
  set(alias ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1)
  file(WRITE ${alias} ".so man1/kerv.1\n")
  install(FILES ${alias} DESTINATION ${ORBA_MAN1_DIR})
endforeach()

install(TARGETS orba-unzip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/orba-unzip.1 DESTINATION ${ORBA_MAN1_DIR})

# The previewer: KERV output as the printer prints it.
install(TARGETS orba-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/orba-render.1 DESTINATION ${ORBA_MAN1_DIR})

install(FILES ${PROJECT_SOURCE_DIR}/docs/forms.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(TARGETS orba-install RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/orba-install.1 DESTINATION ${ORBA_MAN1_DIR})

# The checker: forms, addenda, strings files and INSTALL.CTL, before they print or install.
install(TARGETS orba-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/orba-check.1 DESTINATION ${ORBA_MAN1_DIR})

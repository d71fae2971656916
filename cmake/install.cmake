# Installation: the three engine programs and the form authors' two tools into bin/, the
# manual pages compressed into share/man/man1/ (with one page name per program and tool, a
# link to the page, so that `man kerv-hp2` finds it too), and the form authors' reference
# into share/doc/orba/.
# CMAKE_INSTALL_PREFIX and DESTDIR are honoured.
include(GNUInstallDirs)

install(TARGETS kerv-8ii kerv-cn2 kerv-hp2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The form authors' tools: printer bytes in the sequence notation, addendum files from text.
install(TARGETS kerv-notation kerv-addendum RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(ORBA_MAN1_DIR ${CMAKE_INSTALL_MANDIR}/man1)
set(ORBA_MAN_BUILD_DIR ${CMAKE_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${ORBA_MAN_BUILD_DIR})
# docs/PAGE.1 installed as PAGE.1.gz (compressed as Debian's tools do: no name or time).
set(ORBA_MAN_PAGES "")
function(orba_install_man page)
  set(gz ${ORBA_MAN_BUILD_DIR}/${page}.1.gz)
  add_custom_command(OUTPUT ${gz} COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/docs/${page}.1 > ${gz}
                     DEPENDS ${PROJECT_SOURCE_DIR}/docs/${page}.1)
  set_property(GLOBAL APPEND PROPERTY ORBA_MAN_PAGES ${gz})
  install(FILES ${gz} DESTINATION ${ORBA_MAN1_DIR})
endfunction()
orba_install_man(kerv)

# The program names are links to the one page.
foreach(program kerv-8ii kerv-cn2 kerv-hp2 kerv-notation kerv-addendum)
  file(CREATE_LINK kerv.1.gz ${ORBA_MAN_BUILD_DIR}/${program}.1.gz SYMBOLIC)
  install(FILES ${ORBA_MAN_BUILD_DIR}/${program}.1.gz DESTINATION ${ORBA_MAN1_DIR})
endforeach()

install(TARGETS orba-unzip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
orba_install_man(orba-unzip)

# The previewer: KERV output as the printer prints it.
install(TARGETS orba-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
orba_install_man(orba-render)

install(FILES ${PROJECT_SOURCE_DIR}/docs/forms.md ${PROJECT_SOURCE_DIR}/docs/printing.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(TARGETS orba-install RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
orba_install_man(orba-install)

# The checker: forms, addenda, strings files and INSTALL.CTL, before they print or install.
install(TARGETS orba-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
orba_install_man(orba-check)

# The CUPS filter where CUPS runs filters from, its MIME types and conversions where CUPS
# reads them (a prefix other than /usr puts them where only a cupsd told so looks).
install(TARGETS orbatopdf RUNTIME DESTINATION lib/cups/filter)
install(FILES ${ORBA_CUPS_DIR}/orba.types ${PROJECT_SOURCE_DIR}/cups/orba.convs
        DESTINATION ${CMAKE_INSTALL_DATADIR}/cups/mime)

get_property(ORBA_MAN_PAGES GLOBAL PROPERTY ORBA_MAN_PAGES)
add_custom_target(orba-man-pages ALL DEPENDS ${ORBA_MAN_PAGES})

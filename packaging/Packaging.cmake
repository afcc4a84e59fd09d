# Installation and the Debian package.
#
# The program reads konf.ini, konf1.txt and konf2.txt from its own directory.
# Installed, that directory is /usr/lib/pellmor, where those three names link
# to /etc/pellmor, the place an administrator expects configuration; /usr/bin
# holds links to the programs.

set(PELLMOR_PROGRAM_DIR lib/pellmor)
# The tools read the konf.ini the program reads. Run through the links in
# /usr/bin they find the program beside them; a copy of a tool in a bin
# folder finds it from there (../lib/pellmor), under whatever prefix.
file(RELATIVE_PATH program_from_bindir /${CMAKE_INSTALL_BINDIR} /${PELLMOR_PROGRAM_DIR})
target_compile_definitions(pellmor_konf_files PRIVATE PELLMOR_PROGRAM_FROM_BINDIR="${program_from_bindir}")
set(links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${links}/bin ${links}/program)
file(CREATE_LINK ../${PELLMOR_PROGRAM_DIR}/pellmor ${links}/bin/pellmor SYMBOLIC)
file(CREATE_LINK ../${PELLMOR_PROGRAM_DIR}/pellmor-konf ${links}/bin/pellmor-konf SYMBOLIC)
file(CREATE_LINK ../${PELLMOR_PROGRAM_DIR}/pellmor-import ${links}/bin/pellmor-import SYMBOLIC)
foreach(name konf.ini konf1.txt konf2.txt)
  file(CREATE_LINK /etc/pellmor/${name} ${links}/program/${name} SYMBOLIC)
endforeach()

# pellmor-import lies beside the program, so that without --into it finds the
# konf.ini the program reads.
install(TARGETS pellmor pellmor-konf pellmor-import RUNTIME DESTINATION ${PELLMOR_PROGRAM_DIR})
install(FILES ${links}/bin/pellmor ${links}/bin/pellmor-konf ${links}/bin/pellmor-import DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${links}/program/konf.ini ${links}/program/konf1.txt ${links}/program/konf2.txt
        DESTINATION ${PELLMOR_PROGRAM_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/tools/demo/konf1.txt ${PROJECT_SOURCE_DIR}/tools/demo/konf2.txt
        DESTINATION /etc/pellmor)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pellmor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The manual pages, written as roff in packaging/man; the version filled in
# and compressed as Debian wants them (gzip -9n: no name, no time stamp).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(manual_pages)
foreach(name pellmor pellmor-konf pellmor-import pellmor-demo-db)
  set(page ${CMAKE_BINARY_DIR}/man/${name}.1)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${name}.1 ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
                     COMMAND ${GZIP_PROGRAM} -9 -n -c ${page} > ${page}.gz
                     DEPENDS ${page}
                     COMMENT "Compressing the manual page ${name}.1")
  list(APPEND manual_pages ${page}.gz)
endforeach()
add_custom_target(pellmor-man ALL DEPENDS ${manual_pages})
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pellmor.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellmor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Pellmor developers <pellmor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Audit tool for the meter-reading records of billing data")
set(CPACK_PACKAGE_DESCRIPTION
    "Checks which installations have readings of a configured meter-reading type, shows the readings of one installation, runs the auditors' own cross tabs, exports result grids to a spreadsheet and downloads joined data to semicolon-separated files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window system plugin is loaded at run time, so no library dependency names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-calc | xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/conffiles)
include(CPack)

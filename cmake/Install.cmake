# Installed layout:
#   bin/tessal
#   libexec/tessaline/tessal-pubserver, tessal-register
#   share/tessaline/help/, share/tessaline/install-driver
#   share/applications/tessaline.desktop, share/icons/hicolor/<n>x<n>/apps/tessaline.png
#   share/man/man1/tessal.1
set(TESSALINE_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/tessaline)
set(TESSALINE_DATADIR ${CMAKE_INSTALL_DATADIR}/tessaline)

install(TARGETS tessal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tessal-pubserver tessal-register RUNTIME DESTINATION ${TESSALINE_LIBEXECDIR})

install(DIRECTORY ${CMAKE_SOURCE_DIR}/help/ DESTINATION ${TESSALINE_DATADIR}/help)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/install-driver DESTINATION ${TESSALINE_DATADIR} OPTIONAL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tessaline.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tessal.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
foreach(size 16 32 48 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/main/tessaline-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tessaline.png)
endforeach()

# A Debian package whose post-install sets up the printer and the server
# registration, and whose post-removal drops that registration again.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaline)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tessaline developers <dev@tessaline.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Publisher to PDF converter")
set(CPACK_PACKAGE_DESCRIPTION "Converts Publisher documents (.pub) into PDF files, in batches from a window or one at a time from the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION office)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time or run as programs, so shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libgs10, cups, cups-client, cups-bsd, fonts-liberation2, fonts-crosextra-carlito, fonts-crosextra-caladea, fonts-dejavu-core, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/postinst ${CMAKE_SOURCE_DIR}/packaging/postrm)
include(CPack)

# Installed layout:
#   bin/tessal, bin/tessal-thumbnailer
#   libexec/tessaline/tessal-pubserver, tessal-pdfwrite, tessal-register
#   share/tessaline/help/, share/tessaline/install-driver, share/tessaline/convert-archive-shard
#   share/applications/tessaline.desktop, share/icons/hicolor/<n>x<n>/apps/tessaline.png
#   share/thumbnailers/tessaline.thumbnailer, share/metainfo/org.example.tessaline.metainfo.xml
#   share/man/man1/tessal.1, tessal-thumbnailer.1
# The Debian package (debian/) installs this layout; its maintainer scripts
# set up the printer and register the installed server.
set(TESSALINE_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/tessaline)
set(TESSALINE_DATADIR ${CMAKE_INSTALL_DATADIR}/tessaline)

# The thumbnailer is in the search path: a .thumbnailer file names its
# program without a folder.
install(TARGETS tessal tessal-thumbnailer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tessal-pubserver tessal-pdfwrite tessal-register RUNTIME DESTINATION ${TESSALINE_LIBEXECDIR})

install(DIRECTORY ${CMAKE_SOURCE_DIR}/help/ DESTINATION ${TESSALINE_DATADIR}/help)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/install-driver DESTINATION ${TESSALINE_DATADIR} OPTIONAL)
# The job script of docs/archives.md, for schedulers on every machine.
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/convert-archive-shard DESTINATION ${TESSALINE_DATADIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tessaline.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tessaline.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/org.example.tessaline.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tessal.1 ${CMAKE_SOURCE_DIR}/packaging/tessal-thumbnailer.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
foreach(size 16 32 48 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/main/tessaline-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tessaline.png)
endforeach()

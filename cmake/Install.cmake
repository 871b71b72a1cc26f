# What `cmake --install` puts where: both programs, the desktop entry, the
# icon (SVG and PNGs drawn from it), the AppStream metainfo and the manual
# pages. The programs carry their help pages, texts and pictures compiled in,
# so an installed program finds them wherever the prefix is; the settings are
# looked for as they are when the program runs from the build folder.

include(GNUInstallDirs)

set(QUILLBOX_DESKTOP_ID org.quillbox.quillbox)
# The metainfo names a home page and the screenshots under it.
set(QUILLBOX_HOMEPAGE "https://quillbox.example.org" CACHE STRING
    "Home page named in the AppStream metainfo; its screenshots/ holds docs/screenshots")

set(generated ${PROJECT_BINARY_DIR}/install)
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/${QUILLBOX_DESKTOP_ID}.metainfo.xml.in
               ${generated}/${QUILLBOX_DESKTOP_ID}.metainfo.xml @ONLY)

install(TARGETS quillbox quillbox-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/${QUILLBOX_DESKTOP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated}/${QUILLBOX_DESKTOP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the SVG as it is, and the usual hicolor sizes drawn from it.
set(icon_svg ${PROJECT_SOURCE_DIR}/resources/icons/quillbox.svg)
set(icon_sizes 16 22 24 32 48 64 128 256 512)
set(icon_pngs)
foreach(size IN LISTS icon_sizes)
  list(APPEND icon_pngs ${generated}/icons/${size}x${size}.png)
endforeach()
add_custom_command(OUTPUT ${icon_pngs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons
  COMMAND render_icon ${icon_svg} ${generated}/icons ${icon_sizes}
  DEPENDS render_icon ${icon_svg}
  COMMENT "Drawing the icon in its sizes"
  VERBATIM)
add_custom_target(icon_pngs ALL DEPENDS ${icon_pngs})
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${QUILLBOX_DESKTOP_ID}.svg)
foreach(size IN LISTS icon_sizes)
  install(FILES ${generated}/icons/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${QUILLBOX_DESKTOP_ID}.png)
endforeach()

# The manual pages, with this version and date, compressed as Debian keeps them.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(man_pages)
foreach(page quillbox.1 quillbox-cli.1)
  configure_file(${PROJECT_SOURCE_DIR}/resources/man/${page}.in ${generated}/man/${page} @ONLY)
  add_custom_command(OUTPUT ${generated}/man/${page}.gz
    COMMAND ${GZIP_PROGRAM} -9nkf ${generated}/man/${page}
    DEPENDS ${generated}/man/${page}
    VERBATIM)
  list(APPEND man_pages ${generated}/man/${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Bash completion of quillbox-cli, where bash-completion loads it on demand.
install(FILES ${PROJECT_SOURCE_DIR}/resources/completion/quillbox-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME quillbox-cli)

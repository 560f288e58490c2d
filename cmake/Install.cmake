# SPDX-License-Identifier: GPL-3.0-or-later
# Installing Orvel: `cmake --install build --prefix P` puts the programs in P/bin,
# the help file in P/share/orvel, the browser modules in P/lib/orvel, and the
# desktop entry, icons and metainfo where the desktop looks for them. `cpack -G DEB`
# in the build folder makes a Debian package of the same.

# The licence, as an SPDX expression for the metainfo: our own files are under the
# GPL version 3 or later; the editing control linked into the programs brings
# GPL-3.0-only (its Qt layer), HPND (the Scintilla core) and public-domain files.
set(ORVEL_LICENSE "GPL-3.0-or-later AND GPL-3.0-only AND HPND AND LicenseRef-public-domain")
set(ORVEL_HOMEPAGE "https://orvel.org" CACHE STRING "The project's web site, for the metainfo")

install(TARGETS orvel pathlet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS orvel_browser pathlet_browser orvel_ftp_backend LIBRARY DESTINATION ${ORVEL_INSTALL_MODULEDIR})
# The browser modules call no C library function themselves (all of it goes
# through the toolkit), so the linker's --as-needed drops the C library from
# what they need; the installed modules name it, as Debian wants of every
# shared object, so that its symbol versions are bound to it.
foreach(_module orvel_browser pathlet_browser)
  target_link_libraries(${_module} PRIVATE "-Wl,--push-state,--no-as-needed,-lc,--pop-state")
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/orvel3hlp.htm DESTINATION ${ORVEL_INSTALL_DATADIR})

# The manual pages, the copyright file in the machine-readable Debian format and
# the changelog; the compressed files are made as Debian wants them (gzip -9n:
# the smallest, with no name or time stamp inside).
set(_docs ${CMAKE_BINARY_DIR}/doc)
configure_file(${CMAKE_SOURCE_DIR}/resources/debian/changelog.in ${_docs}/changelog @ONLY)
set(_gzipped "")
foreach(_source IN ITEMS ${_docs}/changelog ${CMAKE_SOURCE_DIR}/resources/man/orvel.1
                         ${CMAKE_SOURCE_DIR}/resources/man/pathlet.1)
  get_filename_component(_name ${_source} NAME)
  add_custom_command(OUTPUT ${_docs}/${_name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${_source} ${_docs}/${_name}.tmp
    COMMAND gzip -9nf ${_docs}/${_name}.tmp
    COMMAND ${CMAKE_COMMAND} -E rename ${_docs}/${_name}.tmp.gz ${_docs}/${_name}.gz
    DEPENDS ${_source} VERBATIM)
  list(APPEND _gzipped ${_docs}/${_name}.gz)
endforeach()
add_custom_target(orvel_docs ALL DEPENDS ${_gzipped})
install(FILES ${_docs}/orvel.1.gz ${_docs}/pathlet.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/copyright ${_docs}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvel)

set(_desktop ${CMAKE_BINARY_DIR}/desktop)
configure_file(${CMAKE_SOURCE_DIR}/resources/desktop/orvel.desktop.in ${_desktop}/${ORVEL_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/desktop/orvel.metainfo.xml.in ${_desktop}/${ORVEL_APP_ID}.metainfo.xml
  @ONLY)
install(FILES ${_desktop}/${ORVEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_desktop}/${ORVEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icons, drawn by tools/drawpictures.
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/orvel-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${ORVEL_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/orvel.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${ORVEL_APP_ID}.svg)

# The Debian package; its dependencies are worked out from the installed programs.
set(CPACK_PACKAGE_NAME orvel)
set(CPACK_PACKAGE_VENDOR "Drumlo")
set(CPACK_PACKAGE_CONTACT "Orvel developers <developers@orvel.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor for web pages written by hand, with its help viewer")
# Lines of the long description stay under 80 characters, as Debian asks.
set(CPACK_PACKAGE_DESCRIPTION "Orvel keeps many plain-text and HTML documents open at once, colours tags,
quoted values and comments as you type, and saves every file back byte for
byte. It writes tags, links, images, lists, tables, style sheets and frame
pages, checks spelling, previews pages and uploads them by FTP.
Pathlet, its help viewer, comes with it.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Loaded by the toolkit, not linked: the window system plugin, and a font for the editor.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "hunspell-en-us | hunspell-dictionary, wamerican")
# The modules are loaded at run time, not linked: shlibdeps sees their needs too.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_PREFIX}/${ORVEL_INSTALL_MODULEDIR})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ORVEL_HOMEPAGE})
set(CPACK_GENERATOR DEB)
include(CPack)

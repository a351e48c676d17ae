# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` lays out besides the two programs (installed with their targets), and the
# Debian package that CPack makes of it. The programs find their data relative to themselves
# (bin/../share/velmora), so the installed tree may move as a whole.

set(velmora_data ${CMAKE_INSTALL_DATADIR}/velmora)

# The user guide, opened by the Help button and the menu, with the pictures it shows.
install(FILES ${PROJECT_SOURCE_DIR}/docs/user-guide.html DESTINATION ${velmora_data})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${velmora_data} FILES_MATCHING PATTERN "*.png")

# The desktop entry ("Open with Velmora" for videos), its icon in every size, and the AppStream
# description of the program for software centres.
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/${VELMORA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/${VELMORA_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${VELMORA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${VELMORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# ---- the Debian packages: cpack -G DEB in a release build folder ----
# Two packages from one build: velmora, the window with its data, and velmora-cli, the command
# line with its manual page and shell completions, which needs no graphical library.
set(VELMORA_DEB_VERSION ${PROJECT_VERSION}-1)
execute_process(COMMAND date -u -R -d ${VELMORA_RELEASE_DATE}
                OUTPUT_VARIABLE VELMORA_RELEASE_DATE_RFC OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u +%s -d ${VELMORA_RELEASE_DATE}
                OUTPUT_VARIABLE VELMORA_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/changelog.Debian.in ${PROJECT_BINARY_DIR}/debian/changelog.Debian
               @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
  COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/debian/changelog.Debian
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.Debian
  VERBATIM)
add_custom_target(velmora_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
# Each package's copyright and change log, where Debian keeps them, and its lintian overrides.
# They are Debian's files: `cmake --install` to a prefix leaves them out, only the packages carry
# them.
foreach(component velmora cli)
  set(package velmora)
  if(component STREQUAL cli)
    set(package velmora-cli)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
  # What lintian is told not to report for this package, each with the reason.
  install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/${package}.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR Brindlewick)
set(CPACK_PACKAGE_CONTACT "Brindlewick <support@brindlewick.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL velmora cli)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://brindlewick.org/velmora/)
# The libraries the programs link are found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_VELMORA_PACKAGE_NAME velmora)
string(CONCAT CPACK_DEBIAN_VELMORA_DESCRIPTION
  "turns a video into still pictures\n"
  "Velmora takes still pictures from a stretch of a video and writes them as\n"
  "numbered picture files (JPEG, BMP, GIF, TGA, TIFF, PCX, PNG, ICO) or as one\n"
  "animated GIF, with a chosen picture size and colour effect. Its window\n"
  "previews the video and marks the part to convert.\n"
  ".\n"
  "The same conversion from scripts is in the package velmora-cli.")
# Qt's platform plugins are loaded at run time, so no library names them; the Wayland one lets
# the window open on a Wayland desktop without X.
# libavfilter is loaded by name when an animated GIF is filtered, so no link names it either:
# Debian's package of that major version.
string(REGEX MATCH "^[0-9]+" velmora_avfilter_major "${AVFILTER_VERSION}")
set(velmora_avfilter_package "libavfilter${velmora_avfilter_major}")
set(CPACK_DEBIAN_VELMORA_PACKAGE_DEPENDS "qt6-qpa-plugins, ${velmora_avfilter_package}")
# The window's type, and the desktop's handler of the Help button's page and the file manager.
# Qt's own texts of the window (standard buttons, the file dialogs) in the user's language; the
# program's texts are built into it.
set(CPACK_DEBIAN_VELMORA_PACKAGE_RECOMMENDS "qt6-wayland, fonts-liberation, xdg-utils, qt6-translations-l10n")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME velmora-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_SOURCE velmora)
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "${velmora_avfilter_package}")
string(CONCAT CPACK_DEBIAN_CLI_DESCRIPTION
  "turns a video into still pictures from the command line\n"
  "velmora-cli takes still pictures from a stretch of a video and writes them\n"
  "as numbered picture files (JPEG, BMP, GIF, TGA, TIFF, PCX, PNG, ICO) or as\n"
  "one animated GIF, with a chosen picture size and colour effect, for\n"
  "scripts and terminals. It needs no display and no graphical library, and\n"
  "writes the same files as the window of the package velmora.")

# The packages' file times are those of the commit they are built from (SOURCE_DATE_EPOCH, as
# reproducible builds set it), so that two builds of one commit give the same bytes: when it is
# not set, CPack takes the commit's date from git, or the release date outside a git checkout.
configure_file(${PROJECT_SOURCE_DIR}/cmake/CPackProjectConfig.cmake.in ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake
               @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)

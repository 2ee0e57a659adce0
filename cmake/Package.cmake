# What an installation holds besides the program and its own files (see
# src/shell and src/platform/db/udr): the desktop's menu entry, icon and
# software-centre description, the systemd user units of scheduled task
# files, the documentation; and the Debian package made from it.
#
#   cmake --install build --prefix /opt/quaxel     an installation anywhere
#   scripts/package.sh                             build/package/quaxel_<version>_amd64.deb
#   cpack --config build/CPackConfig.cmake -B DIR   the same into DIR, once the program is built

# Folders are made for everybody to read and for the owner alone to change:
# the program refuses an engine root that others could change.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The desktop entry, its icon in the hicolor theme (the drawing and the two
# sizes rendered from it by scripts/render-icons.sh) and the AppStream
# description of the program, named by its component id.
set(QUAXEL_APP_ID org.quaxel.Quaxel)
install(FILES ${PROJECT_SOURCE_DIR}/share/applications/quaxel.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/share/icons/quaxel.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size 48 256)
  install(FILES ${PROJECT_SOURCE_DIR}/share/icons/quaxel-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME quaxel.png)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/share/metainfo/${QUAXEL_APP_ID}.metainfo.xml
               ${PROJECT_BINARY_DIR}/share/metainfo/${QUAXEL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/share/metainfo/${QUAXEL_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# The user units that run a task file on a schedule, where the user's
# service manager finds them (share/systemd/user of the prefix: /usr, /usr/local
# and ~/.local all are). The service names the program by its installed path,
# known only when the installation runs (cmake --install --prefix, or the
# package's /usr).
install(FILES ${PROJECT_SOURCE_DIR}/share/systemd/quaxel-task@.timer DESTINATION share/systemd/user)
install(CODE "
  set(unit \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/systemd/user/quaxel-task@.service\")
  message(STATUS \"Installing: \${unit}\")
  file(READ [[${PROJECT_SOURCE_DIR}/share/systemd/quaxel-task@.service.in]] text)
  string(REPLACE \"@QUAXEL_BINDIR@\" \"\${CMAKE_INSTALL_PREFIX}/bin\" text \"\${text}\")
  file(WRITE \"\${unit}\" \"\${text}\")
")

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/quaxel)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION share/doc/quaxel/docs)

# The Debian package. Its Depends are the shared libraries the program and
# its modules link (dpkg-shlibdeps reads them off the files) and what the
# program loads or reads at run time without linking it: the embedded
# engine's plug-ins, Qt's Russian texts, the interface's fonts (the condensed
# DejaVu face is in -extra).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quaxel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quaxel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Business system for trading and service companies")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A desktop program with a Russian-language user interface: goods documents\n"
    "and stock, prices, cash desks and trade equipment, scripts and reports,\n"
    "payments, bookkeeping and salary, over one Firebird database per\n"
    "enterprise, and unattended runs of its commands on a schedule.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quaxel developers <quaxel@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Installed with DESTDIR into the package's tree, so that the installation
# sees its real prefix (the service unit names /usr/bin/quaxel).
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, qt6-translations-l10n, fonts-dejavu-core, fonts-dejavu-extra")
# Used when there: the card reader service, the archiver of scripts, the
# desktop's opener of exported files, the certificates of TLS peers.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pcscd, p7zip-full | 7zip, xdg-utils, ca-certificates")
include(CPack)

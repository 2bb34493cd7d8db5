# The installed program: cmake --install lays it out as Debian expects, CPack makes the .deb.
#   bin/                the program and the two tools
#   lib/sroko/firebird  the embedded engine's configuration root (found from bin/ at run time)
#   share/sroko/        templates, help pages, schema and demo data (read-only, shipped)
#   share/applications, share/icons/hicolor, share/metainfo, share/doc/sroko
include(GNUInstallDirs)
# The package is made from a finished build (./test.sh or scripts/setup.sh); installing does not
# build the tests again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS sroko sroko-cli sroko-createdb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The engine root of the package: our firebird.conf, links to the system engine's plugins and
# messages, and a copy of the charset module (the engine takes it only as a real file inside
# its root), as the build's own root has them.
set(SROKO_PACKAGE_FB_ROOT ${CMAKE_BINARY_DIR}/package/firebird)
file(MAKE_DIRECTORY ${SROKO_PACKAGE_FB_ROOT})
file(COPY ${SROKO_FB_ROOT}/firebird.conf DESTINATION ${SROKO_PACKAGE_FB_ROOT})
foreach(entry plugins firebird.msg plugins.conf UDF)
  if(EXISTS ${FB_SYSTEM_ROOT}/${entry} AND NOT IS_SYMLINK ${SROKO_PACKAGE_FB_ROOT}/${entry})
    file(CREATE_LINK ${FB_SYSTEM_ROOT}/${entry} ${SROKO_PACKAGE_FB_ROOT}/${entry} SYMBOLIC)
  endif()
endforeach()
install(DIRECTORY ${SROKO_PACKAGE_FB_ROOT} DESTINATION lib/sroko USE_SOURCE_PERMISSIONS)
install(FILES ${SROKO_FB_ROOT}/intl/fbintl.conf DESTINATION lib/sroko/firebird/intl)
install(FILES ${SROKO_FB_ROOT}/intl/libfbintl.so DESTINATION lib/sroko/firebird/intl)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/Makets ${CMAKE_SOURCE_DIR}/Help
  DESTINATION ${CMAKE_INSTALL_DATADIR}/sroko)
install(FILES ${CMAKE_SOURCE_DIR}/db/schema.sql ${CMAKE_SOURCE_DIR}/db/seats.sql
  ${CMAKE_SOURCE_DIR}/db/demo.sql DESTINATION ${CMAKE_INSTALL_DATADIR}/sroko/db)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/ru.sroko.Sroko.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/packaging/ru.sroko.Sroko.metainfo.xml
  ${CMAKE_BINARY_DIR}/package/ru.sroko.Sroko.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/ru.sroko.Sroko.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the drawing itself and pictures of the usual sizes made from it.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/ru.sroko.Sroko.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(SROKO_ICON_PNGS)
foreach(size 16 24 32 48 64 128 256)
  set(png ${CMAKE_BINARY_DIR}/package/icons/${size}/ru.sroko.Sroko.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package/icons/${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png}
            ${CMAKE_SOURCE_DIR}/packaging/ru.sroko.Sroko.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/ru.sroko.Sroko.svg VERBATIM)
  list(APPEND SROKO_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(sroko_icons ALL DEPENDS ${SROKO_ICON_PNGS})

# Debian wants the copyright and a compressed changelog in the package's documentation folder.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/package/changelog
  @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.gz
  COMMAND gzip -n -9 -c ${CMAKE_BINARY_DIR}/package/changelog > ${CMAKE_BINARY_DIR}/package/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/package/changelog)
add_custom_target(sroko_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sroko)

# Manual pages, compressed as Debian installs them.
foreach(page sroko sroko-cli sroko-createdb)
  set(gz ${CMAKE_BINARY_DIR}/package/man/${page}.1.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package/man
    COMMAND gzip -n -9 -c ${CMAKE_SOURCE_DIR}/packaging/man/${page}.1 > ${gz}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/man/${page}.1)
  list(APPEND SROKO_MAN_PAGES ${gz})
endforeach()
add_custom_target(sroko_man_pages ALL DEPENDS ${SROKO_MAN_PAGES})
install(FILES ${SROKO_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sroko)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # sroko_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_CONTACT "Разработчики программы «Сроковед» <developers@sroko.ru>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "schedule of statutory accounting reports")
set(CPACK_PACKAGE_DESCRIPTION "Sroko (Сроковед) keeps the reports an accountant or a small bureau files for
several organisations, generates the year's deadlines moved off weekends and
holidays, shows what is overdue or due soon, marks submissions and prints
lists. Data lives in a Firebird database file or on a Firebird server.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The embedded engine is loaded as a plugin, not linked: its package is named here. The
# notification service and the fonts come from the desktop.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, fonts-dejavu-core | fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, firebird3.0-utils")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
include(CPack)

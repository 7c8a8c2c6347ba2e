# The Debian package: cpack -G DEB in a configured build folder (./package.sh does it all).
# Dependencies come from dpkg-shlibdeps, plus the Qt platform plugins that are loaded at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rz4m)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "RZ4M")
set(CPACK_PACKAGE_CONTACT "RZ4M support <support@rz4m-modules.com>")
# The same fields as debian/control, which dpkg-buildpackage uses.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set up RZ4M vehicle modules over USB (loader and language editor)")
# The summary above is the first line of the package's description; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The loader reads and writes every setting of an RZ4M vehicle security module,
plugged in over USB directly or through a programming base: parameter tree,
car selection, templates, live status and modem trace. PhrasePad edits the
loader's language file. rz4m-tool checks the data files and reads and writes
modules from the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite")
# Qt's own dialogs (file dialogs, buttons) in Russian and Lithuanian.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The maintainer scripts are debian/'s too; debhelper fills its #DEBHELPER# line there, here it goes.
foreach(script postinst postrm)
  set(source ${CMAKE_SOURCE_DIR}/cmake/deb/${script})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REPLACE "#DEBHELPER#\n" "" text "${text}")
  file(WRITE ${CMAKE_BINARY_DIR}/generated/deb-text/${script} "${text}")
  file(COPY ${CMAKE_BINARY_DIR}/generated/deb-text/${script} DESTINATION ${CMAKE_BINARY_DIR}/generated/deb
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/generated/deb/postinst ${CMAKE_BINARY_DIR}/generated/deb/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
# Reproducible: every packed file gets the time of SOURCE_DATE_EPOCH (./package.sh sets it from
# the last commit), whatever time the build gave it.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/ClampFileTimes.cmake)
include(CPack)

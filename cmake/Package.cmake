# The Debian package: cpack -G DEB in a configured build folder (./package.sh does it all).
# Dependencies come from dpkg-shlibdeps, plus the Qt platform plugins that are loaded at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rz4m)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "RZ4M")
set(CPACK_PACKAGE_CONTACT "RZ4M support <support@rz4m-modules.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "RZ4M Loader and PhrasePad: set up RZ4M vehicle modules over USB")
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
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/cmake/deb/postinst ${CMAKE_SOURCE_DIR}/cmake/deb/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
include(CPack)

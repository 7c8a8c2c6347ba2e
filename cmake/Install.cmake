# Install rules: the programs in bin, their data in share/rz4m, desktop entries, icons and AppStream
# metainfo, and the udev rule. Every destination is relative, so --prefix and DESTDIR move it all
# and `cmake --install` lays out the same tree as the package.
set(RZ4M_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/rz4m)
# A day of the release named in the AppStream metainfo; change it with the version.
set(RZ4M_RELEASE_DATE 2026-12-17)

install(TARGETS RZ4M PhrasePad rz4m-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Found there by the programs when their usual places lack them.
install(FILES data/comps.txt data/Functions.csv data/CANDATA_FULL.csv DESTINATION ${RZ4M_INSTALL_DATA})
install(DIRECTORY data/sim/ DESTINATION ${RZ4M_INSTALL_DATA}/sim
  FILES_MATCHING PATTERN "*.json" PATTERN "README.md")

# udev reads <prefix>/lib/udev/rules.d for /usr and /usr/local; Debian packages put their rules there.
install(FILES data/udev/70-rz4m.rules DESTINATION lib/udev/rules.d)

# The icons' PNGs are drawn from the SVGs: rsvg-convert -w 128 -h 128 NAME.svg -o NAME-128.png
foreach(app loader phrasepad)
  set(id com.rz4m_modules.${app})
  install(FILES data/desktop/${id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(data/desktop/${id}.metainfo.xml.in ${CMAKE_BINARY_DIR}/generated/${id}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/generated/${id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES data/icons/${app}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${id}.svg)
  install(FILES data/icons/${app}-128.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps
    RENAME ${id}.png)
endforeach()

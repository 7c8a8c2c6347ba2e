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

# The icons' PNGs are drawn from the SVGs, without time stamps:
# convert -background none -density 300 NAME.svg -resize 48x48 -depth 8 -strip PNG32:NAME-48.png
foreach(app loader phrasepad)
  set(id com.rz4m_modules.${app})
  install(FILES data/desktop/${id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(data/desktop/${id}.metainfo.xml.in ${CMAKE_BINARY_DIR}/generated/${id}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/generated/${id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES data/icons/${app}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${id}.svg)
  foreach(size 48 128)
    install(FILES data/icons/${app}-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME ${id}.png)
  endforeach()
endforeach()

# The manual pages and the package's changelog, compressed as Debian keeps them: gzip -n names no
# file and no time, so two builds give the same bytes.
find_program(RZ4M_GZIP gzip REQUIRED)
set(compressed)
foreach(doc docs/man/RZ4M.1 docs/man/PhrasePad.1 docs/man/rz4m-tool.1 debian/changelog)
  get_filename_component(name ${doc} NAME)
  set(out ${CMAKE_BINARY_DIR}/generated/doc/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/doc
    COMMAND ${RZ4M_GZIP} -9nc ${CMAKE_SOURCE_DIR}/${doc} > ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/${doc} VERBATIM)
  list(APPEND compressed ${out})
endforeach()
add_custom_target(rz4m_docs ALL DEPENDS ${compressed})
install(FILES ${CMAKE_BINARY_DIR}/generated/doc/RZ4M.1.gz ${CMAKE_BINARY_DIR}/generated/doc/PhrasePad.1.gz
              ${CMAKE_BINARY_DIR}/generated/doc/rz4m-tool.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Debian's places, also for `cmake --install`: the licence in its machine-readable form.
install(FILES debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/rz4m)
install(FILES ${CMAKE_BINARY_DIR}/generated/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/rz4m)

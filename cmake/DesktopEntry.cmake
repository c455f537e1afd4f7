# The desktop entry that puts velmora in the menus and makes it the handler of "vlradio" links,
# its icons in the hicolor theme, the software centres' description (AppStream) and the manual
# pages.
#
# The entry is made at configure time; only its Exec line waits for the install step, because
# `cmake --install --prefix …` may put the program somewhere else than the configured prefix and
# the entry must start the program really installed.
set(VELMORA_EXEC_PLACEHOLDER "@VELMORA_DESKTOP_EXEC@")
configure_file(${CMAKE_SOURCE_DIR}/shell/velmora.desktop.in
    ${CMAKE_BINARY_DIR}/share/applications/velmora.desktop.in @ONLY)
unset(VELMORA_EXEC_PLACEHOLDER)

set(_entry_in ${CMAKE_BINARY_DIR}/share/applications/velmora.desktop.in)
set(_entry_out ${CMAKE_BINARY_DIR}/share/applications/installed/velmora.desktop)
install(CODE "
    set(VELMORA_ENTRY_IN \"${_entry_in}\")
    set(VELMORA_ENTRY_OUT \"${_entry_out}\")
    set(VELMORA_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
    set(VELMORA_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
    include(\"${CMAKE_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake\")
")
foreach(size 16 32 48 128 256 512)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME velmora.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/shell/velmora.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/docs/man/velmora.1 ${CMAKE_SOURCE_DIR}/docs/man/velmoraTimer.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Install step of the desktop entry (included by install(CODE) from DesktopEntry.cmake with
# VELMORA_ENTRY_IN, VELMORA_ENTRY_OUT, VELMORA_BINDIR and VELMORA_DATADIR set): fills in the
# program really installed and refreshes the desktop's handler cache.
set(_program "${CMAKE_INSTALL_PREFIX}/${VELMORA_BINDIR}/velmora")
# Quoted only when the path holds a character the Exec line would read specially: inside the
# quotes ", `, $ and \ take a backslash, and the string value doubles every backslash again.
if(_program MATCHES "[^A-Za-z0-9/._+-]")
    string(REPLACE "\\" "\\\\\\\\" _program "${_program}")
    string(REGEX REPLACE "([\"`$])" "\\\\\\\\\\1" _program "${_program}")
    string(REPLACE "%" "%%" _program "${_program}")
    set(_program "\"${_program}\"")
endif()
set(VELMORA_DESKTOP_EXEC "${_program}")
configure_file("${VELMORA_ENTRY_IN}" "${VELMORA_ENTRY_OUT}" @ONLY)
file(INSTALL "${VELMORA_ENTRY_OUT}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${VELMORA_DATADIR}/applications")

# The desktop's handler cache (mimeinfo.cache) is the desktop's to refresh: a file written here
# would be in no install manifest and stay behind when velmora is removed. Desktops rescan the
# folder by themselves; `update-desktop-database` refreshes it at once.

# The desktop entry as installed (see cmake/CheckDesktopInstall.cmake). Serial: it installs the
# whole build, as the timer helper's layout check does.
set(_has_program OFF)
if(EXISTS ${CMAKE_SOURCE_DIR}/shell/main.cpp)
    set(_has_program ON)
endif()
add_test(NAME shell_desktop_install COMMAND ${CMAKE_COMMAND}
    -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/tests/desktop-install-check
    -DBINDIR=${CMAKE_INSTALL_BINDIR} -DDATADIR=${CMAKE_INSTALL_DATADIR}
    -DMANDIR=${CMAKE_INSTALL_MANDIR}
    -DHAS_PROGRAM=${_has_program}
    -P ${CMAKE_SOURCE_DIR}/cmake/CheckDesktopInstall.cmake)
set_tests_properties(shell_desktop_install PROPERTIES RUN_SERIAL TRUE)

# The manual pages read cleanly and name what `velmora --help` names.
add_test(NAME shell_manpages COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
    -P ${CMAKE_SOURCE_DIR}/cmake/CheckManPages.cmake)

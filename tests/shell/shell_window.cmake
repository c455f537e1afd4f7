# The main-window tests load the built skin plug-in and run the built program.
foreach(_t shell_player shell_smoke shell_skininstaller)
    if(TARGET ${_t})
        add_dependencies(${_t} orvikSkin velmora_i18n)
    endif()
endforeach()

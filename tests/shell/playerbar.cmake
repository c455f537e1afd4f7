# The player bar's tests draw with the built skin plug-in and read the German texts.
if(TARGET shell_playerbar)
    add_dependencies(shell_playerbar orvikSkin velmora_i18n)
endif()

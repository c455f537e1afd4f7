# The application object's test builds the real window: the built skin plug-in and the texts.
if(TARGET shell_application)
    add_dependencies(shell_application orvikSkin velmora_i18n)
endif()

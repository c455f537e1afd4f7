# The web engine's start in the program's set-up: the one test of this folder that links the web
# library.
if(TARGET shell_enginestart)
    target_link_libraries(shell_enginestart PRIVATE velmora_web)
    set_property(TEST shell_enginestart APPEND PROPERTY ENVIRONMENT QT_SCALE_FACTOR=1)
    set_property(TEST shell_enginestart APPEND PROPERTY LABELS web)
endif()

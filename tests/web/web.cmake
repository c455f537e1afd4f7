# The web tests start the web engine: they alone link the web library, and carry the label
# "web". The engine renders in processes of its own; give it time on a slow machine.
file(GLOB _web_tests ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
foreach(t IN LISTS _web_tests)
    get_filename_component(_base ${t} NAME_WE)
    string(REGEX REPLACE "^tst_" "" _base ${_base})
    target_link_libraries(web_${_base} PRIVATE velmora_web)
    set_property(TEST web_${_base} APPEND PROPERTY ENVIRONMENT QT_SCALE_FACTOR=1)
    set_property(TEST web_${_base} APPEND PROPERTY LABELS web)
endforeach()
# The panel's start in the real main window loads the built skin plug-in and German texts.
if(TARGET web_panelstart)
    add_dependencies(web_panelstart orvikSkin velmora_i18n)
endif()
# The real main window minimised with its panel open: the same.
if(TARGET web_panelminimised)
    add_dependencies(web_panelminimised orvikSkin velmora_i18n)
endif()

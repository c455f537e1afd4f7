# Pictures are compared pixel by pixel: no scaling whatever the machine's display says.
file(GLOB _widget_tests ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
foreach(t IN LISTS _widget_tests)
    get_filename_component(_base ${t} NAME_WE)
    string(REGEX REPLACE "^tst_" "" _base ${_base})
    set_property(TEST widgets_${_base} APPEND PROPERTY ENVIRONMENT QT_SCALE_FACTOR=1)
endforeach()

# The form fields read the skin's style texts from Qt resources.
target_sources(widgets_fields PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/SyntheticSkin.qrc)

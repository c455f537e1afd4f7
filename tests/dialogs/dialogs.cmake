# The dialogs read local wall-clock times: every test runs in one zone with clock changes.
# Pictures are compared pixel by pixel, and the form fields read the skin's style texts from Qt
# resources.
file(GLOB _dialog_tests ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
foreach(t IN LISTS _dialog_tests)
    get_filename_component(_base ${t} NAME_WE)
    string(REGEX REPLACE "^tst_" "" _base ${_base})
    set_property(TEST dialogs_${_base} APPEND PROPERTY ENVIRONMENT TZ=Europe/Berlin QT_SCALE_FACTOR=1)
    target_sources(dialogs_${_base} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/SyntheticSkin.qrc)
endforeach()

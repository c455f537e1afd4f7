# The dialogs read local wall-clock times: every test runs in one zone with clock changes, and
# pictures are compared without scaling.
file(GLOB _dialog_tests ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
foreach(t IN LISTS _dialog_tests)
    get_filename_component(_base ${t} NAME_WE)
    string(REGEX REPLACE "^tst_" "" _base ${_base})
    set_property(TEST dialogs_${_base} APPEND PROPERTY ENVIRONMENT TZ=Europe/Berlin QT_SCALE_FACTOR=1)
endforeach()

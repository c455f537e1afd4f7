# Pictures are compared pixel by pixel: no scaling whatever the machine's display says.
file(GLOB _widget_tests ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
foreach(t IN LISTS _widget_tests)
    get_filename_component(_base ${t} NAME_WE)
    string(REGEX REPLACE "^tst_" "" _base ${_base})
    set_property(TEST widgets_${_base} APPEND PROPERTY ENVIRONMENT QT_SCALE_FACTOR=1)
endforeach()

# The form fields read the skin's style texts from Qt resources.
target_sources(widgets_fields PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/SyntheticSkin.qrc)

# The picture cache's test once more with the cache and its loaders built under ThreadSanitizer:
# the loaders share the cache's maps with the GUI thread.
velmora_add_sanitizer_test(widgets_imagecache_tsan thread
    "TSAN_OPTIONS=halt_on_error=1 exitcode=66 suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan/tsan.supp"
    ${CMAKE_CURRENT_LIST_DIR}/tst_imagecache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tsan/InstrumentedImageCache.cpp)

# The dialog frame's test once more with the dialog, its veil and its fader built under
# AddressSanitizer: a covered widget or a whole window destroyed while its dialog is open.
velmora_add_sanitizer_test(widgets_dialogframe_asan address
    "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1"
    ${CMAKE_CURRENT_LIST_DIR}/tst_dialogframe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/asan/InstrumentedDialogFrame.cpp)

# The level display's test once more with the display and the speaker built under
# AddressSanitizer: the speaker posts from its engine thread while the display may go.
velmora_add_sanitizer_test(widgets_leveldisplay_asan address
    "ASAN_OPTIONS=detect_leaks=0:exitcode=66"
    ${CMAKE_CURRENT_LIST_DIR}/tst_leveldisplay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/asan/InstrumentedLevelDisplay.cpp)

# The rich-text test once more with the filter and the label built under
# AddressSanitizer and UndefinedBehaviorSanitizer: the filter reads hostile markup from feeds.
velmora_add_sanitizer_test(widgets_richtext_asan address,undefined
    "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
    ${CMAKE_CURRENT_LIST_DIR}/tst_richtext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/asan/InstrumentedRichText.cpp)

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
set(_tsan_flags -fsanitize=thread -fno-omit-frame-pointer)
add_executable(widgets_imagecache_tsan
    ${CMAKE_CURRENT_LIST_DIR}/tst_imagecache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tsan/InstrumentedImageCache.cpp)
set_target_properties(widgets_imagecache_tsan PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
target_compile_options(widgets_imagecache_tsan PRIVATE ${_tsan_flags})
target_link_options(widgets_imagecache_tsan PRIVATE -fsanitize=thread)
target_link_libraries(widgets_imagecache_tsan PRIVATE velmora_lib velmora_testsupport Qt6::Test)
add_test(NAME widgets_imagecache_tsan COMMAND widgets_imagecache_tsan)
set_tests_properties(widgets_imagecache_tsan PROPERTIES
    ENVIRONMENT "${VELMORA_TEST_ENV};QT_SCALE_FACTOR=1;TSAN_OPTIONS=halt_on_error=1 exitcode=66 suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan/tsan.supp"
    LABELS "sanitizer"
    TIMEOUT 600)

# The dialog frame's test once more with the dialog, its veil and its fader built under
# AddressSanitizer: a covered widget or a whole window destroyed while its dialog is open.
set(_asan_flags -fsanitize=address -fno-omit-frame-pointer)
add_executable(widgets_dialogframe_asan
    ${CMAKE_CURRENT_LIST_DIR}/tst_dialogframe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/asan/InstrumentedDialogFrame.cpp)
set_target_properties(widgets_dialogframe_asan PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
target_compile_options(widgets_dialogframe_asan PRIVATE ${_asan_flags})
target_link_options(widgets_dialogframe_asan PRIVATE -fsanitize=address)
target_link_libraries(widgets_dialogframe_asan PRIVATE velmora_lib velmora_testsupport Qt6::Test)
add_test(NAME widgets_dialogframe_asan COMMAND widgets_dialogframe_asan)
set_tests_properties(widgets_dialogframe_asan PROPERTIES
    ENVIRONMENT "${VELMORA_TEST_ENV};QT_SCALE_FACTOR=1;ASAN_OPTIONS=detect_leaks=0 halt_on_error=1"
    LABELS "sanitizer"
    TIMEOUT 600)

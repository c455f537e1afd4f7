# The skin plug-in's tests load the built liborvikSkin and three small stand-in plug-ins that the
# loader must refuse; the art tests run the generator and the preview.
set(_fake_dir ${CMAKE_BINARY_DIR}/tests/lib)
foreach(_variant incomplete old short)
    add_library(fakeskin_${_variant} MODULE ${CMAKE_CURRENT_LIST_DIR}/fake/FakeSkin.cpp)
    target_include_directories(fakeskin_${_variant} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(fakeskin_${_variant} PRIVATE Qt6::Core Qt6::Gui)
    set_target_properties(fakeskin_${_variant} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${_fake_dir} CXX_VISIBILITY_PRESET hidden)
endforeach()
target_compile_definitions(fakeskin_incomplete PRIVATE
    FAKE_SKIN_VERSION="3.03.7" FAKE_SKIN_LACKS_BUTTON)
target_compile_definitions(fakeskin_old PRIVATE FAKE_SKIN_VERSION="2.1.0")
target_compile_definitions(fakeskin_short PRIVATE FAKE_SKIN_VERSION="3.03")

file(GLOB _skin_tests ${CMAKE_CURRENT_LIST_DIR}/tst_*.cpp)
foreach(_t IN LISTS _skin_tests)
    get_filename_component(_name ${_t} NAME_WE)
    string(REGEX REPLACE "^tst_" "skin_plugin_" _name ${_name})
    add_dependencies(${_name} orvikSkin velmora_skinart velmora_skinpreview fakeskin_incomplete
        fakeskin_old fakeskin_short)
    target_compile_definitions(${_name} PRIVATE
        VELMORA_SKIN_PLUGIN="$<TARGET_FILE:orvikSkin>"
        VELMORA_SKINART="$<TARGET_FILE:velmora_skinart>"
        VELMORA_SKINPREVIEW="$<TARGET_FILE:velmora_skinpreview>"
        VELMORA_FAKE_SKIN_DIR="${_fake_dir}")
    target_include_directories(${_name} PRIVATE ${CMAKE_SOURCE_DIR}/skin_plugin/art)
endforeach()
# The art test reads the layout file with the generator's own reader.
target_sources(skin_plugin_skinsheet PRIVATE ${CMAKE_SOURCE_DIR}/skin_plugin/art/SheetLayout.cpp)

# The main-window tests load the built skin plug-in and run the built program; the skin
# installer's tests use tiny stand-in plug-ins that differ only in the version they report.
set(_tiny_dir ${CMAKE_BINARY_DIR}/tests/lib/tinyskins)
set(_tiny_versions "3.02.9" "3.03.7" "3.10.0" "3.9.9" "4.0.0" "3.03")
set(_tiny_targets)
foreach(_version IN LISTS _tiny_versions)
    string(REPLACE "." "_" _suffix ${_version})
    add_library(tinyskin_${_suffix} MODULE ${CMAKE_SOURCE_DIR}/tests/skin_plugin/fake/FakeSkin.cpp)
    target_include_directories(tinyskin_${_suffix} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(tinyskin_${_suffix} PRIVATE Qt6::Core Qt6::Gui)
    target_compile_definitions(tinyskin_${_suffix} PRIVATE FAKE_SKIN_VERSION="${_version}")
    set_target_properties(tinyskin_${_suffix} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${_tiny_dir} CXX_VISIBILITY_PRESET hidden)
    list(APPEND _tiny_targets tinyskin_${_suffix})
endforeach()

foreach(_t shell_player shell_playercallbacks shell_playercontrol shell_recordingweek shell_smoke
    shell_skininstaller shell_realwindow shell_realwindow_state shell_realwindow_sound
    shell_windowdrag shell_realwindow_look shell_realwindow_warmstart shell_windowsystem)
    if(TARGET ${_t})
        add_dependencies(${_t} orvikSkin velmora_i18n ${_tiny_targets})
        target_compile_definitions(${_t} PRIVATE VELMORA_TINY_SKIN_DIR="${_tiny_dir}")
    endif()
endforeach()
foreach(_t shell_smoke shell_realwindow shell_realwindow_state shell_windowsystem)
    if(TARGET ${_t})
        add_dependencies(${_t} velmora)
        target_compile_definitions(${_t} PRIVATE VELMORA_PROGRAM="$<TARGET_FILE:velmora>")
    endif()
endforeach()
# Plays into the test command's sound server and reads its null sink back: nothing else may play.
if(TARGET shell_realwindow_sound)
    set_tests_properties(shell_realwindow_sound PROPERTIES LABELS sound RUN_SERIAL TRUE)
endif()

# The engines' lifetime test once more under valgrind's memcheck, with fewer engines: any leak
# of ours (definitely lost) or memory error fails it. It runs in CI like every test, under its
# own label. A sanitizer build leaves it out: valgrind cannot run a sanitized program.
if(TARGET playback_channelplayer_lifetime AND NOT VELMORA_SANITIZE AND
    NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    find_program(VALGRIND_PROGRAM valgrind)
    if(VALGRIND_PROGRAM)
        add_library(velmora_valgrind_timer_shim SHARED
            ${CMAKE_CURRENT_SOURCE_DIR}/playback/ValgrindTimerShim.cpp)
        add_test(NAME playback_channelplayer_memcheck
            COMMAND ${VALGRIND_PROGRAM} --tool=memcheck --leak-check=full
                    --errors-for-leak-kinds=definite --error-exitcode=1 --num-callers=30
                    --suppressions=${CMAKE_CURRENT_SOURCE_DIR}/support/valgrind.supp
                    $<TARGET_FILE:playback_channelplayer_lifetime>)
        set_tests_properties(playback_channelplayer_memcheck PROPERTIES
            LABELS memcheck
            TIMEOUT 900
            ENVIRONMENT "${VELMORA_TEST_ENV};VELMORA_LIFETIME_ENGINES=20;LD_PRELOAD=$<TARGET_FILE:velmora_valgrind_timer_shim>")
    else()
        message(WARNING "valgrind not found: the memcheck test is left out (scripts/install-deps installs it)")
    endif()
endif()

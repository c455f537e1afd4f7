# The audio engine's tests run loopback stream servers and real decoding; a stalled stream
# must not hold CI for the default five minutes.
foreach(_t playback_engine playback_filereader playback_filewrite)
    if(TEST ${_t})
        set_tests_properties(${_t} PROPERTIES LABELS engine TIMEOUT 120)
    endif()
endforeach()

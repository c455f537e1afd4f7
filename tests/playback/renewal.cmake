# The stream renewal test once more with the channels, their stream lists and the engine built
# under AddressSanitizer: an engine reads its stream record in its own thread while the station
# may build its streams anew.
velmora_add_sanitizer_test(playback_streamrenewal_asan address
    "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1"
    ${CMAKE_CURRENT_LIST_DIR}/tst_streamrenewal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/asan/InstrumentedStreamLists.cpp
    ${CMAKE_CURRENT_LIST_DIR}/asan/InstrumentedOwnStation.cpp)

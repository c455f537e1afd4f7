// The channels, their shared stream lists and the engine, compiled once more with
// AddressSanitizer for the sanitizer run of the stream renewal test (a stream record an engine
// plays from must never be freed under it). Included rather than listed so that the build does
// not run moc on their headers a second time (the main library's meta-objects serve both).
#include "playback/StreamSet.cpp"
#include "playback/cChannel.cpp"
#include "playback/cChannelPlayer.cpp"

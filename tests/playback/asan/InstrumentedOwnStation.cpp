// The own station for the sanitizer run of the stream renewal test, in a unit of its own: its
// file helpers share names with the channel's.
#include "playback/cUserDefinedStation.cpp"

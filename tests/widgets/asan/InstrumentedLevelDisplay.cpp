// The level display and the speaker that posts to it, compiled once more with AddressSanitizer
// for the sanitizer run of the level display's test (a display deleted while the speaker plays
// must never be posted to). Included rather than listed so that the build does not run moc on
// their headers a second time (the main library's meta-objects serve both).
#include "playback/cWavOutput.cpp"
#include "widgets/SpectrumAnalyzer.cpp"
#include "widgets/followWindow.cpp"

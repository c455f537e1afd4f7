// The dialog frame's own sources (dialog, veil, fader) compiled once more with AddressSanitizer
// for the sanitizer run of its test: the rest of the program is linked uninstrumented from the
// main library. Included rather than listed so that the build does not run moc on their headers
// a second time (the main library's meta-objects serve both).
#include "widgets/DarkenDisplay.cpp"
#include "widgets/Fader.cpp"
#include "widgets/PopupWidget.cpp"

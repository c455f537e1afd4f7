// The picture cache's own sources, compiled once more with ThreadSanitizer for the sanitizer
// run of its test: the rest of the program is linked uninstrumented from the main library.
// Included rather than listed so that the build does not run moc on their headers a second
// time (the main library's meta-objects serve both).
#include "widgets/ImageManager.cpp"
#include "widgets/ImageManagerThread.cpp"

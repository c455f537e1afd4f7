// The rich-text filter and the label that uses it, compiled once more with AddressSanitizer and
// UndefinedBehaviorSanitizer for the sanitizer run of the rich-text test: the filter walks hostile
// markup character by character. Included rather than listed so that the build does not run moc
// on their headers a second time (the main library's meta-objects serve both).
#include "widgets/Label.cpp"
#include "widgets/RichText.cpp"

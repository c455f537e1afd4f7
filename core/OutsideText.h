#pragma once

#include <QString>

// Texts that come from outside the program (the service's answers, podcast feeds, stream
// titles): names, titles and descriptions that a station, a podcast or an attacker chose. They
// are bounded once, where they enter, so that no later step (storing, laying out, eliding,
// painting) costs more than a screenful of text; and they are isolated where they are shown next
// to other text, so that direction marks inside them cannot reorder their neighbours.
//
// Thread: any; plain functions without state.
namespace OutsideText
{

// A name or a title: no screen shows this many characters on a line (a 4K screen at the
// skin's smallest font holds fewer than 800), while the longest real names in the catalogue
// and in feeds stay far below 300.
inline constexpr int NameLength = 1024;
// A description or show notes: real ones reach a few thousand characters; this is about ten
// printed pages, and a detail page still lays it out in a few milliseconds.
inline constexpr int DescriptionLength = 32768;

// `text` cut to at most `length` characters, never inside a surrogate pair; a cut text ends in
// "…" (counted in `length`). A text within the bound is returned as it is.
QString bounded(const QString &text, int length);
// bounded() with the bounds above.
QString name(const QString &text);
QString description(const QString &text);

// Whether `text` holds a mark that changes the direction of its neighbours (embeddings,
// overrides, isolates and their ends).
bool hasDirectionMarks(const QString &text);
// `text` between FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE, with its own isolates
// balanced: an isolate end without its start is dropped, and isolates it leaves open are
// closed, so that nothing inside reaches past the end. Embeddings and overrides inside end
// there as well. An empty text stays empty.
QString isolated(const QString &text);

} // namespace OutsideText

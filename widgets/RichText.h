#pragma once

#include <QString>

// Rich text from outside (feed and service texts, and the program's own markup around them) as a
// label may show it: the text is parsed into tags and text, and rebuilt from a short list of
// formatting tags with a few checked attributes. Nothing that refers to another resource survives
// (no images, no backgrounds, no style sheets or style attributes, no links but http and https),
// so showing the result never makes the text engine read a file or an address. Text between the
// tags keeps its character references; a "<" or ">" that starts no tag becomes a reference.
//
// Kept: html, body, p, div, span, br, hr, b, strong, i, em, u, s, strike, small, big, sub, sup,
// tt, code, pre, center, blockquote, h1 to h6, ul, ol, li, font (color, size), a (href, http and
// https only); "align" on paragraphs, divisions and headings. Everything else loses its tags and
// keeps its text; script, style and title elements go with their content.
//
// Thread: pure function without shared state; any thread.
class RichText
{
public:
    // At most this many tags are kept; later ones are dropped (their text stays).
    static constexpr int MaxTags = 2000;

    static QString safe(const QString &html);
};

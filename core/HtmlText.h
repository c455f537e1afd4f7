#pragma once

#include <QString>

// Turns a fragment of HTML, as the service sends titles and descriptions, into the plain text a
// browser would show: tags dropped (script and style with their content), character references
// decoded, runs of white space collapsed to one blank, a no-break space kept as a blank, line
// breaks for <br> and block elements.
//
// Threads: pure function without shared state; any thread (row painters and writers call it).
class HtmlText
{
public:
    static QString toPlainText(const QString &html);
    // The character an HTML named character reference stands for ("auml" is "ä", "nbsp" the
    // no-break space); null when HTML has no reference of that name.
    static QString namedCharacter(const QString &name);
};

#pragma once

#include "XmlHandler.h"

#include <QByteArray>
#include <QString>

// Walks one XML document with expat and reports it to an XmlHandler the way the service's
// answer parsers expect a SAX reader to:
// - an entity the document never declared (the service sends "&nbsp;") reads as empty text
//   instead of ending the parse; external entities are never fetched;
// - bytes that are not valid UTF-8 are taken one by one as Latin-1 before the parser sees them,
//   unless the declaration names another encoding, which is then decoded as declared;
// - everything from the first zero byte on is cut off (deciphered answers end in zero padding);
// - a fatal error stops the walk, is handed to the handler's fatalError, and leaves everything
//   the handler collected before it in place; parse() then answers false. Text that the end of
//   the bytes cut off is not reported;
// - a hostile answer ends as a fatal error, not in memory or time: elements nested deeper than
//   MaxDepth, and entities that expand a small document far beyond its size.
// parse() answers true only when the root element was closed, which is the one sign that an
// answer arrived whole. Nothing after the root element's end tag is read.
// Character data comes in one characters() call per run of text between two tags.
// Used on the thread that parses; holds no shared state.
class XmlReader
{
public:
    XmlReader() = default;

    // The handler receives both the content callbacks and the fatal error; it stays the caller's.
    void setHandler(XmlHandler *handler) { m_handler = handler; }
    XmlHandler *handler() const { return m_handler; }

    bool parse(const QByteArray &document);

    // The result of the last parse.
    bool rootClosed() const { return m_rootClosed; }
    bool hadError() const { return m_hadError; }
    // Whether the reader itself refused the document as hostile (nested deeper than MaxDepth,
    // entities expanding far beyond its size), as opposed to a cut or malformed one.
    bool refused() const { return m_refused; }
    // The qualified name of the document's root element; empty when none was read.
    const QString &rootElement() const { return m_rootElement; }
    const XmlParseError &error() const { return m_error; }
    QString errorString() const { return m_error.message; }

    // The document as valid UTF-8: the bytes themselves where they are valid UTF-8, each other
    // byte as its Latin-1 character. Unchanged (and not copied) when all of it is valid.
    static QByteArray lenientUtf8(const QByteArray &bytes);

    // Deeper nesting than any answer has is an attack on the reader's memory.
    static constexpr int MaxDepth = 1000;

private:
    struct Walk;
    friend struct Walk;

    XmlHandler *m_handler = nullptr;
    bool m_rootClosed = false;
    bool m_hadError = false;
    bool m_refused = false;
    QString m_rootElement;
    XmlParseError m_error;
};

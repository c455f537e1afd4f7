#pragma once

#include "XmlAttributes.h"

#include <QString>

// Where and why a document stopped being readable.
struct XmlParseError {
    QString message;
    qint64 line = 0;
    qint64 column = 0;
};

// Base of every answer parser: the callbacks a streaming XML reader (XmlReader) makes while it
// walks a document, each answering whether to go on. The defaults accept everything and keep
// nothing, so a parser overrides only what it reads.
// A handler serves one parse on one thread and shares nothing.
class XmlHandler
{
public:
    XmlHandler() = default;
    virtual ~XmlHandler();
    XmlHandler(const XmlHandler &) = delete;
    XmlHandler &operator=(const XmlHandler &) = delete;

    virtual bool startElement(const QString &namespaceURI, const QString &localName,
        const QString &qName, const XmlAttributes &atts);
    virtual bool endElement(
        const QString &namespaceURI, const QString &localName, const QString &qName);
    // Character data, possibly split into several calls for one text; entities already resolved.
    virtual bool characters(const QString &text);
    virtual bool ignorableWhitespace(const QString &text);
    virtual bool processingInstruction(const QString &target, const QString &data);
    // The document is not well-formed at this point; the reader stops after this call whatever it
    // returns, and what the handler collected so far stays with it.
    virtual bool fatalError(const XmlParseError &error);
    // Why a callback answered false.
    virtual QString errorString() const;
};

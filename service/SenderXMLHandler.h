#pragma once

#include "XmlHandler.h"

#include <QString>

// Base of the service's answer parsers. It gathers character data in currentText (emptied after
// every start and end tag it handles itself), keeps the section being read in context and the
// paging values of a paged answer in page and morePages, which callers read after the parse.
// Results reach the caller only through targets the caller sets before parsing; the handler owns
// none of them. A fatal error is accepted silently: what was read before it stays where it went,
// and the reader (XmlReader) tells the caller whether the answer arrived whole.
// One handler per document, used on the thread that runs the request; shares nothing.
class SenderXMLHandler : public XmlHandler
{
public:
    SenderXMLHandler();
    ~SenderXMLHandler() override;

    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
        const XmlAttributes &atts) override;
    bool endElement(
        const QString &namespaceURI, const QString &localName, const QString &qName) override;
    bool characters(const QString &text) override;
    bool ignorableWhitespace(const QString &text) override;
    bool processingInstruction(const QString &target, const QString &data) override;
    bool fatalError(const XmlParseError &error) override;

    QString currentText;
    int context = 0;
    int page = 0;
    int morePages = 0;
};

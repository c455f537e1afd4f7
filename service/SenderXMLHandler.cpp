#include "SenderXMLHandler.h"

SenderXMLHandler::SenderXMLHandler() = default;

SenderXMLHandler::~SenderXMLHandler() = default;

bool SenderXMLHandler::startElement(
    const QString &, const QString &, const QString &, const XmlAttributes &)
{
    currentText.clear();
    return true;
}

bool SenderXMLHandler::endElement(const QString &, const QString &, const QString &)
{
    currentText.clear();
    return true;
}

bool SenderXMLHandler::characters(const QString &text)
{
    currentText.append(text);
    return true;
}

bool SenderXMLHandler::ignorableWhitespace(const QString &)
{
    return true;
}

bool SenderXMLHandler::processingInstruction(const QString &, const QString &)
{
    return true;
}

bool SenderXMLHandler::fatalError(const XmlParseError &)
{
    return true;
}

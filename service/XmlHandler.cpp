/*
 * Supplies the callbacks a parser does not override: each ignores its arguments and answers true,
 * so the walk goes on.
 */
#include "XmlHandler.h"

XmlHandler::~XmlHandler() = default;

bool XmlHandler::startElement(
    const QString &, const QString &, const QString &, const XmlAttributes &)
{
    return true;
}

bool XmlHandler::endElement(const QString &, const QString &, const QString &)
{
    return true;
}

bool XmlHandler::characters(const QString &)
{
    return true;
}

bool XmlHandler::ignorableWhitespace(const QString &)
{
    return true;
}

bool XmlHandler::processingInstruction(const QString &, const QString &)
{
    return true;
}

bool XmlHandler::fatalError(const XmlParseError &)
{
    return true;
}

QString XmlHandler::errorString() const
{
    // XmlReader stores this as its error message when a callback answers false; a parser that
    // refuses input can override it to name the reason.
    return QStringLiteral("error triggered by consumer");
}

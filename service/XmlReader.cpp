#include "XmlReader.h"

#include <QRegularExpression>
#include <QXmlStreamEntityResolver>
#include <QXmlStreamReader>

namespace
{

// SAX skipped entities it did not know; QXmlStreamReader stops at them unless a resolver answers
// with a text, and only a non-null empty text keeps it going without adding anything.
class SkipUndeclaredEntities : public QXmlStreamEntityResolver
{
public:
    QString resolveUndeclaredEntity(const QString &) override { return QStringLiteral(""); }
};

// The encoding named in the XML declaration, empty when none is named.
QByteArray declaredEncoding(const QByteArray &document)
{
    if (!document.startsWith("<?xml"))
        return QByteArray();
    const int end = document.indexOf("?>");
    if (end < 0)
        return QByteArray();
    static const QRegularExpression encodingAttribute(
        QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    const QRegularExpressionMatch m =
        encodingAttribute.match(QString::fromLatin1(document.left(end)));
    return m.hasMatch() ? m.captured(1).toLatin1().toLower() : QByteArray();
}

bool isUtf16(const QByteArray &document)
{
    return document.size() >= 2 &&
        ((uchar(document[0]) == 0xFF && uchar(document[1]) == 0xFE) ||
            (uchar(document[0]) == 0xFE && uchar(document[1]) == 0xFF));
}

} // namespace

QString XmlReader::decodeLenient(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    const int n = bytes.size();
    const auto *s = reinterpret_cast<const uchar *>(bytes.constData());
    int i = 0;
    while (i < n) {
        const uchar c = s[i];
        if (c < 0x80) {
            out.append(QChar(c));
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
            minimum = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
            minimum = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
            minimum = 0x10000;
        }
        bool valid = extra > 0;
        if (valid) {
            for (int k = 1; k <= extra; ++k) {
                if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                cp = (cp << 6) | (s[i + k] & 0x3F);
            }
        }
        if (valid && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;
        if (!valid) {
            out.append(QChar(c));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            out.append(QChar::highSurrogate(cp));
            out.append(QChar::lowSurrogate(cp));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        i += extra + 1;
    }
    return out;
}

bool XmlReader::parse(const QByteArray &input)
{
    m_rootClosed = false;
    m_hadError = false;
    m_error = XmlParseError();
    m_rootElement.clear();

    QByteArray document = input;
    if (!isUtf16(document)) {
        const int zero = document.indexOf('\0');
        if (zero >= 0)
            document.truncate(zero);
    }

    SkipUndeclaredEntities resolver;
    QXmlStreamReader reader;
    reader.setEntityResolver(&resolver);
    const QByteArray encoding = declaredEncoding(document);
    if (isUtf16(document) || (!encoding.isEmpty() && encoding != "utf-8" && encoding != "utf8")) {
        reader.addData(document);
    } else {
        if (document.startsWith("\xEF\xBB\xBF"))
            document.remove(0, 3);
        reader.addData(decodeLenient(document));
    }

    auto stop = [this](const QString &message, qint64 line, qint64 column) {
        m_hadError = true;
        m_error.message = message;
        m_error.line = line;
        m_error.column = column;
    };

    int depth = 0;
    while (!reader.atEnd() && !m_rootClosed && !m_hadError) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        bool goOn = true;
        switch (token) {
        case QXmlStreamReader::StartElement:
            if (depth++ == 0)
                m_rootElement = reader.qualifiedName().toString();
            if (m_handler)
                goOn = m_handler->startElement(reader.namespaceUri().toString(),
                    reader.name().toString(), reader.qualifiedName().toString(),
                    XmlAttributes(reader.attributes()));
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (m_handler)
                goOn = m_handler->endElement(reader.namespaceUri().toString(),
                    reader.name().toString(), reader.qualifiedName().toString());
            if (depth == 0 && goOn)
                m_rootClosed = true;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            // White space around the root element is not part of the document's content.
            if (depth > 0 && m_handler)
                goOn = m_handler->characters(reader.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (m_handler)
                goOn = m_handler->processingInstruction(
                    reader.processingInstructionTarget().toString(),
                    reader.processingInstructionData().toString());
            break;
        case QXmlStreamReader::Invalid:
            break;
        default:
            break;
        }
        if (!goOn) {
            stop(m_handler->errorString(), reader.lineNumber(), reader.columnNumber());
            break;
        }
    }

    if (!m_rootClosed && !m_hadError) {
        // All the data was handed over at once, so running out of it is the end of the document.
        QString message = reader.hasError() ? reader.errorString() : QString();
        if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError || message.isEmpty())
            message = QStringLiteral("document ended before its root element was closed");
        stop(message, reader.lineNumber(), reader.columnNumber());
        if (m_handler)
            m_handler->fatalError(m_error);
    }
    return m_rootClosed;
}

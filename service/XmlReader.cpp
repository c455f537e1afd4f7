#include "XmlReader.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

// Debian's expat is built with DTD support, which brings the limits against entity expansion;
// its header declares them only when asked to.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// The parser copies what it is given into a buffer of its own: handing the answer over in
// slices keeps that buffer small however large the answer is.
constexpr qsizetype SliceBytes = 256 * 1024;

// Entities declared in a document may expand to at most this factor of the document's own
// bytes, checked once the expansions pass the threshold. The service declares no entities at
// all; the threshold keeps what a hostile document can push into a parser below a few hundred
// kilobytes.
constexpr float MaxEntityAmplification = 100.0f;
constexpr unsigned long long EntityCheckThreshold = 64 * 1024;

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

// The length of the valid UTF-8 sequence starting at s[i] (not overlong, no surrogate, at most
// U+10FFFF), 0 when the byte there starts none.
int utf8SequenceLength(const uchar *s, qsizetype n, qsizetype i)
{
    const uchar c = s[i];
    if (c < 0x80)
        return 1;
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
    } else {
        return 0;
    }
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= n || (s[i + k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return extra + 1;
}

// Where the first byte that starts no valid UTF-8 sequence stands, n when there is none.
qsizetype firstInvalidUtf8(const uchar *s, qsizetype n, qsizetype from)
{
    qsizetype i = from;
    while (i < n) {
        // Runs of ASCII, eight bytes at a time.
        while (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, s + i, sizeof word);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const int length = utf8SequenceLength(s, n, i);
        if (length == 0)
            return i;
        i += length;
    }
    return n;
}

} // namespace

QByteArray XmlReader::lenientUtf8(const QByteArray &bytes)
{
    const auto *s = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype bad = firstInvalidUtf8(s, n, 0);
    if (bad == n)
        return bytes;
    QByteArray out;
    out.reserve(n + n / 8 + 16);
    qsizetype done = 0;
    while (bad < n) {
        out.append(bytes.constData() + done, bad - done);
        // The byte as its Latin-1 character: two bytes of UTF-8, since it is at least 0x80.
        const uchar c = s[bad];
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
        done = bad + 1;
        bad = firstInvalidUtf8(s, n, done);
    }
    out.append(bytes.constData() + done, n - done);
    return out;
}

// One parse: the expat callbacks and what they share.
struct XmlReader::Walk {
    XmlReader *reader = nullptr;
    XmlHandler *handler = nullptr;
    XML_Parser parser = nullptr;
    int depth = 0;
    // Character data since the last tag, handed over as one text at the next one, and where in
    // the document its last piece ended.
    QByteArray text;
    XML_Index textEnd = -1;
    // The texts of the few names a document uses, made once each. A name keeps its place for the
    // whole walk, so a text handed out stays valid while others are made; the last name seen per
    // slot of `recent` is found without a look-up in `names`.
    struct Name {
        QByteArray utf8;
        QString text;
    };
    std::vector<std::unique_ptr<Name>> nameStore;
    QHash<QByteArray, const Name *> names;
    std::array<const Name *, 64> recent {};
    XmlTextCache values;
    // Why the walk stopped when the parser itself found nothing wrong.
    QString ownError;

    const QString &nameText(QByteArrayView utf8)
    {
        // FNV-1a over the name's few bytes.
        quint32 hash = 2166136261u;
        for (const char c : utf8)
            hash = (hash ^ uchar(c)) * 16777619u;
        const Name *&slot = recent[hash % recent.size()];
        if (slot && slot->utf8.size() == utf8.size() &&
            (utf8.isEmpty() || std::memcmp(slot->utf8.constData(), utf8.data(), utf8.size()) == 0))
            return slot->text;
        const auto found = names.constFind(QByteArray::fromRawData(utf8.data(), utf8.size()));
        if (found != names.constEnd()) {
            slot = *found;
        } else {
            nameStore.push_back(
                std::make_unique<Name>(Name {utf8.toByteArray(), QString::fromUtf8(utf8)}));
            slot = nameStore.back().get();
            names.insert(slot->utf8, slot);
        }
        return slot->text;
    }

    bool flushText()
    {
        if (text.isEmpty())
            return true;
        const QString value = values.text(text);
        text.truncate(0);
        return !handler || handler->characters(value);
    }

    // The handler answered false: the walk ends with its reason, without a fatal error.
    void stopForHandler()
    {
        reader->m_hadError = true;
        reader->m_error.message = handler->errorString();
        reader->m_error.line = qint64(XML_GetCurrentLineNumber(parser));
        reader->m_error.column = qint64(XML_GetCurrentColumnNumber(parser));
        XML_StopParser(parser, XML_FALSE);
    }

    bool stopped() const { return reader->m_hadError || reader->m_rootClosed; }

    static void XMLCALL startElement(void *data, const XML_Char *name, const XML_Char **atts)
    {
        auto *walk = static_cast<Walk *>(data);
        if (walk->stopped() || !walk->ownError.isEmpty())
            return;
        if (!walk->flushText())
            return walk->stopForHandler();
        if (walk->depth >= MaxDepth) {
            walk->ownError = QStringLiteral("elements nested deeper than %1 levels").arg(MaxDepth);
            XML_StopParser(walk->parser, XML_FALSE);
            return;
        }
        const XmlAttributes::NameParts parts = XmlAttributes::splitName(name);
        const QString &localName = walk->nameText(parts.local);
        const QString qName = parts.prefix.isEmpty()
            ? localName
            : walk->nameText(parts.prefix.toByteArray() + ':' + parts.local.toByteArray());
        if (walk->depth++ == 0)
            walk->reader->m_rootElement = qName;
        if (walk->handler &&
            !walk->handler->startElement(walk->nameText(parts.uri), localName, qName,
                XmlAttributes::view(atts, &walk->values)))
            walk->stopForHandler();
    }

    static void XMLCALL endElement(void *data, const XML_Char *name)
    {
        auto *walk = static_cast<Walk *>(data);
        if (walk->stopped() || !walk->ownError.isEmpty())
            return;
        if (!walk->flushText())
            return walk->stopForHandler();
        --walk->depth;
        const XmlAttributes::NameParts parts = XmlAttributes::splitName(name);
        const QString &localName = walk->nameText(parts.local);
        const QString qName = parts.prefix.isEmpty()
            ? localName
            : walk->nameText(parts.prefix.toByteArray() + ':' + parts.local.toByteArray());
        if (walk->handler &&
            !walk->handler->endElement(walk->nameText(parts.uri), localName, qName))
            return walk->stopForHandler();
        if (walk->depth == 0) {
            // The answer is whole; whatever follows (padding, garbage) is not read.
            walk->reader->m_rootClosed = true;
            XML_StopParser(walk->parser, XML_FALSE);
        }
    }

    static void XMLCALL characters(void *data, const XML_Char *s, int length)
    {
        auto *walk = static_cast<Walk *>(data);
        if (!walk->stopped() && walk->ownError.isEmpty()) {
            walk->text.append(s, length);
            walk->textEnd =
                XML_GetCurrentByteIndex(walk->parser) + XML_GetCurrentByteCount(walk->parser);
        }
    }

    static void XMLCALL processingInstruction(
        void *data, const XML_Char *target, const XML_Char *content)
    {
        auto *walk = static_cast<Walk *>(data);
        if (walk->stopped() || !walk->ownError.isEmpty())
            return;
        if (!walk->flushText())
            return walk->stopForHandler();
        if (walk->handler &&
            !walk->handler->processingInstruction(
                QString::fromUtf8(target), QString::fromUtf8(content)))
            walk->stopForHandler();
    }

    // An entity the document uses without declaring it: nothing, as if it were empty.
    static void XMLCALL skippedEntity(void *, const XML_Char *, int) { }
};

bool XmlReader::parse(const QByteArray &input)
{
    m_rootClosed = false;
    m_hadError = false;
    m_refused = false;
    m_error = XmlParseError();
    m_rootElement.clear();

    auto fail = [this](const QString &message, qint64 line, qint64 column) {
        m_hadError = true;
        m_error.message = message;
        m_error.line = line;
        m_error.column = column;
        if (m_handler)
            m_handler->fatalError(m_error);
        return false;
    };

    // The answer is read where it lies: cutting the padding or a byte-order mark off a copy would
    // copy all of it. `converted` holds the document only when it had to be re-encoded.
    qsizetype size = input.size();
    if (!isUtf16(input)) {
        const void *zero = std::memchr(input.constData(), 0, size_t(size));
        if (zero)
            size = static_cast<const char *>(zero) - input.constData();
    }
    QByteArray document = QByteArray::fromRawData(input.constData(), size);
    QByteArray converted;

    // The parser always reads UTF-8: a document in another declared encoding is decoded first.
    const QByteArray encoding =
        isUtf16(document) ? QByteArray("utf-16") : declaredEncoding(document);
    if (!encoding.isEmpty() && encoding != "utf-8" && encoding != "utf8") {
        QStringDecoder decoder(encoding.constData());
        if (!decoder.isValid())
            return fail(
                QStringLiteral("encoding %1 is not supported").arg(QLatin1String(encoding)), 1, 0);
        const QString decoded = decoder.decode(document);
        converted = decoded.toUtf8();
        document = converted;
    } else {
        if (document.startsWith("\xEF\xBB\xBF"))
            document = QByteArray::fromRawData(document.constData() + 3, document.size() - 3);
        converted = lenientUtf8(document);
        if (converted.constData() != document.constData())
            document = converted;
        else
            converted = QByteArray();
    }

    Walk walk;
    walk.reader = this;
    walk.handler = m_handler;
    walk.parser = XML_ParserCreateNS("UTF-8", XmlAttributes::NamespaceSeparator);
    if (!walk.parser)
        return fail(QStringLiteral("out of memory"), 0, 0);
    XML_SetReturnNSTriplet(walk.parser, XML_TRUE);
    // As if the document had an external subset that is never read: an undeclared entity is then
    // not an error but a skipped entity.
    XML_UseForeignDTD(walk.parser, XML_TRUE);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(walk.parser, MaxEntityAmplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(walk.parser, EntityCheckThreshold);
    XML_SetUserData(walk.parser, &walk);
    XML_SetElementHandler(walk.parser, &Walk::startElement, &Walk::endElement);
    XML_SetCharacterDataHandler(walk.parser, &Walk::characters);
    XML_SetProcessingInstructionHandler(walk.parser, &Walk::processingInstruction);
    XML_SetSkippedEntityHandler(walk.parser, &Walk::skippedEntity);

    bool ok = true;
    bool cut = false;
    for (qsizetype at = 0; ok && at < document.size(); at += SliceBytes) {
        const qsizetype length = qMin(SliceBytes, document.size() - at);
        ok = XML_Parse(walk.parser, document.constData() + at, int(length), XML_FALSE) ==
            XML_STATUS_OK;
    }
    if (ok) {
        // Everything was handed over: what the parser still misses, the answer lacks.
        ok = XML_Parse(walk.parser, nullptr, 0, XML_TRUE) == XML_STATUS_OK;
        cut = !ok;
    }

    if (!m_rootClosed && !m_hadError) {
        m_refused = !walk.ownError.isEmpty() ||
            XML_GetErrorCode(walk.parser) == XML_ERROR_AMPLIFICATION_LIMIT_BREACH;
        QString message = walk.ownError;
        if (message.isEmpty()) {
            message = cut ? QStringLiteral("document ended before its root element was closed")
                          : QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(walk.parser)));
        }
        // Text that markup ended was read whole and belongs to what came before the error; text
        // that the error or the end of the bytes cut off may be missing its rest.
        if (!cut && walk.ownError.isEmpty() && walk.textEnd >= 0 &&
            walk.textEnd < document.size() && document.at(walk.textEnd) == '<' &&
            XML_GetErrorCode(walk.parser) != XML_ERROR_AMPLIFICATION_LIMIT_BREACH)
            walk.flushText();
        if (!m_hadError) {
            fail(message, qint64(XML_GetCurrentLineNumber(walk.parser)),
                qint64(XML_GetCurrentColumnNumber(walk.parser)));
        }
    }
    XML_ParserFree(walk.parser);
    return m_rootClosed;
}

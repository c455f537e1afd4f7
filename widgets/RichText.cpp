/*
 * Reduces HTML to a small set of tags and attributes in one forward pass. The loop in run() copies
 * plain text and hands each "<" to markup(), which skips the construct or writes a new tag from
 * checked parts, so source markup is not copied through as it stands. Both share the read position
 * and the output string.
 */
#include "widgets/RichText.h"

#include "core/HtmlText.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QUrl>

namespace
{

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
        (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiLetter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
        c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// Names are compared in lower case. A tag missing here loses only its markup and the text inside
// stays, except for the elements in dropsContent().
const QSet<QString> &keptTags()
{
    static const QSet<QString> tags = {QStringLiteral("html"), QStringLiteral("body"),
        QStringLiteral("p"), QStringLiteral("div"), QStringLiteral("span"), QStringLiteral("br"),
        QStringLiteral("hr"), QStringLiteral("b"), QStringLiteral("strong"), QStringLiteral("i"),
        QStringLiteral("em"), QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("strike"),
        QStringLiteral("small"), QStringLiteral("big"), QStringLiteral("sub"),
        QStringLiteral("sup"), QStringLiteral("tt"), QStringLiteral("code"), QStringLiteral("pre"),
        QStringLiteral("center"), QStringLiteral("blockquote"), QStringLiteral("h1"),
        QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"), QStringLiteral("h5"),
        QStringLiteral("h6"), QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("li"),
        QStringLiteral("font"), QStringLiteral("a")};
    return tags;
}

bool isVoid(const QString &tag)
{
    return tag == QLatin1String("br") || tag == QLatin1String("hr");
}

// Elements whose content is never text to show.
bool dropsContent(const QString &tag)
{
    return tag == QLatin1String("script") || tag == QLatin1String("style") ||
        tag == QLatin1String("title");
}

// An attribute value as the page meant it: references decoded, blanks at the ends gone.
QString decodedValue(const QString &raw)
{
    return HtmlText::toPlainText(raw).trimmed();
}

// The attribute as it may be written again, or empty when it goes.
QString keptAttribute(const QString &tag, const QString &name, const QString &raw)
{
    // The checks see the decoded value, so a scheme spelt with character references is judged like
    // one written plainly.
    const QString value = decodedValue(raw);
    if (tag == QLatin1String("a") && name == QLatin1String("href")) {
        const QUrl url(value, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        // An absolute web address is required: "page.html" and "mailto:" links have no host, and
        // "//host/x" has no scheme, so these lose their href while the link text stays.
        if (!url.isValid() || url.host().isEmpty() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return QString();
        // The encoded form is pure ASCII, so Latin-1 loses nothing. Escaping turns "&" into a
        // reference and keeps a quote from ending the attribute.
        return QStringLiteral(" href=\"") + QString::fromLatin1(url.toEncoded()).toHtmlEscaped() +
            QLatin1Char('"');
    }
    if (tag == QLatin1String("font") && name == QLatin1String("color")) {
        // Accepts "#fff", "#a0b1c2" or a plain word, but not "#ffff". No quote or bracket can
        // match, which is why the value is written unescaped.
        static const QRegularExpression colour(
            QStringLiteral("^(#[0-9A-Fa-f]{3}|#[0-9A-Fa-f]{6}|[A-Za-z]{1,20})$"));
        if (!colour.match(value).hasMatch())
            return QString();
        return QStringLiteral(" color=\"") + value + QLatin1Char('"');
    }
    if (tag == QLatin1String("font") && name == QLatin1String("size")) {
        // One digit with an optional sign: "+2" and "7" pass, "8" and "12" do not.
        static const QRegularExpression size(QStringLiteral("^[+-]?[1-7]$"));
        if (!size.match(value).hasMatch())
            return QString();
        return QStringLiteral(" size=\"") + value + QLatin1Char('"');
    }
    // Callers pass kept tags only, so the two-letter test means h1 to h6 and also hr.
    if (name == QLatin1String("align") &&
        (tag == QLatin1String("p") || tag == QLatin1String("div") ||
            (tag.size() == 2 && tag.at(0) == QLatin1Char('h')))) {
        const QString align = value.toLower();
        if (align != QLatin1String("left") && align != QLatin1String("right") &&
            align != QLatin1String("center") && align != QLatin1String("justify"))
            return QString();
        return QStringLiteral(" align=\"") + align + QLatin1Char('"');
    }
    return QString();
}

class Sanitizer
{
public:
    explicit Sanitizer(const QString &text)
        : m_text(text)
    {
    }

    QString run()
    {
        m_out.reserve(m_text.size());
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == QLatin1Char('<')) {
                // Each path through markup() moves the position forward by at least one character;
                // without that this loop would not end.
                markup();
            } else if (c == QLatin1Char('>')) {
                m_out += QStringLiteral("&gt;");
                ++m_pos;
            } else {
                m_out += c;
                ++m_pos;
            }
        }
        return m_out;
    }

private:
    void markup()
    {
        const qsizetype size = m_text.size();
        // The search starts behind the four opening characters, so their dashes cannot count as
        // part of the end mark. An unclosed comment swallows the rest of the text.
        if (QStringView(m_text).mid(m_pos, 4) == QLatin1String("<!--")) {
            const qsizetype close = m_text.indexOf(QLatin1String("-->"), m_pos + 4);
            m_pos = close < 0 ? size : close + 3;
            return;
        }
        const qsizetype next = m_pos + 1;
        if (next < size &&
            (m_text.at(next) == QLatin1Char('!') || m_text.at(next) == QLatin1Char('?'))) {
            const qsizetype close = m_text.indexOf(QLatin1Char('>'), next);
            m_pos = close < 0 ? size : close + 1;
            return;
        }
        const bool closing = next < size && m_text.at(next) == QLatin1Char('/');
        const qsizetype nameStart = closing ? next + 1 : next;
        // In "3 < 4" a blank follows, so the sign is shown. For "</" without a letter only the "<"
        // is handled here and run() copies the slash.
        if (nameStart >= size || !isAsciiLetter(m_text.at(nameStart))) {
            // Not a tag: the "<" is text.
            m_out += QStringLiteral("&lt;");
            ++m_pos;
            return;
        }
        qsizetype pos = nameStart;
        // The name stops at the first other character: "br/" gives "br", and the loop below skips
        // the slash as a separator.
        while (pos < size && isAsciiAlnum(m_text.at(pos)))
            ++pos;
        const QString tag = m_text.mid(nameStart, pos - nameStart).toLower();

        // The attributes up to the tag's end; a quote opens a value only right after its "=".
        QString attributes;
        bool ended = false;
        while (pos < size) {
            while (pos < size && (isSpace(m_text.at(pos)) || m_text.at(pos) == QLatin1Char('/')))
                ++pos;
            if (pos >= size)
                break;
            if (m_text.at(pos) == QLatin1Char('>')) {
                ++pos;
                ended = true;
                break;
            }
            const qsizetype attrStart = pos;
            while (pos < size && !isSpace(m_text.at(pos)) && m_text.at(pos) != QLatin1Char('>') &&
                m_text.at(pos) != QLatin1Char('=') && m_text.at(pos) != QLatin1Char('/'))
                ++pos;
            // Without this step the position would stay on the "=" and the loop would never end.
            if (pos == attrStart) {
                // A "=" where a name should be: skipped as a name of its own.
                ++pos;
                continue;
            }
            const QString name = m_text.mid(attrStart, pos - attrStart).toLower();
            while (pos < size && isSpace(m_text.at(pos)))
                ++pos;
            QString value;
            if (pos < size && m_text.at(pos) == QLatin1Char('=')) {
                ++pos;
                while (pos < size && isSpace(m_text.at(pos)))
                    ++pos;
                if (pos < size &&
                    (m_text.at(pos) == QLatin1Char('"') || m_text.at(pos) == QLatin1Char('\''))) {
                    const QChar quote = m_text.at(pos);
                    // A ">" inside the quotes belongs to the value and does not end the tag. If
                    // the quote is never closed, the tag counts as cut off and the rest of the
                    // text goes with it.
                    const qsizetype close = m_text.indexOf(quote, pos + 1);
                    if (close < 0) {
                        pos = size;
                        break;
                    }
                    value = m_text.mid(pos + 1, close - pos - 1);
                    pos = close + 1;
                } else {
                    const qsizetype valueStart = pos;
                    while (pos < size && !isSpace(m_text.at(pos)) &&
                        m_text.at(pos) != QLatin1Char('>'))
                        ++pos;
                    value = m_text.mid(valueStart, pos - valueStart);
                }
            }
            // Attributes of closing or unlisted tags are still parsed, because only that finds the
            // tag's true end; their values are then discarded.
            if (!closing && keptTags().contains(tag))
                attributes += keptAttribute(tag, name, value);
        }
        m_pos = pos;
        if (!ended)
            return; // a tag cut off by the end of the text shows nothing

        // Jumps behind the matching closing tag in any letter case, or to the end of the text if
        // there is none, so the element's content never reaches run().
        if (!closing && dropsContent(tag)) {
            const qsizetype close =
                m_text.indexOf(QStringLiteral("</") + tag, m_pos, Qt::CaseInsensitive);
            if (close < 0) {
                m_pos = size;
            } else {
                const qsizetype end = m_text.indexOf(QLatin1Char('>'), close);
                m_pos = end < 0 ? size : end + 1;
            }
            return;
        }
        // Opening and closing tags share one count. Once it reaches the limit, further tags are
        // left out while their text still appears.
        if (!keptTags().contains(tag) || m_tags >= RichText::MaxTags)
            return;
        if (closing && isVoid(tag))
            return;
        ++m_tags;
        m_out += closing ? QStringLiteral("</") + tag + QLatin1Char('>')
                         : QLatin1Char('<') + tag + attributes + QLatin1Char('>');
    }

    // A reference, not a copy: the caller's string must outlive the object, which holds in safe()
    // because the object lasts for one expression.
    const QString &m_text;
    qsizetype m_pos = 0;
    int m_tags = 0;
    QString m_out;
};

} // namespace

QString RichText::safe(const QString &html)
{
    return Sanitizer(html).run();
}

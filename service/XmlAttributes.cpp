/*
 * Finds attributes by name and turns their UTF-8 bytes into texts only on request. A view keeps
 * the reader's pointers, and entry() marks names that can be compared byte by byte; find() uses
 * that mark and leaves the others to splitName(). Values go through XmlTextCache when the view has
 * one, so repeated values share a text. A copy moves the bytes into its own buffer and drops the
 * cache.
 */
#include "XmlAttributes.h"

#include <QHashFunctions>

#include <cstring>

namespace
{

// Whether a text equals UTF-8 bytes; the names parsers ask for are ASCII, which is compared
// byte by byte without making a text.
bool equalsUtf8(QStringView text, QByteArrayView utf8)
{
    // Equal sizes are needed only for the ASCII comparison: "ä" is one UTF-16 unit but two UTF-8
    // bytes, so differing sizes are left to the decoding below.
    if (text.size() == utf8.size()) {
        bool ascii = true;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            const uchar b = uchar(utf8[i]);
            if (c >= 0x80 || b >= 0x80) {
                ascii = false;
                break;
            }
            if (c != b)
                return false;
        }
        if (ascii)
            return true;
    }
    return text == QString::fromUtf8(utf8);
}

bool equalsUtf8(QLatin1String text, QByteArrayView utf8)
{
    if (text.size() == utf8.size() &&
        std::memcmp(text.data(), utf8.data(), size_t(text.size())) == 0) {
        // Equal bytes prove equal texts only for ASCII: C3 A4 is two characters in Latin-1 but the
        // single "ä" in UTF-8.
        bool ascii = true;
        for (qsizetype i = 0; i < text.size() && ascii; ++i)
            ascii = uchar(text[i].toLatin1()) < 0x80;
        if (ascii)
            return true;
    }
    return QString(text) == QString::fromUtf8(utf8);
}

// Whether a text equals valid UTF-8 bytes, without making a text of them.
bool sameText(QStringView text, QByteArrayView utf8)
{
    // The bytes must be valid UTF-8, as continuation bytes are not checked. For C3 A9 the lead
    // byte gives 0x03, and shifting by 6 and adding 0x29 gives 0xE9, "é".
    const auto *s = reinterpret_cast<const uchar *>(utf8.data());
    const qsizetype n = utf8.size();
    qsizetype u = 0;
    for (qsizetype i = 0; i < n;) {
        const uchar c = s[i];
        char32_t cp;
        int length;
        if (c < 0x80) {
            cp = c;
            length = 1;
        } else if (c < 0xE0) {
            cp = c & 0x1F;
            length = 2;
        } else if (c < 0xF0) {
            cp = c & 0x0F;
            length = 3;
        } else {
            cp = c & 0x07;
            length = 4;
        }
        if (i + length > n)
            return false;
        for (int k = 1; k < length; ++k)
            cp = (cp << 6) | (s[i + k] & 0x3F);
        i += length;
        // A code point from 0x10000 up takes two UTF-16 units, so both surrogates must match and
        // `u` advances by two.
        if (cp >= 0x10000) {
            if (u + 2 > text.size() || text[u] != QChar::highSurrogate(cp) ||
                text[u + 1] != QChar::lowSurrogate(cp))
                return false;
            u += 2;
        } else {
            if (u >= text.size() || text[u].unicode() != cp)
                return false;
            ++u;
        }
    }
    // Rejects a text that merely begins with these bytes and goes on after them.
    return u == text.size();
}

template<class Name> bool nameEquals(const char *raw, Name wanted)
{
    const XmlAttributes::NameParts parts = XmlAttributes::splitName(raw);
    // A name without a prefix is compared by its local part alone, even when it carries a
    // namespace uri.
    if (parts.prefix.isEmpty())
        return equalsUtf8(wanted, parts.local);
    return XmlAttributes::qualifiedName(parts) == wanted;
}

} // namespace

// The slot count must stay a power of two: text() masks the hash with the count less one to pick a
// slot.
XmlTextCache::XmlTextCache()
    : m_slots(4096)
{
}

QString XmlTextCache::text(QByteArrayView utf8)
{
    // An empty value stays an empty text, not a null one: a null text is stored as NULL.
    if (utf8.isEmpty())
        return QString::fromUtf8(utf8);
    const size_t hash = qHashBits(utf8.data(), size_t(utf8.size()));
    Slot &slot = m_slots[hash & (m_slots.size() - 1)];
    // The hash only rules out most mismatches cheaply; different values can share one, so the
    // content decides. An unused slot has hash 0 and an empty text, which no value reaching this
    // point equals.
    if (slot.hash == hash && sameText(slot.text, utf8))
        return slot.text;
    // The text the slot gives up was made long ago and is rarely still in the processor's cache:
    // its header is fetched while the new text is made, instead of stalling the hand-over.
    __builtin_prefetch(slot.text.data_ptr().d_ptr(), 1);
    QString made = QString::fromUtf8(utf8);
    slot.hash = hash;
    // The previous text leaves with `made`; copies handed out earlier stay valid, because QString
    // shares its data by reference count.
    slot.text.swap(made);
    return slot.text;
}

XmlAttributes::XmlAttributes(const XmlAttributes &other)
{
    *this = other;
}

XmlAttributes::Entry XmlAttributes::entry(const char *name, const char *value)
{
    Entry e {name, value, qsizetype(std::strlen(name)), true};
    // The loop ends at the first byte that is not ASCII or is a separator, leaving `plain` false
    // so that find() takes the slower comparison.
    for (qsizetype i = 0; i < e.nameLength && e.plain; ++i)
        e.plain = uchar(name[i]) < 0x80 && name[i] != NamespaceSeparator;
    return e;
}

XmlAttributes &XmlAttributes::operator=(const XmlAttributes &other)
{
    // Without this, assigning a view to itself would turn it into an owning copy without a cache.
    if (this == &other)
        return *this;
    // One buffer of NUL-terminated texts; the pointers are set once it has its final size.
    QByteArray bytes;
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 12> offsets;
    for (const Entry &e : other.m_entries) {
        const qsizetype name = bytes.size();
        // The extra byte takes the terminating NUL along. Name "t" with value "12" fills five
        // bytes, with offsets 0 and 2.
        bytes.append(e.name, e.nameLength + 1);
        const qsizetype value = bytes.size();
        bytes.append(e.value, qsizetype(std::strlen(e.value) + 1));
        offsets.append({name, value});
    }
    m_bytes = bytes;
    // The copy may outlive the parse whose cache this is, so its values are decoded afresh on each
    // call.
    m_cache = nullptr;
    m_entries.clear();
    for (const auto &[name, value] : offsets)
        m_entries.append(entry(m_bytes.constData() + name, m_bytes.constData() + value));
    return *this;
}

XmlAttributes XmlAttributes::view(const char *const *pairs, XmlTextCache *cache)
{
    XmlAttributes out;
    out.m_cache = cache;
    if (!pairs)
        return out;
    // Names and values alternate, hence the step of two; only a null name ends the list.
    for (int i = 0; pairs[i]; i += 2)
        out.m_entries.append(entry(pairs[i], pairs[i + 1]));
    return out;
}

// Splits without copying: the parts point into `name` and last no longer than it does.
// "u\x01l\x01p" gives uri "u", local "l" and prefix "p".
XmlAttributes::NameParts XmlAttributes::splitName(const char *name)
{
    NameParts parts;
    const char *first = std::strchr(name, NamespaceSeparator);
    if (!first) {
        parts.local = QByteArrayView(name, qsizetype(std::strlen(name)));
        return parts;
    }
    parts.uri = QByteArrayView(name, first - name);
    const char *local = first + 1;
    const char *second = std::strchr(local, NamespaceSeparator);
    // One separator alone means a namespace without a prefix.
    if (!second) {
        parts.local = QByteArrayView(local, qsizetype(std::strlen(local)));
        return parts;
    }
    parts.local = QByteArrayView(local, second - local);
    parts.prefix = QByteArrayView(second + 1, qsizetype(std::strlen(second + 1)));
    return parts;
}

QString XmlAttributes::qualifiedName(const NameParts &parts)
{
    if (parts.prefix.isEmpty())
        return QString::fromUtf8(parts.local);
    return QString::fromUtf8(parts.prefix) + QLatin1Char(':') + QString::fromUtf8(parts.local);
}

template<class Name> int XmlAttributes::find(Name wanted) const
{
    for (int i = 0; i < count(); ++i) {
        const Entry &e = m_entries[i];
        if (e.plain) {
            // A plain name is ASCII, so its byte count equals its character count and a differing
            // length rules it out without decoding.
            if (e.nameLength == wanted.size() &&
                equalsUtf8(wanted, QByteArrayView(e.name, e.nameLength)))
                return i;
        } else if (nameEquals(e.name, wanted)) {
            return i;
        }
    }
    return -1;
}

int XmlAttributes::index(QStringView qName) const
{
    return find(qName);
}

int XmlAttributes::index(QLatin1String qName) const
{
    return find(qName);
}

QString XmlAttributes::qName(int i) const
{
    if (i < 0 || i >= count())
        return QString();
    return qualifiedName(splitName(m_entries[i].name));
}

QString XmlAttributes::localName(int i) const
{
    if (i < 0 || i >= count())
        return QString();
    return QString::fromUtf8(splitName(m_entries[i].name).local);
}

QString XmlAttributes::value(int i) const
{
    // A failed look-up arrives here as -1, which makes an absent attribute read as a null text; a
    // present but empty one gives an empty text that is not null.
    if (i < 0 || i >= count())
        return QString();
    const char *text = m_entries[i].value;
    if (m_cache)
        return m_cache->text(QByteArrayView(text, qsizetype(std::strlen(text))));
    return QString::fromUtf8(text);
}

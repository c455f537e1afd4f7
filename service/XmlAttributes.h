#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1String>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <vector>

// The texts of values seen lately in one parse: a value that comes again and again (a station's
// address, a broadcast's source, a channel's time stamps) becomes one shared text instead of one
// copy per record, which is most of what a large answer's records hold. Direct-mapped by hash, so
// it stays small whatever the answer holds. One parse, one thread.
class XmlTextCache
{
public:
    XmlTextCache();
    QString text(QByteArrayView utf8);

private:
    struct Slot {
        size_t hash = 0;
        QString text;
    };
    std::vector<Slot> m_slots;
};

// The attributes of one start tag as the answer parsers read them: by name or by position, values
// as plain text (an absent attribute reads as empty text).
//
// The reader hands a view on its own UTF-8 buffers, valid during the startElement call only; a
// text is made only for what a parser asks for, so a guide answer's thousands of attributes cost
// no allocation each. A copy owns its bytes and may be kept.
// Names come as the reader gives them: "local" for a name without a prefix,
// "uri\x01local\x01prefix" for one bound to a namespace. Lives wherever the parse runs; a value
// object.
class XmlAttributes
{
public:
    XmlAttributes() = default;
    XmlAttributes(const XmlAttributes &other);
    XmlAttributes &operator=(const XmlAttributes &other);

    // A view on name/value pairs of NUL-terminated UTF-8 texts, ended by a null name; the pairs
    // must outlive the view (and not its copies).
    // Values are taken through `cache` when one is given.
    static XmlAttributes view(const char *const *pairs, XmlTextCache *cache = nullptr);

    int count() const { return int(m_entries.size()); }
    int length() const { return count(); }
    // Position of the attribute with this qualified name, -1 when there is none.
    int index(QStringView qName) const;
    int index(QLatin1String qName) const;
    QString qName(int i) const;
    QString localName(int i) const;
    QString value(int i) const;
    QString value(QStringView qName) const { return value(index(qName)); }
    QString value(QLatin1String qName) const { return value(index(qName)); }
    bool contains(QStringView qName) const { return index(qName) >= 0; }
    bool contains(QLatin1String qName) const { return index(qName) >= 0; }

    // The separator between the parts of a name bound to a namespace.
    static constexpr char NamespaceSeparator = '\x01';
    // The parts of a name as the reader gives it; uri and prefix empty when it has none.
    struct NameParts {
        QByteArrayView uri;
        QByteArrayView local;
        QByteArrayView prefix;
    };
    static NameParts splitName(const char *name);
    // "prefix:local", or the local name alone.
    static QString qualifiedName(const NameParts &parts);

private:
    struct Entry {
        const char *name; // into the reader's buffers or into m_bytes
        const char *value;
        qsizetype nameLength;
        bool plain; // ASCII, without a namespace: compared byte by byte
    };
    static Entry entry(const char *name, const char *value);
    template<class Name> int find(Name qName) const;

    // Most start tags carry a few attributes: kept without a heap block of their own.
    QVarLengthArray<Entry, 12> m_entries;
    QByteArray m_bytes;
    XmlTextCache *m_cache = nullptr;
};

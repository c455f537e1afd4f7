#pragma once

#include <QString>
#include <QXmlStreamAttributes>

// The attributes of one start tag as the answer parsers read them: by name or by position, values
// as plain text (an absent attribute reads as empty text).
// Lives wherever the parse runs; a value object, copied freely.
class XmlAttributes
{
public:
    XmlAttributes() = default;
    explicit XmlAttributes(const QXmlStreamAttributes &attributes);

    int count() const { return m_attributes.size(); }
    int length() const { return count(); }
    // Position of the attribute with this qualified name, -1 when there is none.
    int index(const QString &qName) const;
    QString qName(int i) const;
    QString localName(int i) const;
    QString value(int i) const;
    QString value(const QString &qName) const;
    bool contains(const QString &qName) const { return index(qName) >= 0; }

private:
    QXmlStreamAttributes m_attributes;
};

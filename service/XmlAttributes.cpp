#include "XmlAttributes.h"

XmlAttributes::XmlAttributes(const QXmlStreamAttributes &attributes)
    : m_attributes(attributes)
{
}

int XmlAttributes::index(const QString &qName) const
{
    for (int i = 0; i < m_attributes.size(); ++i) {
        if (m_attributes.at(i).qualifiedName() == qName)
            return i;
    }
    return -1;
}

QString XmlAttributes::qName(int i) const
{
    if (i < 0 || i >= m_attributes.size())
        return QString();
    return m_attributes.at(i).qualifiedName().toString();
}

QString XmlAttributes::localName(int i) const
{
    if (i < 0 || i >= m_attributes.size())
        return QString();
    return m_attributes.at(i).name().toString();
}

QString XmlAttributes::value(int i) const
{
    if (i < 0 || i >= m_attributes.size())
        return QString();
    return m_attributes.at(i).value().toString();
}

QString XmlAttributes::value(const QString &qName) const
{
    return value(index(qName));
}

/*
 * Reads a resource in text mode, so line ends become "\n", and cuts it before converting to a
 * string.
 */
#include "SkinStyleText.h"

#include <QFile>

QString SkinStyleText::read(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QByteArray bytes = file.readAll();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromLatin1(bytes);
}

/*
 * Copies the status line and the raw fields out of a network reply, so that the answer can be
 * tested without the reply. Content type and length are both read through value().
 */
#include "HttpResponseHeader.h"

#include <QNetworkReply>

HttpResponseHeader::HttpResponseHeader(
    int statusCode, const QString &reasonPhrase, const QList<QPair<QByteArray, QByteArray>> &fields)
    : m_valid(true)
    , m_statusCode(statusCode)
    , m_reasonPhrase(reasonPhrase)
    , m_fields(fields)
{
}

HttpResponseHeader HttpResponseHeader::fromReply(const QNetworkReply *reply)
{
    if (!reply)
        return HttpResponseHeader();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The attribute is unset when no HTTP status line came, for example after a failed connection.
    if (!status.isValid())
        return HttpResponseHeader();
    return HttpResponseHeader(status.toInt(),
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
        reply->rawHeaderPairs());
}

bool HttpResponseHeader::hasKey(const QString &key) const
{
    const QByteArray name = key.toLatin1();
    for (const auto &field : m_fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString HttpResponseHeader::value(const QString &key) const
{
    const QByteArray name = key.toLatin1();
    QByteArray joined;
    bool found = false;
    for (const auto &field : m_fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The flag, not the text, decides on the separator, so an empty first field still counts:
        // "" and "b" give ", b".
        if (found)
            joined += ", ";
        joined += field.second;
        found = true;
    }
    return QString::fromLatin1(joined);
}

qint64 HttpResponseHeader::contentLength() const
{
    if (!hasKey(QStringLiteral("Content-Length")))
        return -1;
    bool ok = false;
    // Two length fields arrive here joined as "5, 5", which is no number and gives -1, as a
    // negative length does.
    const qint64 length = value(QStringLiteral("Content-Length")).trimmed().toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

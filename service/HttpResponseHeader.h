#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QNetworkReply;

// The status line and header fields of one HTTP answer, as callers of a plain transfer test them
// (status code 200 expected, content type, Location). Invalid until an answer's status line has
// arrived. A value object; any thread.
class HttpResponseHeader
{
public:
    HttpResponseHeader() = default;
    HttpResponseHeader(int statusCode, const QString &reasonPhrase,
        const QList<QPair<QByteArray, QByteArray>> &fields);
    // The answer a reply has received so far; invalid when no status line came.
    static HttpResponseHeader fromReply(const QNetworkReply *reply);

    bool isValid() const { return m_valid; }
    int statusCode() const { return m_statusCode; }
    QString reasonPhrase() const { return m_reasonPhrase; }

    // Field names compare without regard to case; several fields of one name are joined by ", ".
    bool hasKey(const QString &key) const;
    QString value(const QString &key) const;
    QString contentType() const { return value(QStringLiteral("Content-Type")); }
    // -1 when the answer names no length.
    qint64 contentLength() const;
    const QList<QPair<QByteArray, QByteArray>> &fields() const { return m_fields; }

private:
    bool m_valid = false;
    int m_statusCode = 0;
    QString m_reasonPhrase;
    QList<QPair<QByteArray, QByteArray>> m_fields;
};

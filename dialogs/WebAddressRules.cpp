/*
 * Judges typed addresses by whether they name a scheme and whether PageView accepts them as web
 * addresses, and completes a home page that names none.
 */
#include "dialogs/WebAddressRules.h"

#include "widgets/PageView.h"

#include <QRegularExpression>
#include <QUrl>

bool WebAddressRules::isWebAddress(const QString &text)
{
    // QUrl keeps the scheme in lower case, so "HTTP://" counts like "http://".
    return PageView::isWebAddress(QUrl(text.trimmed(), QUrl::StrictMode));
}

bool WebAddressRules::hasScheme(const QString &text)
{
    // Digits after the colon that run up to "/", "?", "#" or the end are a port, so
    // "host:8080/live" has no scheme.
    static const QRegularExpression scheme(
        QStringLiteral(R"(^\s*[A-Za-z][A-Za-z0-9+.\-]*:(?!\d+(?:[/?#]|$)))"));
    return scheme.match(text).hasMatch();
}

bool WebAddressRules::isAcceptedHomePage(const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    return !hasScheme(text) || isWebAddress(text);
}

QString WebAddressRules::homePageWithScheme(const QString &text)
{
    if (text.isEmpty() || hasScheme(text))
        return text;
    return QStringLiteral("http://") + text;
}

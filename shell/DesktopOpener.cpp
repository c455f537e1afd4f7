/*
 * Registers one object as the process-wide handler for the addresses named by schemes() and passes
 * each accepted address to a detached xdg-open. Constructor and destructor walk the same list, so
 * what is registered is also taken back.
 */
#include "shell/DesktopOpener.h"

#include "core/DetachedStart.h"
#include "core/LogCategories.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QtDebug>

DesktopOpener::DesktopOpener(QObject *parent)
    : QObject(parent)
{
    // The handler is found by its name at run time, so openUrl must stay an invokable slot taking
    // one QUrl.
    for (const QString &scheme : schemes())
        QDesktopServices::setUrlHandler(scheme, this, "openUrl");
}

DesktopOpener::~DesktopOpener()
{
    for (const QString &scheme : schemes())
        QDesktopServices::unsetUrlHandler(scheme);
}

QStringList DesktopOpener::schemes()
{
    return {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")};
}

void DesktopOpener::openUrl(const QUrl &url)
{
    // A mailto address, for example, ends here.
    if (!url.isValid() || !schemes().contains(url.scheme().toLower())) {
        qCWarning(lcShell) << "desktop: not opened, no web or local address:" << url;
        return;
    }
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        qCWarning(lcShell) << "desktop: no xdg-open in PATH to open" << url;
        return;
    }
    // The address as one argument in its encoded form: it starts with its scheme, so it can
    // never be taken for an option.
    QString error;
    if (DetachedStart::start(opener, {QString::fromUtf8(url.toEncoded())}, &error) < 0)
        qCWarning(lcShell) << "desktop: cannot start" << opener << error;
}

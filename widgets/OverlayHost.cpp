/*
 * Finds the shown window a floating widget can lie in, converts widget rectangles to its
 * coordinates, and hands web links to the desktop.
 */
#include "OverlayHost.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

QWidget *OverlayHost::of(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    QWidget *top = widget->window();
    return top && top->isVisible() ? top : nullptr;
}

QRect OverlayHost::rectIn(const QWidget *widget, const QWidget *host)
{
    if (widget == host)
        return QRect(QPoint(0, 0), widget->size());
    return QRect(widget->mapTo(host, QPoint(0, 0)), widget->size());
}

bool OverlayHost::openWebLink(const QString &link)
{
    const QUrl url(link);
    const QString scheme = url.scheme().toLower();
    // A relative link such as "help.html" has an empty scheme and is refused here too.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return QDesktopServices::openUrl(url);
}

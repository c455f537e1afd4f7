#pragma once

#include <QUrl>

// What the web panel needs of its web view: loading its page. The view itself is a widget that
// the program's web library makes (a factory set at start), so the panel and its tests do not
// need the web engine.
class PageView
{
public:
    virtual ~PageView() = default;
    virtual void loadPage(const QUrl &url) = 0;

    // The only addresses an embedded page loads or hands to the system's browser: http and
    // https with a host.
    static bool isWebAddress(const QUrl &url)
    {
        const QString scheme = url.scheme();
        return url.isValid() &&
            (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
            !url.host().isEmpty();
    }
};

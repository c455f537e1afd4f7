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
};

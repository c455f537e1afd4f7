/*
 * Counts the live hidden views and lets each delete itself when its page reports an opened address
 * or its time runs out.
 */
#include "ExternOpenWebView.h"

#include "web/MyExternWebPage.h"

#include <QTimer>

namespace
{

int g_live = 0;

} // namespace

ExternOpenWebView::ExternOpenWebView(QWebEngineProfile *profile)
    : QWebEngineView(static_cast<QWidget *>(nullptr))
{
    ++g_live;
    setAttribute(Qt::WA_DontShowOnScreen);
    auto *page = new MyExternWebPage(profile, this);
    setPage(page);
    connect(page, &MyExternWebPage::opened, this, &QObject::deleteLater);
    // Bound to the view, so it lapses if the view has already gone.
    QTimer::singleShot(LifetimeMs, this, &QObject::deleteLater);
}

ExternOpenWebView::~ExternOpenWebView()
{
    --g_live;
}

int ExternOpenWebView::liveCount()
{
    return g_live;
}

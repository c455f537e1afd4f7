/*
 * Sends the first main-frame request for a web address to the system's browser and refuses every
 * request itself; m_openPending drops before the hand-over, so later requests open nothing.
 */
#include "MyExternWebPage.h"

#include "core/LogCategories.h"
#include "widgets/PageView.h"

#include <QDebug>
#include <QDesktopServices>

MyExternWebPage::MyExternWebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
}

bool MyExternWebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    qCDebug(lcWeb) << "new window asks for" << url;
    if (isMainFrame && m_openPending && PageView::isWebAddress(url)) {
        m_openPending = false;
        QDesktopServices::openUrl(url);
        Q_EMIT opened(url);
    }
    return false;
}

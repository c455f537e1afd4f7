/*
 * Puts navigations and new windows to the link policy and lets carryOut() act on the answer, so
 * both paths treat a decision alike. A user's blank new window skips the policy, since it has no
 * address to judge yet. Proxy questions are answered from the stored settings.
 */
#include "MyWebPage.h"

#include "core/AppConfig.h"
#include "store/Database.h"
#include "web/ExternOpenWebView.h"
#include "web/WebProxySettings.h"
#include "widgets/ShellLink.h"

#include <QAuthenticator>
#include <QDebug>
#include <QDesktopServices>
#include <QWebEngineNewWindowRequest>

const char *MyWebPage::userAgent()
{
    return "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:8.0) Gecko/20100101 Firefox/8.0";
}

MyWebPage::MyWebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    // The policy needs the service's host before the first navigation is judged.
    m_policy.setServiceHost(AppConfig::instance().serviceHost());
    connect(this, &QWebEnginePage::newWindowRequested, this, &MyWebPage::onNewWindowRequested);
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
        [](const QUrl &, QAuthenticator *authenticator, const QString &) {
            WebProxySettings::fillCredentials(Database::instance(), authenticator);
        });
}

bool MyWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // The parameter hides the member function url(), hence `this->`: the policy gets the target
    // first, then the page now shown.
    const LinkPolicy::Decision decision =
        m_policy.decide(url, this->url(), type == NavigationTypeLinkClicked, isMainFrame);
    carryOut(decision);
    // Anything but Load returns false, so an address handed to the shell or the browser is not
    // loaded here as well.
    return decision.outcome == LinkPolicy::Load;
}

void MyWebPage::onNewWindowRequested(QWebEngineNewWindowRequest &request)
{
    const QUrl target = request.requestedUrl();
    // An empty window reads "about:blank" (the engine may add "#blocked").
    if (request.isUserInitiated() && (target.isEmpty() || target.scheme() == "about")) {
        // A script opened a window whose address comes later: a hidden view waits for it.
        auto *catcher = new ExternOpenWebView(profile());
        request.openIn(catcher->page());
        return;
    }
    carryOut(m_policy.decideNewWindow(target, url(), request.isUserInitiated()));
}

void MyWebPage::carryOut(const LinkPolicy::Decision &decision)
{
    switch (decision.outcome) {
    case LinkPolicy::ExternCommand:
        ShellLink::instance()->OnExternCall(decision.command);
        break;
    case LinkPolicy::OpenExternally:
        QDesktopServices::openUrl(decision.url);
        break;
    case LinkPolicy::Refuse:
    case LinkPolicy::Load:
        break;
    }
}

#pragma once

#include "web/LinkPolicy.h"

#include <QWebEnginePage>

class QWebEngineNewWindowRequest;

// The page of an embedded view: it decides every navigation through its link policy, hands
// extern commands to the shell and other web addresses the user follows to the system's
// browser, and answers the proxy's question for a password.
//
// Thread: GUI thread only.
class MyWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    // The user agent every embedded page sends.
    static const char *userAgent();

    MyWebPage(QWebEngineProfile *profile, QObject *parent);

    LinkPolicy &linkPolicy() { return m_policy; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    void onNewWindowRequested(QWebEngineNewWindowRequest &request);
    void carryOut(const LinkPolicy::Decision &decision);

    LinkPolicy m_policy;
};

#pragma once

#include "widgets/PageView.h"

#include <QWebEngineView>

class CookieJar;
class MyWebPage;
class QWebEngineProfile;

// The embedded web view of the web panel. All views share one off-the-record profile with the
// fixed user agent and the program's proxy; the cookies live in the cookie file instead, which
// every view reads when it is made and writes when it goes.
//
// Thread: GUI thread only.
class Browser : public QWebEngineView, public PageView
{
    Q_OBJECT

public:
    explicit Browser(QWidget *parent);
    ~Browser() override;

    // Makes the web panel build its views as Browsers; the program calls it once at start.
    static void installAsPanelView();

    // The profile of every embedded page, made on first use after the proxy was applied.
    static QWebEngineProfile *sharedProfile();

    // The end of the web side at exit, in the order the engine needs: every web view goes with
    // its page (each view's cookie jar writes the cookie file as it goes), then the shared
    // profile, so the engine can end its helper processes. Runs after the event loop, before
    // the main window is deleted; returns how many views went.
    static int releaseAll();

    // Loads `url`; its host becomes one whose pages may drive the player.
    void loadPage(const QUrl &url) override;
    MyWebPage *webPage() const { return m_page; }

private:
    MyWebPage *m_page;
    CookieJar *m_jar;
};

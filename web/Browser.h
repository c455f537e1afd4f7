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

    // Makes the web panel hold its page in a `PanelPage`, which makes a Browser while the page
    // is shown; the program calls it once at start.
    static void installAsPanelView();

    // Chooses how the web views draw and which helper processes the engine keeps (one zygote,
    // not two); the program calls it before the application exists.
    // The pages are drawn in software and the window composed like any other: composing the
    // whole skinned window through OpenGL for one small page cost a playing radio a third of a
    // core on machines without a GPU (and loaded the GL driver at start). QT_QUICK_BACKEND or
    // QSG_RHI_BACKEND, when set, keep the user's choice. It also sets beforehand what the engine
    // puts into the environment when it starts, so that nothing is added to it once threads run.
    static void prepareEngine();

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

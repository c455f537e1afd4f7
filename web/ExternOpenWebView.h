#pragma once

#include <QWebEngineView>

class QWebEngineProfile;

// A hidden view that takes a window a page opened by script after a user's click: the first web
// address the window gets opens in the system's browser, and the view deletes itself then, or
// after LifetimeMs at the latest.
//
// Thread: GUI thread only.
class ExternOpenWebView : public QWebEngineView
{
    Q_OBJECT

public:
    static constexpr int LifetimeMs = 10000;

    explicit ExternOpenWebView(QWebEngineProfile *profile);
    ~ExternOpenWebView() override;

    // Views alive now (tests watch them go).
    static int liveCount();
};

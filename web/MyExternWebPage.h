#pragma once

#include <QWebEnginePage>

// The page of a window a script opened: it loads nothing itself; the first web address it is
// asked to load goes to the system's browser and is reported with opened().
//
// Thread: GUI thread only.
class MyExternWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    MyExternWebPage(QWebEngineProfile *profile, QObject *parent);

Q_SIGNALS:
    void opened(QUrl url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    bool m_openPending = true;
};

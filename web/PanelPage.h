#pragma once

#include "widgets/PageView.h"

#include <QPointer>
#include <QWidget>

class Browser;
class Label;
class QWebEngineLoadingInfo;

// The web panel's page slot. The web engine costs a renderer process, tens of megabytes and,
// while a page is on screen, the work of drawing it: so the real web view (`Browser`) is made
// only while the slot is shown and has an address, and goes again when the panel hides it (the
// closing slide, a closed panel, a hidden browse screen). Showing it again loads the page anew.
// While the window is minimised the page stays, frozen, and runs on when the window returns.
// A page that cannot be shown (no connection, or the server answers with an error status) gives
// way to a short notice in the skin's font instead of the engine's bare error text.
//
// Thread: GUI thread only.
class PanelPage : public QWidget, public PageView
{
    Q_OBJECT

public:
    explicit PanelPage(QWidget *parent);

    void loadPage(const QUrl &url) override;

    // The live view, or null while none is needed.
    Browser *browser() const { return m_browser; }
    QUrl address() const { return m_url; }
    // The notice shown in place of a page that could not be loaded (null until one was needed).
    Label *notice() const { return m_notice; }

Q_SIGNALS:
    // A live view was made (and asked to load the address).
    void browserCreated(Browser *browser);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void makeBrowser();
    void onLoading(const QWebEngineLoadingInfo &info);

    QUrl m_url;
    QPointer<Browser> m_browser;
    Label *m_notice = nullptr;
};

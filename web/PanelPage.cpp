#include "PanelPage.h"

#include "web/Browser.h"

#include <QHideEvent>
#include <QShowEvent>

PanelPage::PanelPage(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void PanelPage::loadPage(const QUrl &url)
{
    m_url = url;
    if (m_browser)
        m_browser->loadPage(url);
    else if (isVisible())
        makeBrowser();
}

void PanelPage::makeBrowser()
{
    if (m_browser || m_url.isEmpty())
        return;
    m_browser = new Browser(this);
    m_browser->setGeometry(rect());
    m_browser->loadPage(m_url);
    m_browser->show();
    Q_EMIT browserCreated(m_browser);
}

void PanelPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    makeBrowser();
}

void PanelPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A minimised window hides its children spontaneously: the page stays for its return.
    if (event->spontaneous() || !m_browser)
        return;
    // Deleted at once: the page, and with it its renderer process, goes before the profile,
    // and the cookie jar writes what the page set.
    delete m_browser.data();
}

void PanelPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_browser)
        m_browser->setGeometry(rect());
}

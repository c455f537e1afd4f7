#include "PanelPage.h"

#include "web/Browser.h"
#include "web/MyWebPage.h"
#include "widgets/Label.h"

#include <QHideEvent>
#include <QShowEvent>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

namespace
{
// The skin's font of list notices.
constexpr int kNoticeFont = 46;
// The first HTTP status that is an error page of the server, not the page.
constexpr int kFirstErrorStatus = 400;
} // namespace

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
    connect(m_browser->webPage(), &QWebEnginePage::loadingChanged, this, &PanelPage::onLoading);
    if (m_notice)
        m_notice->hide();
    m_browser->loadPage(m_url);
    m_browser->show();
    Q_EMIT browserCreated(m_browser);
}

void PanelPage::onLoading(const QWebEngineLoadingInfo &info)
{
    if (!m_browser)
        return;
    const bool failed = info.status() == QWebEngineLoadingInfo::LoadFailedStatus ||
        (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus &&
            info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain &&
            info.errorCode() >= kFirstErrorStatus);
    if (!failed) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus && m_notice)
            m_notice->hide();
        m_browser->show();
        return;
    }
    if (!m_notice) {
        m_notice = new Label(kNoticeFont, QString(), this);
        m_notice->setAlignment(Qt::AlignCenter);
        m_notice->setWordWrap(true);
    }
    m_notice->setText(tr("TEXT_BROWSER_SEITE_FEHLT"));
    m_notice->setGeometry(rect().adjusted(20, 0, -20, 0));
    m_browser->hide();
    m_notice->show();
    m_notice->raise();
}

void PanelPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_browser && m_browser->page()->lifecycleState() != QWebEnginePage::LifecycleState::Active)
        m_browser->page()->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    makeBrowser();
}

void PanelPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!m_browser)
        return;
    // A minimised window hides its children spontaneously: the page stays for its return, but
    // frozen (no script, timer or drawing runs meanwhile). The view has already told the page
    // that it is hidden, which freezing needs.
    if (event->spontaneous()) {
        QWebEnginePage *page = m_browser->page();
        if (!page->isVisible() && page->lifecycleState() == QWebEnginePage::LifecycleState::Active)
            page->setLifecycleState(QWebEnginePage::LifecycleState::Frozen);
        return;
    }
    // Deleted at once: the page, and with it its renderer process, goes before the profile,
    // and the cookie jar writes what the page set.
    delete m_browser.data();
}

void PanelPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_browser)
        m_browser->setGeometry(rect());
    if (m_notice)
        m_notice->setGeometry(rect().adjusted(20, 0, -20, 0));
}

/*
 * Ties a popup to a running countdown through signals alone. The countdown's ticks rewrite the
 * text, and the cancel label acts on the countdown rather than on the window, which closes when
 * the countdown reports its end. Without a countdown the text shows 0 and the label closes the
 * window directly.
 */
#include "SystemShutdownDlg.h"

#include "recording/ShutdownCountdown.h"
#include "widgets/Label.h"

#include <QMouseEvent>

namespace
{

constexpr int kCancelFont = 33;
constexpr int kCancelBottomGap = 50;

} // namespace

SystemShutdownDlg::SystemShutdownDlg(ShutdownCountdown *countdown, QWidget *parent)
    : PlayerPopup(tr("TEXT_POPUP_TIMER_SHUTDOWN_WARN_TITEL"), QString(), PopupFailure, parent, 0)
    , m_countdown(countdown)
{
    m_cancel = new Label(kCancelFont, tr("TEXT_POPUP_CANCEL"), this);
    m_cancel->setWordWrap(false);
    m_cancel->resize(m_cancel->getTextWidth(), m_cancel->height());
    m_cancel->setHandCursor(true);
    m_cancel->setHoverEnabled(true);
    m_cancel->move(
        (width() - m_cancel->width()) / 2, height() - m_cancel->height() - kCancelBottomGap);
    m_cancel->show();

    // Fills in the text at once; otherwise it would stay empty until the first tick.
    onTimer(countdown ? countdown->secondsLeft() : 0);
    if (countdown) {
        connect(m_cancel, &Label::clicked, countdown, &ShutdownCountdown::cancel);
        connect(
            countdown, &ShutdownCountdown::secondsLeftChanged, this, &SystemShutdownDlg::onTimer);
        connect(countdown, &ShutdownCountdown::finished, this, &QWidget::close);
    } else {
        connect(m_cancel, &Label::clicked, this, &QWidget::close);
    }
}

SystemShutdownDlg::~SystemShutdownDlg()
{
    if (m_countdown && m_countdown->isRunning()) {
        // The link is cut before cancelling, so that no signal from the countdown reaches a dialog
        // already being destroyed.
        m_countdown->disconnect(this);
        m_countdown->cancel();
    }
}

void SystemShutdownDlg::onTimer(int secondsLeft)
{
    // The number goes in after translation, into the catalogue's own text only.
    setText(tr("TEXT_POPUP_TIMER_SHUTDOWN_WARN_TEXT")
                .replace(QStringLiteral("%1"), QString::number(secondsLeft)));
}

void SystemShutdownDlg::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

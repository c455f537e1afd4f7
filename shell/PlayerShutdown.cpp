// Closing the main window, its keyboard shortcuts and the periodic synchronisation trigger.

#include "core/LogCategories.h"
#include "shell/Player.h"

#include "browse/views/DetailPageHost.h"
#include "browse/views/PlayerExtraScreen.h"
#include "browse/views/PlayerOptionBrowser.h"
#include "playback/ApplicationClosing.h"
#include "playback/PlayerControl.h"
#include "playback/engine/MAC_FileWrite.h"
#include "shell/PlayerView.h"
#include "store/Database.h"
#include "store/Log.h"
#include "widgets/Button.h"
#include "widgets/DarkenDisplay.h"
#include "widgets/HoverWidget.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"
#include "widgets/PopupWidget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QtDebug>

int Player::askClose(const QString &title, const QString &text)
{
    if (m_closeAsker)
        return m_closeAsker(title, text);
    QPointer<PlayerPopup> popup = new PlayerPopup(title, text, PopupQuestion, this, 3);
    popup->addWarningButton(1, tr("TEXT_POPUP_JA"));
    popup->addWarningButton(0, tr("TEXT_POPUP_NEIN"));
    const int answer = popup->exec();
    delete popup.data();
    return answer;
}

void Player::closeEvent(QCloseEvent *event)
{
    // The window never closes by the event: the run ends through the quit below.
    event->ignore();
    if (m_closing)
        return;
    if (!m_closeWithoutQuestion && isRecording()) {
        // The name is put in after translation, in one pass.
        QString title = tr("TEXT_POPUP_CLOSE_TITEL");
        QString text = tr("TEXT_POPUP_CLOSE_TEXT");
        title.replace(QStringLiteral("##player##"), playerName);
        text.replace(QStringLiteral("##player##"), playerName);
        if (askClose(title, text) == 0)
            return;
    }
    startClosing();
}

void Player::startClosing()
{
    m_closing = true;
    // What plays stops, and a time-shift ends: its engine goes and its writer closes the file.
    if (PlayerControl *control = PlayerControl::existing())
        control->OnStopButton();
    Q_EMIT closingApp();
    ApplicationClosing::instance()->announce();
    const QList<QWidget *> independent = m_independentChildWidgets;
    for (QWidget *widget : independent)
        widget->hide();
    Database *db = Database::instance();
    db->SetDBSettings(kWidth, QString::number(width()), true);
    db->SetDBSettings(kHeight, QString::number(height()), true);
    db->SetDBSettings(kPosX, QString::number(x()), true);
    db->SetDBSettings(kPosY, QString::number(y()), true);
    m_closeChecks = 0;
    QTimer::singleShot(100, this, &Player::TermAfterRecordingClosed);
}

void Player::terminateBySignal()
{
    Log::instance()->writeToFile(QStringLiteral("termination signal: closing"));
    m_closeWithoutQuestion = true;
    close();
    // A window never shown gets no close event.
    if (!m_closing)
        startClosing();
}

void Player::TermAfterRecordingClosed()
{
    const int openFiles = MAC_FileWrite::openFiles();
    const bool recording = isRecording();
    if ((recording || openFiles > 0) && m_closeChecks * kCloseCheckMs < m_closeBoundMs) {
        ++m_closeChecks;
        QTimer::singleShot(kCloseCheckMs, this, &Player::TermAfterRecordingClosed);
        return;
    }
    if (recording || openFiles > 0)
        Log::instance()->writeToFile(
            QStringLiteral("closing after %1 ms with %2 recording file(s) still open%3")
                .arg(QString::number(100 + m_closeChecks * kCloseCheckMs),
                    QString::number(openFiles),
                    recording ? QStringLiteral(" and a broadcast still marked as recording")
                              : QString()));
    // Every writer has closed (or the wait ran out): no time-shift file outlives the run.
    PlayerControl::removeTimeshiftFiles();
    QTimer::singleShot(100, this, [this] {
        m_quit();
        // The loop ends with the quit; were it to go on, a later close starts afresh.
        m_closing = false;
    });
}

void Player::pressViewButton(int id)
{
    if (!mainView)
        return;
    // A key does what a click can: nothing on a button the bar hides or disables (the record
    // button while a stored recording or a podcast plays).
    Button *button = mainView->GetButton(id);
    if (button && button->isVisibleTo(button->window()) && button->isEnabled())
        button->firePressedEvent();
}

bool Player::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Taken as a key press (keyPressEvent below), not matched against the shortcuts.
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::WindowStateChange) {
        const bool handled = QWidget::event(event);
        paintOnlyWhileShown();
        return handled;
    }
    return QWidget::event(event);
}

void Player::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        OnKeyEscape();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Player::OnKeyEscape()
{
    // What lies on top closes: the topmost dialog, else an open row menu, else the options
    // pane; else a detail page goes back to its list.
    const QObjectList layers = children();
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        auto *veil = qobject_cast<DarkenDisplay *>(*it);
        if (veil && veil->isVisible() && veil->dialog()) {
            veil->dialog()->onClose();
            return;
        }
    }
    HoverWidget *menu = nullptr;
    for (HoverWidget *panel : findChildren<HoverWidget *>()) {
        if (!panel->isVisible() || panel->isClosing() ||
            (!panel->isOpening() && panel->width() <= panel->closedRect().width()))
            continue;
        if (!menu || panel->isAncestorOf(focusWidget()))
            menu = panel;
    }
    if (menu) {
        menu->closeByKey();
        return;
    }
    if (optionBrowser) {
        Button *button = optionBrowser->openButton();
        if (button && (button->state() & ButtonSelected)) {
            button->firePressedEvent();
            return;
        }
    }
    if (extraScreen && extraScreen->isVisible() && extraScreen->currentDetailView() &&
        extraScreen->currentDetailView()->isVisible())
        DetailPageHost::current()->showListView();
}

void Player::OnKeyP()
{
    pressViewButton(1);
}

void Player::OnKeyS()
{
    pressViewButton(2);
}

void Player::OnKeyR()
{
    pressViewButton(3);
}

void Player::OnKeyM()
{
    pressViewButton(145);
}

void Player::OpenMainHover()
{
    if (!mainView)
        return;
    mainView->activateWindow();
    mainView->openHoverWidget();
}

void Player::FocusToListe()
{
    if (!extraScreen)
        return;
    if (QWidget *list = extraScreen->currentListView())
        list->setFocus(Qt::OtherFocusReason);
}

void Player::PeriodicalUpdateDB()
{
    const QDateTime now = m_clock();
    if (!m_lastPeriodicRun.isValid())
        m_lastPeriodicRun = now;
    const QDateTime due = m_lastPeriodicRun.addSecs(kPeriodicRunSecs);
    qCDebug(lcShell) << "Next DB-Update: " << due;
    if (due < now) {
        m_lastPeriodicRun = now;
        ++m_syncRuns;
        if (m_startSyncRun)
            m_startSyncRun();
        else
            startPeriodicRun();
    }
    QTimer::singleShot(kPeriodicCheckMs, this, &Player::PeriodicalUpdateDB);
}

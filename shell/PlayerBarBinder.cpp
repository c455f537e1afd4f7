/*
 * Carries the playback side's bar calls to the main window's widgets, popups, file dialog and
 * window actions. Widget calls start at view() and then look the part up by id each time, so
 * nothing is cached between calls, and a missing window, view or part turns the call into a no-op.
 * Traffic the other way is the time bar's seek signal, which is connected to the controller only
 * while seeking is switched on. Questions block until they are answered, while failure notices
 * return at once.
 */
#include "shell/PlayerBarBinder.h"

#include "browse/views/PlayerExtraScreen.h"
#include "playback/PlayerControl.h"
#include "shell/Player.h"
#include "shell/PlayerView.h"
#include "widgets/Button.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"
#include "widgets/Timebar.h"
#include "widgets/TooltipPopup.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QTimer>

namespace
{

// The skin's busy animation of the status label.
constexpr int kAnimResource = 195;

} // namespace

// The window is also the QObject parent, so it deletes the binder; nobody else should.
PlayerBarBinder::PlayerBarBinder(Player *window)
    : QObject(window)
    , m_window(window)
{
}

PlayerView *PlayerBarBinder::view() const
{
    return m_window ? m_window->mainView : nullptr;
}

Button *PlayerBarBinder::button(int buttonId) const
{
    PlayerView *v = view();
    return v ? v->GetButton(buttonId) : nullptr;
}

Label *PlayerBarBinder::label(int labelId) const
{
    PlayerView *v = view();
    return v ? v->GetLabel(labelId) : nullptr;
}

Timebar *PlayerBarBinder::timebar() const
{
    PlayerView *v = view();
    return v ? v->timebar() : nullptr;
}

// Works on the selected bit alone or on everything but it: Select and Deselect leave the other
// flags as they were, while KeepOnlySelection clears them. A selected button with further flags
// ends as just selected, an unselected one ends with no flags.
void PlayerBarBinder::changeSelection(int buttonId, Selection change)
{
    Button *b = button(buttonId);
    if (!b)
        return;
    switch (change) {
    case Select:
        b->setState(b->state() | ButtonSelected);
        break;
    case Deselect:
        b->setState(b->state() & ~ButtonState(ButtonSelected));
        break;
    case KeepOnlySelection:
        b->setState(b->state() & ButtonState(ButtonSelected));
        break;
    }
}

// Replaces the whole state, so a selection not contained in the value is lost; changeSelection()
// is the call that preserves the rest.
void PlayerBarBinder::setButtonState(int buttonId, int state)
{
    if (Button *b = button(buttonId))
        b->setState(ButtonState(ButtonStateFlag(state)));
}

void PlayerBarBinder::setButtonEnabled(int buttonId, bool enabled)
{
    if (Button *b = button(buttonId))
        b->setEnabled(enabled);
}

void PlayerBarBinder::setButtonVisible(int buttonId, bool visible)
{
    if (Button *b = button(buttonId))
        b->setVisible(visible);
}

void PlayerBarBinder::setLabelText(int labelId, const QString &text)
{
    if (PlayerView *v = view())
        v->SetText(labelId, text);
}

void PlayerBarBinder::setLabelVisible(int labelId, bool visible)
{
    if (Label *l = label(labelId))
        l->setVisible(visible);
}

void PlayerBarBinder::setLabelAnimated(int labelId, bool animated)
{
    Label *l = label(labelId);
    if (!l)
        return;
    if (animated)
        l->setAnim(kAnimResource, -1, 0, 5, 200);
    else
        l->removeAnim();
}

void PlayerBarBinder::setTimebarEnabled(bool enabled)
{
    if (Timebar *bar = timebar())
        bar->setEnabled(enabled);
}

void PlayerBarBinder::setTimebarSeeking(bool seeking)
{
    Timebar *bar = timebar();
    PlayerControl *control = PlayerControl::existing();
    if (!bar || !control)
        return;
    // Without the unique connection, switching seeking on twice would make one move of the bar
    // call OnTimebarChange twice.
    if (seeking)
        connect(bar, &Timebar::MoveToTime, control, &PlayerControl::OnTimebarChange,
            Qt::UniqueConnection);
    else
        disconnect(bar, &Timebar::MoveToTime, control, &PlayerControl::OnTimebarChange);
}

void PlayerBarBinder::resetTimebar()
{
    if (Timebar *bar = timebar())
        bar->OnTimeChanged(0, 0);
}

void PlayerBarBinder::showItemPanel(int id, int type)
{
    if (PlayerView *v = view())
        v->initHoverWidget(id, type);
}

QString PlayerBarBinder::skinParam(const QString &key)
{
    PlayerView *v = view();
    return v ? v->GetParam(key) : QString();
}

int PlayerBarBinder::askQuestion(const QString &title, const QString &text, int yesValue,
    const QString &yes, int noValue, const QString &no)
{
    // exec() runs an event loop of its own, in which the popup can be destroyed, for example
    // together with the window. The guarded pointer then reads null and the delete below does
    // nothing.
    QPointer<PlayerPopup> popup =
        new PlayerPopup(title, text, PopupQuestion, m_window, PlayerControl::kPopupSeconds);
    popup->addWarningButton(yesValue, yes);
    popup->addWarningButton(noValue, no);
    const int answer = popup->exec();
    delete popup.data();
    return answer;
}

void PlayerBarBinder::showQuickNotice(const QString &title, const QString &text)
{
    new PlayerPopup(title, text, PopupNoticeQuick, m_window, PlayerControl::kPopupSeconds);
    // Lets the notice appear before the caller goes on with work that may hold the GUI thread.
    // Other waiting events run here too, so callers must expect state to change during this call.
    QCoreApplication::processEvents();
}

void PlayerBarBinder::showFailure(const QString &title, const QString &text)
{
    new PlayerPopup(title, text, PopupFailure, m_window, PlayerControl::kPopupSeconds);
}

// Returns an empty list when the user cancels the dialog.
QStringList PlayerBarBinder::chooseFiles(
    const QString &caption, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileNames(m_window, caption, folder, filter);
}

// False means only that there is no window; true does not say that anything started playing.
bool PlayerBarBinder::playAfterSplash()
{
    if (!m_window)
        return false;
    m_window->doPlayAfterSplash();
    return true;
}

void PlayerBarBinder::fetchStationAndPlay(int channelId)
{
    if (m_window)
        m_window->UpdateChannelOnPlay(channelId);
}

void PlayerBarBinder::refreshLists()
{
    // Asked first so that a refresh never reaches for a screen that is not there.
    if (PlayerExtraScreen::exists())
        PlayerExtraScreen::instance()->update();
}

void PlayerBarBinder::minimizeWindow()
{
    // Minimize() waits 20 ms on a timer, so the window is still up when this returns.
    if (m_window)
        m_window->Minimize();
}

void PlayerBarBinder::toggleBrowseScreen()
{
    Player *window = m_window;
    if (!window)
        return;
    // After the switch the window is minimised at 1 ms and brought back at 200 ms.
    // Player::showNormal() goes through Restore(), whose one-pixel resize and back rebuilds the
    // colour layer and the window's shape. The order of the two delays matters: swapped, the
    // window would stay minimised.
    window->setBrowseScreenShown(!window->isBrowseScreenShown());
    QPointer<Player> guarded(window);
    QTimer::singleShot(1, window, [guarded] {
        if (guarded)
            guarded->showMinimized();
    });
    QTimer::singleShot(200, window, [guarded] {
        if (guarded)
            guarded->showNormal();
    });
}

void PlayerBarBinder::closeWindow()
{
    if (m_window)
        m_window->close();
}

void PlayerBarBinder::skinButton(int buttonId)
{
    // The hook is optional; with none set the press is dropped.
    if (m_window && m_window->skinHooks.onSkinButton)
        m_window->skinHooks.onSkinButton(buttonId);
}

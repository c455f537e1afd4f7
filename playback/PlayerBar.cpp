/*
 * Stands in for the window's player bar until one is installed: calls that change the display do
 * nothing, questions and notices go to the log, and requests get a neutral answer. installed()
 * falls back to a static plain bar, so callers need no null check.
 */
#include "playback/PlayerBar.h"

#include "store/Log.h"

namespace
{

PlayerBar *g_installed = nullptr;

void log(const QString &text)
{
    Log::instance()->writeToFile(QStringLiteral("player bar: ") + text);
}

} // namespace

PlayerBar::~PlayerBar()
{
    // A bar that was already replaced must not unhook its successor.
    if (g_installed == this)
        g_installed = nullptr;
}

void PlayerBar::changeSelection(int, Selection) { }
void PlayerBar::setButtonState(int, int) { }
void PlayerBar::setButtonEnabled(int, bool) { }
void PlayerBar::setButtonVisible(int, bool) { }
void PlayerBar::setLabelText(int, const QString &) { }
void PlayerBar::setLabelVisible(int, bool) { }
void PlayerBar::setLabelAnimated(int, bool) { }
void PlayerBar::setTimebarEnabled(bool) { }
void PlayerBar::setTimebarSeeking(bool) { }
void PlayerBar::resetTimebar() { }
void PlayerBar::showItemPanel(int, int) { }

QString PlayerBar::skinParam(const QString &)
{
    return QString();
}

int PlayerBar::askQuestion(
    const QString &title, const QString &text, int, const QString &, int, const QString &)
{
    log(QStringLiteral("question without a window, left unanswered: %1 - %2").arg(title, text));
    // PlayerControl reads 0 as "stop the recording" at a station change and as "search" for a
    // missing file, where the empty choice below then ends the attempt.
    return 0;
}

void PlayerBar::showQuickNotice(const QString &title, const QString &text)
{
    log(QStringLiteral("notice: %1 - %2").arg(title, text));
}

void PlayerBar::showFailure(const QString &title, const QString &text)
{
    log(QStringLiteral("failure: %1 - %2").arg(title, text));
}

QStringList PlayerBar::chooseFiles(const QString &caption, const QString &, const QString &)
{
    log(QStringLiteral("files asked for without a window: ") + caption);
    return {};
}

bool PlayerBar::playAfterSplash()
{
    // False makes the controller start the play itself.
    return false;
}

void PlayerBar::fetchStationAndPlay(int channelId)
{
    log(QStringLiteral("station %1 has no streams; no window fetches them").arg(channelId));
}

void PlayerBar::refreshLists() { }
void PlayerBar::minimizeWindow() { }
void PlayerBar::toggleBrowseScreen() { }
void PlayerBar::closeWindow() { }
void PlayerBar::skinButton(int) { }

PlayerBar *PlayerBar::installed()
{
    // Made on the first call and kept, so the pointer stays usable after another bar is removed.
    static PlayerBar plain;
    return g_installed ? g_installed : &plain;
}

void PlayerBar::install(PlayerBar *bar)
{
    g_installed = bar;
}

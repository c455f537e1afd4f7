/*
 * Answers the widget kit's questions about the shell by asking the main window and the browse
 * screen at the moment of the call. Neither is created or stored here, so each answer has a
 * fallback for the time before they exist: null, 0, an empty text, or the base class's name.
 * Commands such as a repaint or a settings refresh are dropped when their target is absent.
 */
#include "shell/PlayerShellLink.h"

#include "browse/views/DetailView.h"
#include "browse/views/PlayerExtraScreen.h"
#include "settings/PreferenceWidget.h"
#include "shell/Player.h"
#include "shell/PlayerView.h"

#include <QAbstractItemView>

PlayerShellLink::PlayerShellLink(QObject *parent)
    : ShellLink(parent)
{
}

QWidget *PlayerShellLink::mainWindow() const
{
    return Player::existing();
}

QWidget *PlayerShellLink::mainView() const
{
    Player *player = Player::existing();
    return player ? player->mainView : nullptr;
}

QString PlayerShellLink::playerName() const
{
    Player *player = Player::existing();
    return player ? player->playerName : ShellLink::playerName();
}

// Popups lie over the browse screen's chosen parent if there is one, otherwise over the main
// window; without either the result is null.
QWidget *PlayerShellLink::popupParent() const
{
    return PlayerExtraScreen::exists() ? PlayerExtraScreen::instance()->popupParent()
                                       : Player::existing();
}

void PlayerShellLink::showSplashCloudDownload(cFileInCloud *file)
{
    if (Player *player = Player::existing())
        player->showSplashCloudDownload(file);
}

void PlayerShellLink::repaintCurrentList()
{
    if (!PlayerExtraScreen::exists())
        return;
    // An item view paints its rows on its viewport, so an update of the view itself would not
    // redraw them.
    if (QAbstractItemView *list = PlayerExtraScreen::instance()->currentListView())
        list->viewport()->update();
}

// Tells that a page is set, not that it can be seen; PlayerRowMenuHost::detailPageVisible tests
// visibility too.
bool PlayerShellLink::hasDetailPage() const
{
    return PlayerExtraScreen::exists() && PlayerExtraScreen::instance()->currentDetailView();
}

// 0 stands for no detail page.
int PlayerShellLink::currentDetailId() const
{
    DetailView *page =
        PlayerExtraScreen::exists() ? PlayerExtraScreen::instance()->currentDetailView() : nullptr;
    return page ? page->id() : 0;
}

void PlayerShellLink::showDetailPart(int id, int part)
{
    DetailView *page =
        PlayerExtraScreen::exists() ? PlayerExtraScreen::instance()->currentDetailView() : nullptr;
    if (page)
        page->SetId(id, part);
}

QString PlayerShellLink::GetParam(const QString &name) const
{
    Player *player = Player::existing();
    return player && player->mainView ? player->mainView->GetParam(name) : QString();
}

void PlayerShellLink::refreshSettingsPage()
{
    if (PreferenceWidget *settings = PreferenceWidget::existing())
        settings->Refresh();
}

// The source is passed along so that the main window can tell this command from one that came
// another way.
void PlayerShellLink::OnExternCall(const QString &command)
{
    if (Player *player = Player::existing())
        player->OnExternCall(command, ExternCommand::Source::WebPage);
}

int PlayerShellLink::browseScreenHeight() const
{
    Player *player = Player::existing();
    return player && player->extraScreen ? player->extraScreen->height() : 0;
}

/*
 * Turns the requests of the row menus into calls on the main view, the browse screen, the
 * recording dialogs and the player control. The main view and the browse screen are looked up anew
 * on each call and no pointer to them is kept, so a menu may ask before they exist or after they
 * are gone. A query then answers false, -1 or an invalid index, and a command does nothing. The
 * dialog and playback calls need neither of the two and go straight on.
 */
#include "shell/PlayerRowMenuHost.h"

#include "browse/views/AbstractListView.h"
#include "browse/views/BroadcastDetailView.h"
#include "browse/views/ChannelDetailView.h"
#include "browse/views/NavigationView.h"
#include "browse/views/PlayerExtraScreen.h"
#include "dialogs/DialogOpener.h"
#include "dialogs/RecordingPlanner.h"
#include "playback/PlayerControl.h"
#include "recording/cSendung.h"
#include "shell/Player.h"
#include "shell/PlayerView.h"
#include "widgets/Button.h"

namespace
{

// Null while there is no browse screen; callers have to test the result.
PlayerExtraScreen *screen()
{
    return PlayerExtraScreen::exists() ? PlayerExtraScreen::instance() : nullptr;
}

// Null has two causes: no main window, or a main window whose view is not set.
PlayerView *mainView()
{
    Player *player = Player::existing();
    return player ? player->mainView : nullptr;
}

} // namespace

PlayerRowMenuHost::PlayerRowMenuHost(QObject *parent)
    : RowMenuHost(parent)
{
}

bool PlayerRowMenuHost::hasMainViewButton(int id) const
{
    PlayerView *view = mainView();
    return view && view->GetButton(id);
}

// Fires the button's own press, so the menu takes the same path as a click. Unlike
// Player::pressViewButton it does not look at whether the button is visible or enabled.
void PlayerRowMenuHost::pressMainViewButton(int id)
{
    if (PlayerView *view = mainView())
        if (Button *button = view->GetButton(id))
            button->firePressedEvent();
}

bool PlayerRowMenuHost::hasNavigationTree() const
{
    return screen() && screen()->navigationView;
}

void PlayerRowMenuHost::setCurrentNavItem(int menuId, int childId)
{
    if (hasNavigationTree())
        screen()->navigationView->setCurrentNavItem(menuId, childId);
}

// A page that exists but is hidden counts as not visible. Any kind other than ChannelDetail is
// tested as a broadcast page.
bool PlayerRowMenuHost::detailPageVisible(DetailKind kind) const
{
    PlayerExtraScreen *s = screen();
    DetailView *page = s ? s->currentDetailView() : nullptr;
    if (!page || !page->isVisible())
        return false;
    return kind == ChannelDetail ? qobject_cast<ChannelDetailView *>(page) != nullptr
                                 : qobject_cast<BroadcastDetailView *>(page) != nullptr;
}

int PlayerRowMenuHost::rowOf(View view, int id) const
{
    PlayerExtraScreen *s = screen();
    if (!s)
        return -1;
    // The view is converted by its number, so View and PlayerExtraScreen::View must keep the same
    // values for the same lists. A view that is no AbstractListView gives -1, like a missing
    // screen.
    auto *list = qobject_cast<AbstractListView *>(s->GetView(PlayerExtraScreen::View(view)));
    return list ? list->getRow(id) : -1;
}

// Works on the list now shown, where rowOf works on a named one. The row found goes to getIndexAt
// unchecked, whatever getRow answers for an id.
QModelIndex PlayerRowMenuHost::currentListIndexOf(int id) const
{
    PlayerExtraScreen *s = screen();
    auto *list = s ? qobject_cast<AbstractListView *>(s->currentListView()) : nullptr;
    return list ? list->getIndexAt(list->getRow(id)) : QModelIndex();
}

void PlayerRowMenuHost::showDetailsBtn(int row, int part)
{
    if (PlayerExtraScreen *s = screen())
        s->showDetailsBtn(row, part);
}

void PlayerRowMenuHost::showDetailsBtnDelayed(int row, int part)
{
    if (PlayerExtraScreen *s = screen())
        s->showDetailsBtnDelayed(row, part);
}

void PlayerRowMenuHost::planRecording(cSendung *item, QWidget *popupParent)
{
    if (item)
        RecordingPlanner::plan(item, RecordingPlanner::Form::Connected, popupParent);
}

void PlayerRowMenuHost::openRegularRecording(int broadcastId, bool cloud, QWidget *popupParent)
{
    DialogOpener::regularRecording(broadcastId, cloud, popupParent);
}

void PlayerRowMenuHost::openRecordingOptions(
    const QList<int> &ids, bool group, QWidget *popupParent)
{
    DialogOpener::recordingOptions(ids, group, popupParent);
}

void PlayerRowMenuHost::openManualRecording(int stationId, QWidget *popupParent)
{
    DialogOpener::manualRecording(stationId, 0, popupParent);
}

void PlayerRowMenuHost::playFiles(
    cSendung *item, const QStringList &files, const QStringList &titles, int start)
{
    if (!item)
        return;
    // The cloud flag picks the player call, since both take a plain id. The lists are handed on by
    // address and remain the caller's.
    if (item->m_isCloud)
        PlayerControl::instance()->playCloudSendung(item->id, &files, &titles, start);
    else
        PlayerControl::instance()->playSendung(item->id, &files, &titles, start);
}

void PlayerRowMenuHost::playPodcastEpisode(int podcastId, int episode)
{
    PlayerControl::instance()->playPodcast(podcastId, episode);
}

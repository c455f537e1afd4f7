// The browse screen's reaction to a list-group switch, the podcast catalogue update, the
// notices that stand in for an empty list, and the wish-list choice and deletion.

#include "browse/views/PlayerExtraScreen.h"
#include "core/LogCategories.h"

#include "browse/models/ListModel.h"
#include "browse/views/BrowseDialogs.h"
#include "browse/views/BrowseRequests.h"
#include "browse/views/ExtraView.h"
#include "service/cInternet.h"
#include "store/Database.h"
#include "widgets/FirstHelpPopup.h"
#include "widgets/Label.h"
#include "widgets/LeereListPopup.h"
#include "widgets/PlayerPopup.h"

#include <QAbstractItemView>
#include <QDebug>
#include <QHBoxLayout>

#include <memory>
#include <utility>

namespace
{

constexpr int kWaitSymbol = 195;

// The list kind whose model serves a group, -1 for none.
int kindOfGroup(int group)
{
    if (group >= 1 && group <= 7)
        return PlayerExtraScreen::Stations;
    if ((group >= 8 && group <= 13) || group == 23)
        return PlayerExtraScreen::Broadcasts;
    if (group >= 14 && group <= 16)
        return PlayerExtraScreen::Recordings;
    if (group == 17 || group == 18)
        return PlayerExtraScreen::CloudRecordings;
    if (group >= 19 && group <= 22)
        return PlayerExtraScreen::Podcasts;
    return -1;
}

} // namespace

void PlayerExtraScreen::setGroup(FilterManager::Group group)
{
    const int kind = kindOfGroup(group);
    if (kind >= 0) {
        const bool catalogue = group == FilterManager::SearchPodcastsGroup ||
            group == FilterManager::SkinDependSearchPodcastsGroup ||
            group == FilterManager::TopPodcastsGroup;
        if (catalogue && !podcastUpdateStarted)
            startPodcastUpdate();
        m_models[kind]->setGroup(group);
        if (kind == CloudRecordings && BrowseDialogs::current()->isCloudOnline())
            refreshCloudBtn(true);
    }
    if (firstHelpPopup)
        delete firstHelpPopup.data();
    dropEmptyListNotice();
}

void PlayerExtraScreen::dropEmptyListNotice()
{
    if (!emptyListPopup)
        return;
    LeereListPopup *notice = emptyListPopup;
    if (m_mainLayout)
        m_mainLayout->removeWidget(notice);
    notice->hide();
    if (m_currentListView)
        m_currentListView->show();
    delete notice;
}

// --- podcast catalogue update ------------------------------------------------------------------

void PlayerExtraScreen::showPodcastWaitNotice()
{
    if (!podcastUpdatePopup) {
        podcastUpdatePopup = new PlayerPopup(tr("TEXT_POPUP_PODCAST_UPDATE_TITEL"),
            tr("TEXT_POPUP_PODCAST_UPDATE_TEXT"), PopupWait, popupParent(), 3);
        podcastUpdatePopup->addAnimSymbol(kWaitSymbol);
    }
    // Painted at once, without running the event loop inside a request's signal.
    podcastUpdatePopup->repaint();
}

void PlayerExtraScreen::startPodcastUpdate()
{
    podcastUpdateStarted = true;
    if (isVisible())
        showPodcastWaitNotice();
    pendingPodcastRequests = 2;
    for (BrowseRequests::Request kind :
        {BrowseRequests::PodcastCatalogue, BrowseRequests::PodcastEpisodes}) {
        auto *request = new cInternet(nullptr);
        connect(request, &cInternet::DownloadingProgress, this,
            &PlayerExtraScreen::OnDownloadProgressPodcast);
        connect(request, &cInternet::DownloadComplete, this,
            &PlayerExtraScreen::OnDownloadCompletePodcast);
        // Each request counts down once, whether it reports its end or goes without a word.
        auto counted = std::make_shared<bool>(false);
        connect(request, &cInternet::RequestComplete, this, [this, counted](int id) {
            if (*counted)
                return;
            *counted = true;
            OnCompletePodcast(id);
        });
        connect(request, &QObject::destroyed, this, [this, counted] {
            if (*counted)
                return;
            *counted = true;
            OnCompletePodcast(-1);
        });
        BrowseRequests::current()->start(request, kind);
    }
}

void PlayerExtraScreen::OnDownloadProgressPodcast(qint64)
{
    if (pendingPodcastRequests > 0 && isVisible() && !podcastUpdatePopup)
        showPodcastWaitNotice();
}

void PlayerExtraScreen::OnDownloadCompletePodcast(int)
{
    if (pendingPodcastRequests > 0 && isVisible())
        showPodcastWaitNotice();
}

void PlayerExtraScreen::OnCompletePodcast(int)
{
    if (pendingPodcastRequests <= 0)
        return;
    --pendingPodcastRequests;
    if (isVisible() && pendingPodcastRequests > 0 && !podcastUpdatePopup)
        showPodcastWaitNotice();
    if (pendingPodcastRequests > 0)
        return;
    if (podcastUpdatePopup) {
        podcastUpdatePopup->closePopup();
        dropEmptyListNotice();
        podcastUpdatePopup = nullptr;
    }
    FilterManager::instance()->updateModel();
}

// --- notices ---------------------------------------------------------------------------------

bool PlayerExtraScreen::cloudPromptDue(FilterManager::Group group) const
{
    return (group == FilterManager::CloudRecordingGroup ||
               group == FilterManager::CloudPlannedRecordingGroup) &&
        !BrowseDialogs::current()->isCloudOnline() && isVisible() &&
        Database::instance()->cloudPromptAllowed.load();
}

void PlayerExtraScreen::holdFirstHelp(QObject *holder)
{
    if (!holder)
        return;
    if (firstHelpPopup) {
        m_heldFirstHelp = FilterManager::instance()->currentGroup();
        hideFirstHelp();
    }
    m_firstHelpHolder = holder;
    connect(holder, &QObject::destroyed, this, [this] {
        // A guard may still name the holder while it is being destroyed.
        m_firstHelpHolder.clear();
        const FilterManager::Group held = std::exchange(m_heldFirstHelp, FilterManager::NoGroup);
        // Only where that group is still the one shown and nothing else took the area.
        if (held != FilterManager::NoGroup && held == FilterManager::instance()->currentGroup() &&
            !emptyListPopup)
            showFirstHelp(held);
    });
}

void PlayerExtraScreen::showFirstHelp(FilterManager::Group group)
{
    if (!m_currentListView)
        return;
    if (m_firstHelpHolder) {
        hideFirstHelp();
        m_heldFirstHelp = group;
        return;
    }
    // The notice it replaces hid the list area: a new one without content must not leave the
    // area hidden with nothing in its place.
    hideFirstHelp();
    firstHelpPopup = new FirstHelpPopup(group, popupParent());
    if (firstHelpPopup->picture == 0) {
        // A group without first steps still says that its list is empty, rather than leaving an
        // empty list with its bare scroll bar.
        delete firstHelpPopup.data();
        showLeereListPopup(group);
        return;
    }
    if (listArea)
        listArea->hide();
    // The notice stands for the whole list area: no detail page stays behind it.
    if (detailArea)
        detailArea->hide();
    firstHelpPopup->show();
    if (cloudPromptDue(group) && ExtraView::exists())
        BrowseDialogs::current()->openCloudDialog(ExtraView::instance()->cloudStatusWidget());
}

void PlayerExtraScreen::hideFirstHelp()
{
    if (!firstHelpPopup)
        return;
    delete firstHelpPopup.data();
    if (listArea)
        listArea->show();
}

void PlayerExtraScreen::showLeereListPopup(FilterManager::Group group)
{
    if (!m_currentListView)
        return;
    m_heldFirstHelp = FilterManager::NoGroup;
    dropEmptyListNotice();
    if (firstHelpPopup) {
        if (listArea)
            listArea->show();
        delete firstHelpPopup.data();
    }
    emptyListPopup = new LeereListPopup(group, listArea ? listArea.data() : popupParent());
    if (m_mainLayout)
        m_mainLayout->addWidget(emptyListPopup);
    m_currentListView->hide();
    emptyListPopup->show();
    if (cloudPromptDue(group) && ExtraView::exists())
        BrowseDialogs::current()->openCloudDialog(ExtraView::instance()->cloudStatusWidget());
}

void PlayerExtraScreen::hideLeereListPopup()
{
    dropEmptyListNotice();
}

// --- wish lists ------------------------------------------------------------------------------

void PlayerExtraScreen::slotCurrentWishListIndexChanged(int id)
{
    currentWishList = id;
    if (FilterManager::instance()->currentGroup() != FilterManager::WishListBroadcastGroup)
        return;
    if (wishlistLabelsSeparator) {
        wishlistLabelsSeparator->setVisible(id > 0);
        deleteWishlistLabel->setVisible(id > 0);
    }
    const int rows = m_models[Broadcasts]->rowCount();
    qCDebug(lcBrowse) << "slotCurrentWishListIndexChanged" << rows;
    if (rows > 0)
        dropEmptyListNotice();
}

void PlayerExtraScreen::slotDeleteWishlist()
{
    // The question runs the event loop: the wish list is taken by its id now, and the screen is
    // looked at again afterwards.
    const int wishList = currentWishList;
    QPointer<PlayerExtraScreen> self(this);
    QPointer<PlayerPopup> question = new PlayerPopup(tr("TEXT_POPUP_DELETE_WISHLIST_TITEL"),
        tr("TEXT_POPUP_DELETE_WISHLIST_TEXT"), PopupQuestion, popupParent(), 3);
    question->addWarningButton(1, tr("TEXT_POPUP_JA"));
    question->addWarningButton(0, tr("TEXT_POPUP_NEIN"));
    const int answer = question->exec();
    if (question)
        delete question.data();
    if (!self || answer != 1)
        return;
    BrowseDialogs::current()->deleteWishList(wishList);
    FilterManager::instance()->updateModel();
}

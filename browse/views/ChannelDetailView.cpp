/*
 * Fills the detail page of a station and carries out its actions. SetId() looks the station up and
 * rebuilds the picture, facts and action labels; the labels are tied to the slots below. Actions
 * that change what the page shows call refresh() or leave for the list. The slots check m_channel
 * or isOwn() themselves, because the page can be without a station. Stations the user added get
 * delete and settings labels, the others rating and recommendation.
 */
#include "browse/views/ChannelDetailView.h"

#include "browse/views/DetailContentWidget.h"
#include "browse/views/DetailDialogs.h"
#include "browse/views/DetailFunctionWidget.h"
#include "browse/views/DetailInfoWidget.h"
#include "browse/views/DetailPageHost.h"
#include "browse/views/DetailStatusWidget.h"
#include "core/PlayerHelpers.h"
#include "playback/cChannel.h"
#include "playback/cUserDefinedStation.h"
#include "store/Database.h"
#include "store/Log.h"
#include "widgets/ImageManager.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"

#include <QLayout>
#include <QPixmap>
#include <QPointer>

namespace
{
constexpr int FirstFact = 52;
constexpr int FurtherFact = 53;
} // namespace

ChannelDetailView::ChannelDetailView(QWidget *parent)
    : DetailView(parent)
{
}

// Also false when no station is set, so a false result alone does not prove there is one.
bool ChannelDetailView::isOwn() const
{
    return m_channel && m_channel->GetChannelType() == 1;
}

void ChannelDetailView::SetId(int id, int part)
{
    DetailView::SetId(id, part);
    cChannel *channel = Database::instance()->GetChannel(id);
    // Stored before the check below, so after an unknown id the slots find null and do nothing
    // instead of acting on the previous station.
    m_channel = channel;
    if (!channel || !m_info)
        return;
    const bool own = isOwn();

    m_content->SetName(channel->GetSenderName());
    m_content->SetContentText(channel->description);
    m_content->SetBild(
        QPixmap::fromImage(ImageManager::instance()->getImage(channel->GetLogo(), false)));

    m_info->setIndex(id);
    m_info->initializeRatingStars(!own, DetailInfoWidget::Station);
    m_info->Clear();
    if (Label *genre = m_info->AddLabel(FirstFact, channel->GetGenreString(), false)) {
        // Widens the right margin by 30 on top of what the label already has.
        QMargins margins = genre->contentsMargins();
        margins.setRight(margins.right() + 30);
        genre->setContentsMargins(margins);
    }
    const bool hasHome = !channel->GetHomepage().isEmpty();
    Label *home = m_info->addHomeIcon(tr("TEXT_OPTIONS_TOOL_HOME_STATION"), hasHome);
    // Connected only when there is an address; the icon itself is added in either case.
    if (hasHome)
        connect(home, &Label::clicked, this, &ChannelDetailView::slotGoHome);
    Label *recommend = m_info->addRecommendIcon(tr("TEXT_OPTIONS_TOOL_EMPFEHLEN_STATION"), !own);
    if (!own)
        connect(recommend, &Label::clicked, this, &ChannelDetailView::slotRecommend);
    // For a station of the catalogue the country and the languages share one line, as in "Austria
    // | German"; without a country the languages stand alone.
    QString country = channel->GetLand();
    if (!country.isEmpty())
        country += QStringLiteral(" | ");
    if (!own)
        country += channel->GetSprachenString();
    if (!country.isEmpty())
        m_info->AddLabel(FurtherFact, country, false);
    const QString type = channel->GetTypString();
    if (!type.isEmpty())
        m_info->AddLabel(FurtherFact, type, false);
    m_info->AddLabel(0, QString(), false);

    m_status->Clear();
    m_status->setFixedHeight(30);

    m_function->Clear();
    m_function->AddLabel(DetailFunctionWidget::Head, 259, tr("TEXT_OPTIONS_LISTEN"), QString(),
        SLOT(slotPlayChannel()), this);
    // Both labels call the same slot, which toggles. The category label is offered only for a
    // favourite.
    if (channel->isInFavorites()) {
        m_function->AddLabel(DetailFunctionWidget::Left, 149, tr("TEXT_OPTIONS_FAVDEL"), QString(),
            SLOT(slotAddToFavorites()), this);
        m_function->AddLabel(DetailFunctionWidget::Left, 153, tr("TEXT_OPTIONS_KATEGORIE"),
            QString(), SLOT(slotAddToCategory()), this);
    } else {
        m_function->AddLabel(DetailFunctionWidget::Left, 148, tr("TEXT_OPTIONS_FAVADD"), QString(),
            SLOT(slotAddToFavorites()), this);
    }
    m_function->AddLabel(DetailFunctionWidget::Left, 151, tr("TEXT_OPTIONS_TIMER"), QString(),
        SLOT(slotRecording()), this);
    if (own) {
        m_function->AddLabel(DetailFunctionWidget::Right, 158, tr("TEXT_OPTIONS_DELETE"), QString(),
            SLOT(slotDeleteChannel()), this);
        m_function->AddLabel(DetailFunctionWidget::Right, 157, tr("TEXT_OPTIONS_SETTINGS_DET"),
            QString(), SLOT(slotPreferences()), this);
    }
    // Called after the last label was added, so that the layouts take all of them into account;
    // activate() then applies the page layout at once instead of at the next event.
    m_function->AdjustLayouts();
    if (layout())
        layout()->activate();
}

void ChannelDetailView::slotPlayChannel()
{
    if (!m_channel)
        return;
    DetailPageHost::current()->playChannel(m_id);
    Log::instance()->logData(QStringLiteral("ChannelDetailView - Play %1")
                                 .arg(PlayerHelpers::unicodeToString(m_channel->GetSenderName())));
}

// Toggles the favourite state and then asks the station for the result, so the notice tells what
// really happened. The refresh is needed because the labels depend on that state.
void ChannelDetailView::slotAddToFavorites()
{
    if (!m_channel)
        return;
    m_channel->ioFavorites();
    if (m_channel->isInFavorites())
        DetailDialogs::current()->notice(
            tr("TEXT_POPUP_FAVADD_OK_TITEL"), tr("TEXT_POPUP_FAVADD_OK_TEXT"), PopupNotice, this);
    else
        DetailDialogs::current()->notice(
            tr("TEXT_POPUP_FAVDEL_OK_TITEL"), tr("TEXT_POPUP_FAVDEL_OK_TEXT"), PopupNotice, this);
    refresh();
}

void ChannelDetailView::slotAddToCategory()
{
    if (!m_channel)
        return;
    DetailDialogs::current()->openNewCategory(m_id, 0, DetailPageHost::current()->popupParent());
    update();
}

// The 0 says that no broadcast is given; the broadcast page passes the id of one here.
void ChannelDetailView::slotRecording()
{
    if (!m_channel)
        return;
    DetailDialogs::current()->openManuellAufnahme(
        m_id, 0, DetailPageHost::current()->popupParent());
}

// Deletes a station the user added, after a question. The cast gives null for a missing station as
// well as for one of another class, so both end here.
void ChannelDetailView::slotDeleteChannel()
{
    auto *station = dynamic_cast<cUserDefinedStation *>(m_channel);
    if (!station || !isOwn())
        return;
    DetailDialogs *dialogs = DetailDialogs::current();
    QWidget *popups = DetailPageHost::current()->popupParent();
    DetailDialogs::Question question;
    question.title = tr("TEXT_POPUP_DELETE_TITEL");
    question.text = tr("TEXT_POPUP_DELETE_STATION_TEXT");
    question.type = PopupWarning;
    question.answers = {{1, tr("TEXT_POPUP_JA")}, {0, tr("TEXT_POPUP_NEIN")}};
    QPointer<ChannelDetailView> self(this);
    // The answer counts only if the page still exists and shows the same station. `self` is tested
    // first because m_channel belongs to the page.
    const int answer = dialogs->ask(question, popups);
    // The question ran an event loop: the page (and with it the station it showed) may be gone.
    if (!self || answer != 1 || m_channel != station)
        return;
    if (station->DeleteStation()) {
        dialogs->notice(tr("TEXT_POPUP_DELETE_OK_TITEL"), tr("TEXT_POPUP_DELETE_STATION_OK_TEXT"),
            PopupNotice, popups);
        // The list is rebuilt without the station before it is shown again. After a failure the
        // page stays as it is.
        FilterManager::instance()->slotRefreshListModel();
        DetailPageHost::current()->showListView();
    } else {
        dialogs->notice(tr("TEXT_POPUP_DELETE_FAIL_TITEL"), tr("TEXT_POPUP_DELETE_FAIL_TEXT"),
            PopupFailure, popups);
    }
}

// Opens the station dialog for editing. Ids of own stations are shifted by OwnStationOffset, which
// the dialog does not expect: an m_id of OwnStationOffset + 3 opens station 3. The callback holds
// a QPointer, since the page may be gone by the time it is called.
void ChannelDetailView::slotPreferences()
{
    if (!isOwn())
        return;
    QPointer<ChannelDetailView> self(this);
    DetailDialogs::current()->openNewStation(
        m_id - cChannel::OwnStationOffset, DetailPageHost::current()->popupParent(), [self] {
            if (self)
                self->refresh();
        });
}

// Own stations are turned away here too, in line with the icon, which SetId() connects only for
// the others.
void ChannelDetailView::slotRecommend()
{
    if (!m_channel || isOwn())
        return;
    DetailDialogs::current()->openRecommend(m_id, 0, DetailPageHost::current()->popupParent());
}

void ChannelDetailView::slotGoHome()
{
    if (m_channel)
        openWebAddress(m_channel->GetHomepage());
}

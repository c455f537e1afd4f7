/*
 * Adds a podcast by its web address, or edits one of the user's own, by fetching it into a podcast
 * object that belongs to the dialog. onOk() starts the fetch and returns; one of two signals later
 * ends it, in the inserted slot or the failure slot. m_fetching marks the time between and makes
 * both slots ignore a result nobody waits for. Success stores the genre, reloads the cached
 * podcast and gives the object up, while failure keeps it for another try.
 */
#include "dialogs/NewPodcasts.h"

#include "browse/models/FilterManager.h"
#include "dialogs/DialogLook.h"
#include "dialogs/DialogNotices.h"
#include "dialogs/FormMarks.h"
#include "dialogs/GenreNameBox.h"
#include "dialogs/HelpBubble.h"
#include "dialogs/WebAddressRules.h"
#include "recording/cPodcast.h"
#include "recording/cPodcastFolge.h"
#include "store/Database.h"
#include "store/Log.h"
#include "widgets/BubblePopup.h"
#include "widgets/Button.h"
#include "widgets/ComboBox.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"
#include "widgets/PlayerPopup.h"

#include <QGridLayout>
#include <QSpacerItem>
#include <QTimer>
#include <QVariant>

namespace
{

bool downloadsRunning(const cPodcast *podcast)
{
    // One episode with a transfer or in the running state is enough; a podcast without episodes
    // counts as finished.
    for (const cPodcastFolge *folge : podcast->GetFolgen()) {
        if (folge->transfer || folge->downloadState == cPodcastFolge::DownloadRunning)
            return true;
    }
    return false;
}

} // namespace

NewPodcasts::NewPodcasts(int id, QWidget *parent)
    : PopupWidget(parent)
    , m_id(id)
{
    // Ids from 1 up to and including the limit are refused. Id 0 is a new podcast and gets its
    // object only in onOk(); other ids are loaded here.
    m_refused = id > 0 && id <= CatalogueIdLimit;
    if (m_refused || id == 0)
        return;
    auto copy = new cPodcast();
    if (copy->Load(id)) {
        // Parented only after a successful load; from here on the dialog owns the copy until
        // releaseCopy().
        copy->setParent(this);
        m_copy = copy;
    } else {
        // No such podcast: the dialog adds a new one.
        delete copy;
        m_id = 0;
    }
}

NewPodcasts::~NewPodcasts()
{
    // A dialog that goes during a fetch takes its wait popup along.
    closeWaitPopup();
}

QString NewPodcasts::getHeaderText()
{
    return tr("TEXT_POPUP_PODOWN_TITEL");
}

QString NewPodcasts::getFootText()
{
    return tr("TEXT_POPUP_ADD");
}

void NewPodcasts::setContentWidget(QWidget *content)
{
    auto *grid = new QGridLayout(content);
    grid->setVerticalSpacing(11);
    grid->setHorizontalSpacing(9);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addItem(new QSpacerItem(1, 20, QSizePolicy::Fixed, QSizePolicy::Fixed), 0, 0);

    m_urlLabel = new Label(DialogLook::LabelFont, tr("TEXT_POPUP_PODOWN_URL"), content);
    m_urlLabel->setMinimumSize(80, 22);
    m_urlLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_urlField = new LineEdit(DialogLook::FieldFont, QString(), content);
    m_urlField->setMinimumSize(190, 22);
    m_urlField->setAccessibleName(m_urlLabel->text());
    m_urlLabel->setFocusProxy(m_urlField);
    m_helpButton = new Button(DialogLook::HelpButton, content);
    m_helpButton->toggle = false;
    grid->addWidget(m_urlLabel, 1, 0);
    grid->addWidget(m_urlField, 1, 1);
    grid->addWidget(m_helpButton, 1, 2);

    m_genreLabel = new Label(DialogLook::LabelFont, tr("TEXT_POPUP_ADDOWN_GENRE"), content);
    m_genreLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_genreBox = new ComboBox(DialogLook::FieldFont, content);
    m_genreBox->setMaxVisibleItems(7);
    m_genreBox->setMinimumSize(190, 22);
    m_genreBox->setAccessibleName(m_genreLabel->text());
    m_genreLabel->setFocusProxy(m_genreBox);
    grid->addWidget(m_genreLabel, 2, 0);
    grid->addWidget(m_genreBox, 2, 1);
    grid->addItem(new QSpacerItem(1, 60, QSizePolicy::Fixed, QSizePolicy::Fixed), 5, 0);
    connect(m_helpButton, &Button::hoverActionStart, this, &NewPodcasts::slotShowHelp);

    // Filled before the choice below, which looks the stored genre up among these names.
    m_genreNames =
        GenreNameBox::fill(m_genreBox, Database::GenreList::Podcasts, tr("TEXT_POPUP_CHOOSE"));

    if (m_copy) {
        m_urlField->setText(m_copy->url);
        const QString genre = m_copy->GetGenreString();
        if (!genre.isEmpty())
            GenreNameBox::choose(m_genreBox, m_genreNames, genre);
    }
    m_urlField->setFocus(Qt::OtherFocusReason);
}

void NewPodcasts::init()
{
    PopupWidget::init();
    if (m_refused) {
        Log::instance()->writeToFile(
            QStringLiteral("own podcast dialog: podcast %1 is a catalogue podcast; not edited")
                .arg(m_id),
            false);
        // The zero timer closes the dialog from the event loop, after init() has returned to its
        // caller.
        QTimer::singleShot(0, this, &NewPodcasts::onFadeOutReady);
    }
}

void NewPodcasts::initFocus()
{
    m_urlField->setFocus(Qt::OtherFocusReason);
}

void NewPodcasts::onOk()
{
    // A second accept during a fetch would start another load on the same podcast.
    if (m_refused || m_fetching)
        return;
    const QString address = m_urlField->text();
    // Checked before any state changes, so a refused address leaves the form open and usable.
    if (!WebAddressRules::isWebAddress(address)) {
        FormMarks::markRow(m_urlLabel, m_urlField, true);
        return;
    }
    // Set before LoadFromUrl(), since both result slots drop a signal that arrives while this is
    // false.
    m_fetching = true;
    FadeOut();
    m_waitPopup = new PlayerPopup(tr("TEXT_POPUP_ADDOWN_WAIT_TITEL"),
        tr("TEXT_POPUP_PODOWN_WAIT_TEXT"), PopupWait, this, DialogLook::NoticeSeconds);
    m_waitPopup->addAnimSymbol(DialogLook::WaitSymbol);
    // An object loaded by the constructor or left from a failed try is used again.
    if (!m_copy) {
        m_copy = new cPodcast();
        m_copy->setParent(this);
    }
    // Connected once per dialog: a second try runs on the same podcast.
    connect(m_copy, &cPodcast::podcastsInserted, this, &NewPodcasts::slotPotcastsInserted,
        Qt::UniqueConnection);
    connect(m_copy, &cPodcast::podcastsFaild, this, &NewPodcasts::slotPodcastsFaild,
        Qt::UniqueConnection);
    m_copy->podcast_status = 1;
    // LoadFromUrl() takes no argument, so the address has to be on the podcast before the call.
    m_copy->url = address;
    m_copy->LoadFromUrl();
}

void NewPodcasts::closeWaitPopup()
{
    if (PlayerPopup *popup = m_waitPopup) {
        // Cleared before closing, so a repeated call, such as the destructor's, finds nothing left
        // to close.
        m_waitPopup = nullptr;
        popup->closePopup();
    }
}

bool NewPodcasts::storeGenre(int podcastId)
{
    return Database::instance()->SetPodcastGenre(podcastId, m_genreBox->currentText());
}

void NewPodcasts::slotPotcastsInserted()
{
    closeWaitPopup();
    if (!m_fetching || !m_copy)
        return;
    m_fetching = false;
    // Taken from the copy, as m_id is 0 for a new podcast, and before releaseCopy() clears the
    // pointer.
    const int id = m_copy->id;
    // A failure here is only logged: the podcast itself is in, so the success path goes on.
    if (!storeGenre(id))
        Log::instance()->writeToFile(
            QStringLiteral("own podcast %1: the genre was not stored").arg(id), false);
    // Parented to the parent window because this dialog ends below; the failure popup hangs on the
    // dialog, which stays.
    new PlayerPopup(tr("TEXT_POPUP_PODOWN_OK_TITEL"), tr("TEXT_POPUP_PODOWN_OK_TEXT"), PopupNotice,
        parentWindow(), DialogLook::NoticeSeconds);
    // The stored row reaches the cached podcast (if the store has one) only now.
    if (cPodcast *cached = Database::instance()->GetPodcastFromHash(id)) {
        cached->Load(id);
        cached->folgenDirty = true;
    }
    // Comes before the dialog closes: as its child, the copy would be destroyed with it, even with
    // downloads still running.
    releaseCopy();
    onFadeOutReady();
    // From here on only the filter manager is used and no member of the closing dialog.
    FilterManager::instance()->updateModel();
    FilterManager::instance()->slotRefreshListModel();
}

void NewPodcasts::releaseCopy()
{
    // Needs a non-null m_copy, which the calling slot has tested.
    cPodcast *copy = m_copy;
    m_copy = nullptr;
    copy->disconnect(this);
    if (!downloadsRunning(copy)) {
        // Deferred because this runs inside a signal of the copy; deleting it at once would
        // destroy the sender during its own emission.
        copy->deleteLater();
        return;
    }
    // The automatic downloads of the new episodes run on the copy's episodes: it stays until
    // the last of them has ended.
    copy->setParent(nullptr);
    // The timer is the copy's child and the copy is the lambda's context, so both end with it and
    // the dialog is not needed.
    auto *watch = new QTimer(copy);
    connect(watch, &QTimer::timeout, copy, [copy] {
        if (!downloadsRunning(copy))
            copy->deleteLater();
    });
    // Polled once a second, so the copy goes at most about a second after its last download has
    // ended.
    watch->start(1000);
}

void NewPodcasts::slotPodcastsFaild()
{
    closeWaitPopup();
    if (!m_fetching)
        return;
    // Lets onOk() start again; the copy and its connections are kept for that.
    m_fetching = false;
    auto *popup = new PlayerPopup(tr("TEXT_POPUP_PODOWN_FAIL_TITEL"),
        tr("TEXT_POPUP_PODOWN_FAIL_TEXT"), PopupFailure, this, DialogLook::NoticeSeconds);
    DialogNotices::addReturnAnswer(popup, tr("TEXT_POPUP_CHANGE"), this);
}

void NewPodcasts::slotShowHelp()
{
    // Only the help button's hover opens it.
    m_bubble =
        HelpBubble::show(qobject_cast<Button *>(sender()), tr("TEXT_BUBBLE_HELP_PODURL"), this);
}

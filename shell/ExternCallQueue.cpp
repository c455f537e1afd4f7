/*
 * Runs commands that arrive as text, one at a time and in the order of arrival, on the main window
 * behind ExternCallTarget. OnExternCall parses and queues them; runNext, driven by the m_retry
 * timer, takes the next one when none is running and the target is ready, and execute carries it
 * out. A play ends through finishWhenPlaying and a timer through its search answer and timerDone,
 * while the others end within execute. While the queue lives, a started command has to reach
 * finish(), because m_busy holds back those behind it. Splash commands bypass the queue.
 */
#include "shell/ExternCallQueue.h"

#include "core/PlayerHelpers.h"
#include "playback/cChannel.h"
#include "recording/cPodcast.h"
#include "recording/cSendung.h"
#include "service/SendungUpdateContext.h"
#include "service/cInternet.h"
#include "shell/ExternCallTarget.h"
#include "store/Database.h"
#include "store/Log.h"

#include <QVariant>

namespace
{

// The navigation tree's entries the commands open: planned recordings, subscribed podcasts,
// favourite stations.
constexpr int kNavRecordings = 11;
constexpr int kNavPlannedRecordings = 13;
constexpr int kNavPodcasts = 6;
constexpr int kNavSubscribedPodcasts = 9;
constexpr int kNavStations = 0;
constexpr int kNavFavourites = 1;

void log(const QString &text)
{
    Log::instance()->writeToFile(text, false);
}

} // namespace

ExternCallQueue::ExternCallQueue(ExternCallTarget *target, QObject *parent)
    : QObject(parent)
    , m_target(target)
{
    // One timer serves every wait: the next command, a retry and the check whether a play has
    // begun. runNext tells them apart by the state flags, not by who started the timer.
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &ExternCallQueue::runNext);
}

// The search is a child of the queue and goes with it; the window's slot is a QPointer and frees
// itself. The window may already be half destroyed here, so it is not asked anything.
ExternCallQueue::~ExternCallQueue() = default;

void ExternCallQueue::setDelays(int recordPressMs, int suspendMs, int detailsMs)
{
    m_recordPressMs = recordPressMs;
    m_suspendMs = suspendMs;
    m_detailsMs = detailsMs;
}

void ExternCallQueue::OnExternCall(const QString &text, ExternCommand::Source source)
{
    ExternCommand command = ExternCommand::parse(text, source);
    if (command.kind() == ExternCommand::Kind::Splash) {
        // The splash countdown is start-up's own business: it acts at once, queued or not.
        if (command.isRefused())
            log(QStringLiteral("OnExternCall refused: ") + command.refusal() +
                QStringLiteral(": ") + ExternCommand::loggable(command.text()));
        else
            m_target->emitSplashTimer(command.seconds());
        return;
    }
    // Even with an empty queue nothing is executed inside this call: the zero delay leads through
    // the event loop, so the sender gets control back first.
    m_queue.append(std::move(command));
    schedule(0);
}

// Keeps the earlier of two wake-ups: with 200 ms left a request for 1000 ms changes nothing, while
// a request for 0 ms restarts the timer. Waking too early does no harm, since runNext tests its
// conditions anew.
void ExternCallQueue::schedule(int delayMs)
{
    if (m_retry.isActive() && m_retry.remainingTime() <= delayMs)
        return;
    m_retry.start(delayMs);
}

void ExternCallQueue::runNext()
{
    // A command that arrives while another runs also wakes this method. Only the two waiting
    // states have work to do here; during a question or a running search it returns, and finish()
    // schedules the rest.
    if (m_busy) {
        if (m_timerWaitsForSlot && !startTimerSearch())
            schedule(RetryMs);
        else if (m_waitsForPlay)
            finishWhenPlaying();
        return;
    }
    if (m_queue.isEmpty())
        return;
    // The command stays in the queue while the window is not ready, so nothing is lost and the
    // order is kept.
    if (!m_target->isReadyForExternCalls()) {
        schedule(RetryMs);
        return;
    }
    // Kept as a member because the timer search, planManually and finish() read it after execute
    // has returned. m_busy is set before execute, since the question in there can let events run
    // and bring runNext back in.
    m_current = m_queue.takeFirst();
    m_busy = true;
    execute(m_current);
}

// Polls every PlayCheckMs until the play is no longer pending, or gives up after PlayWaitMs and
// goes on with the queue all the same. m_playWait has to be restarted before the first call for a
// command; otherwise the limit would count from an earlier play.
void ExternCallQueue::finishWhenPlaying()
{
    m_waitsForPlay = true;
    if (m_target->isPlayPending()) {
        if (!m_playWait.hasExpired(PlayWaitMs)) {
            schedule(PlayCheckMs);
            return;
        }
        log(QStringLiteral("OnExternCallInt: the play did not begin in time"));
    }
    finish();
}

void ExternCallQueue::finish()
{
    // The flags are cleared before the signal, so a receiver that sends a new command finds the
    // queue idle. The next command starts through the timer rather than by a direct call, which
    // keeps a long queue from nesting calls.
    m_busy = false;
    m_timerWaitsForSlot = false;
    m_waitsForPlay = false;
    Q_EMIT commandDone(m_current.text());
    if (!m_queue.isEmpty())
        schedule(0);
}

void ExternCallQueue::execute(const ExternCommand &command)
{
    log(QStringLiteral("OnExternCallInt") + ExternCommand::loggable(command.text()));
    m_target->raiseWindow();
    if (command.isRefused()) {
        log(QStringLiteral("OnExternCallInt refused: ") + command.refusal());
        finish();
        return;
    }
    if (needsQuestion(command)) {
        QString title;
        QString text;
        question(command, &title, &text);
        // The question waits in a popup of its own; the program may end meanwhile.
        QPointer<ExternCallQueue> alive(this);
        const bool yes = m_target->confirmCommand(title, text);
        // The queue was destroyed while the question was open: no member may be touched any more,
        // so not even finish() is called.
        if (!alive)
            return;
        if (!yes) {
            log(QStringLiteral("OnExternCallInt declined by the user"));
            finish();
            return;
        }
    }
    switch (command.kind()) {
    case ExternCommand::Kind::None:
    case ExternCommand::Kind::Splash:
        break;
    case ExternCommand::Kind::ChannelId:
        m_target->playChannel(command.id());
        m_playWait.start();
        finishWhenPlaying();
        return;
    case ExternCommand::Kind::RecordChannel:
        m_target->playChannel(command.id());
        // With the queue as context object, the press is dropped if the queue is destroyed before
        // the delay is over.
        QTimer::singleShot(m_recordPressMs, this, [this] { m_target->pressRecordButton(); });
        m_playWait.start();
        finishWhenPlaying();
        return;
    case ExternCommand::Kind::Timer:
        // Set before the first try: if the slot is taken, this flag is what makes runNext try
        // again.
        m_timerWaitsForSlot = true;
        if (!startTimerSearch())
            schedule(RetryMs);
        // Finished by the search's answer.
        return;
    case ExternCommand::Kind::Podcast:
        subscribePodcast(command.address());
        break;
    case ExternCommand::Kind::CustomUrl:
        m_target->playUrl(command.address(), command.title());
        m_playWait.start();
        finishWhenPlaying();
        return;
    case ExternCommand::Kind::StreamId:
        playStreamRow(command.id());
        m_playWait.start();
        finishWhenPlaying();
        return;
    case ExternCommand::Kind::AddToFav:
        addToFavourites(command.id());
        break;
    case ExternCommand::Kind::Quit:
        m_target->closeWindow();
        break;
    case ExternCommand::Kind::SystemToSleep:
        QTimer::singleShot(m_suspendMs, this, &ExternCallQueue::SystemSuspend);
        break;
    }
    finish();
}

bool ExternCallQueue::needsQuestion(const ExternCommand &command) const
{
    if (command.kind() == ExternCommand::Kind::AddToFav) {
        // The user's own lists change only when asked, whoever sent the link; a command that
        // would change nothing asks nothing.
        cChannel *channel = Database::instance()->GetChannel(command.id());
        // An unknown station or one that is a favourite already needs no question; addToFavourites
        // then returns without a change.
        return channel && !channel->isInFavorites();
    }
    // From here on only commands of the Local source can ask. Those that merely play something
    // fall to the default below and start at once.
    if (command.source() != ExternCommand::Source::Local)
        return false;
    switch (command.kind()) {
    case ExternCommand::Kind::RecordChannel:
    case ExternCommand::Kind::Timer:
    case ExternCommand::Kind::Podcast:
    case ExternCommand::Kind::Quit:
    case ExternCommand::Kind::SystemToSleep:
        return true;
    default:
        return false;
    }
}

void ExternCallQueue::question(const ExternCommand &command, QString *title, QString *text) const
{
    // The values come from outside: put in after translation, in one pass, never through arg().
    auto stationName = [](int id) {
        // A station the database does not know is shown by its number, such as "#4711".
        cChannel *channel = Database::instance()->GetChannel(id);
        return channel ? channel->GetSenderName() : QStringLiteral("#") + QString::number(id);
    };
    auto fill = [](const QString &pattern, const QStringList &values) {
        QString out;
        // A placeholder is "%" and one digit: "%1" gives n = 0, the first value. Inserted values
        // are not scanned again, so the pattern "%1: %2" with "Radio %2" and "20:00" becomes
        // "Radio %2: 20:00". A "%" at the end, or one without a matching value, is copied as it
        // stands.
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const int n = i + 1 < pattern.size() ? pattern.at(i + 1).unicode() - u'1' : -1;
            if (pattern.at(i) == QLatin1Char('%') && n >= 0 && n < values.size()) {
                out += values.at(n);
                ++i;
            } else {
                out += pattern.at(i);
            }
        }
        return out;
    };
    // The end of a timer repeats the date only when the day changes: 22:00 to 23:30 shows "23:30",
    // an end at 01:00 the next morning shows its date too.
    const QString dayAndTime = QStringLiteral("dd.MM.yyyy HH:mm");
    // The popup has room for a few lines: a long address is shown by its beginning.
    constexpr int kShownAddress = 60;
    *title = tr("TEXT_POPUP_EXTERN_FRAGE_TITEL");
    switch (command.kind()) {
    case ExternCommand::Kind::RecordChannel:
        *text = fill(tr("TEXT_POPUP_EXTERN_FRAGE_AUFNAHME"), {stationName(command.id())});
        break;
    case ExternCommand::Kind::Timer:
        *text = fill(tr("TEXT_POPUP_EXTERN_FRAGE_TIMER"),
            {stationName(command.id()), command.start().toString(dayAndTime),
                command.end().toString(command.end().date() == command.start().date()
                        ? QStringLiteral("HH:mm")
                        : dayAndTime)});
        break;
    // An address of 75 characters is cut to 59 plus the ellipsis, 60 in all; one of exactly 60
    // stays whole.
    case ExternCommand::Kind::Podcast:
        *text = fill(tr("TEXT_POPUP_EXTERN_FRAGE_PODCAST"),
            {command.address().size() > kShownAddress
                    ? command.address().left(kShownAddress - 1) + QChar(0x2026)
                    : command.address()});
        break;
    case ExternCommand::Kind::AddToFav:
        *text = fill(tr("TEXT_POPUP_EXTERN_FRAGE_FAVORIT"), {stationName(command.id())});
        break;
    case ExternCommand::Kind::Quit:
        *text = tr("TEXT_POPUP_EXTERN_FRAGE_BEENDEN");
        break;
    case ExternCommand::Kind::SystemToSleep:
        *text = tr("TEXT_POPUP_EXTERN_FRAGE_RUHEZUSTAND");
        break;
    default:
        break;
    }
}

void ExternCallQueue::SystemSuspend()
{
    log(QStringLiteral("SystemSuspend..."));
    if (m_target->isRecording()) {
        log(QStringLiteral("SystemSuspend...Recording active -> kein suspend"));
        return;
    }
    m_target->closeWindow();
}

// --- timer ---------------------------------------------------------------------------------------

bool ExternCallQueue::startTimerSearch()
{
    // The slot is shared with the window's own requests. While it is occupied nothing is changed
    // and false tells the caller to schedule another try.
    QPointer<cInternet> &slot = m_target->pendingRequestSlot();
    if (slot)
        return false;
    // Cleared as soon as the search starts, so that a later wake-up of runNext does not start a
    // second one.
    m_timerWaitsForSlot = false;
    auto *request = new cInternet(this);
    // Slot, m_search and the connection are in place before the request starts, because
    // OnSearchTimerLink compares the sender with m_search and clears the slot.
    slot = request;
    m_search = request;
    connect(request, &cInternet::RequestComplete, this, &ExternCallQueue::OnSearchTimerLink);
    request->FindeSendung(m_current.id(), m_current.startText(), m_current.endText());
    return true;
}

void ExternCallQueue::OnSearchTimerLink(int)
{
    // A completion that does not come from the current search is ignored; it would otherwise
    // finish the wrong command.
    cInternet *request = m_search;
    if (!request || sender() != request)
        return;
    const int status = request->responseHeader.statusCode();
    const bool ok = request->requestOk;
    // The cast gives null when the request has no context or one of another kind, and the case
    // then counts as no hit.
    const auto *context = dynamic_cast<SendungUpdateContext *>(request->requestContext);
    int plannedId = 0;
    if (status <= 399 && ok && context && !context->sendungen.isEmpty()) {
        // The search's answer has stored its items already and given each its row id.
        cSendung *found = Database::instance()->GetSendung(context->sendungen.first().id);
        if (found) {
            log(QStringLiteral("externcall OnSearchTimerLink gefunen id ") +
                QString::number(found->id));
            if (found->id != 0) {
                found->status = cSendung::Planned;
                found->Save(true);
                found->StartTimer();
                plannedId = found->id;
            }
        }
    } else if (status >= 400 || !ok) {
        log(QStringLiteral("externcall OnSearchTimerLink request error..keine daten ") +
            QStringLiteral("Status Code: %1 RequestOK: %2").arg(status).arg(ok ? 1 : 0));
    }
    // Zero covers every way to miss: a failed request, an empty answer, or a hit the database
    // cannot supply. Each of them falls back to an entry made from the command's own data.
    if (plannedId == 0) {
        log(QStringLiteral("externcall OnSearchTimerLink nichts gefunen manuell anlegen"));
        plannedId = planManually();
    }

    // The slot is free again before anything is shown: a popup may run an event loop.
    request->disconnect(this);
    // The request is still emitting the signal that led here, so it must not be deleted directly.
    request->deleteLater();
    m_search = nullptr;
    // Cleared only if it still holds this search, so that another request placed there meanwhile
    // is not dropped.
    if (m_target->pendingRequestSlot() == request)
        m_target->pendingRequestSlot() = nullptr;
    timerDone(plannedId);
}

// Builds the planned recording from the command alone and returns its row id, or 0 when the
// station is unknown or saving fails. The new entry serves only to write the row and is deleted
// here; the timer is started on the object the database hands out for that id.
int ExternCallQueue::planManually()
{
    cChannel *channel = Database::instance()->GetChannel(m_current.id());
    if (!channel)
        return 0;
    log(QStringLiteral("externcall manuell anlegen alle parameter ok"));
    auto *entry = new cSendung;
    entry->channel_id = channel->id;
    entry->sendung_id = 0;
    entry->datum = PlayerHelpers::getStringTime(m_current.start());
    // Decoded before it is cleaned, so that cleanTitle sees the real characters and not their
    // encoded form.
    QString title = ExternCommand::cleanTitle(PlayerHelpers::Url_Decode(m_current.title()));
    if (title.isEmpty()) {
        // Named after the station and the start, as the lists show it.
        title = channel->GetSenderName() + QStringLiteral(", ") +
            PlayerHelpers::prepareTime(entry->datum);
    }
    entry->sendung_name = title;
    // The end second counts as part of the recording: 20:00:00 to 20:59:59 gives 3599 + 1 = 3600
    // seconds.
    entry->dauer = int(m_current.start().secsTo(m_current.end()) + 1);
    entry->SetGenreId(0);
    entry->status = cSendung::Planned;
    const bool saved = entry->Save(true);
    // Read before the entry is deleted.
    const int id = entry->id;
    delete entry;
    if (!saved || id == 0)
        return 0;
    if (cSendung *cached = Database::instance()->GetSendung(id))
        cached->StartTimer();
    log(QStringLiteral("externcall sendung angelegt"));
    return id;
}

void ExternCallQueue::timerDone(int plannedId)
{
    if (plannedId != 0) {
        // Popup and details appear only if the list of planned recordings could be opened; the
        // command is finished either way.
        if (m_target->selectNavItem(kNavRecordings, kNavPlannedRecordings)) {
            m_target->showPopup(tr("TEXT_POPUP_TIMER_OK_TITEL"), tr("TEXT_POPUP_TIMER_OK_TEXT"),
                ExternCallTarget::PopupKind::Notice);
            // The details open after the command has finished, so the id travels by value instead
            // of being read from m_current.
            QTimer::singleShot(
                m_detailsMs, this, [this, plannedId] { m_target->showDetails(plannedId); });
        }
    } else {
        log(QStringLiteral("externcall keine sendung angelegt.... "));
        m_target->showPopup(tr("TEXT_POPUP_TIMER_FAIL_TITEL"), tr("TEXT_POPUP_TIMER_FAIL_TEXT"),
            ExternCallTarget::PopupKind::Warning);
    }
    finish();
}

// --- podcast, stream row, favourite -----------------------------------------------------------

void ExternCallQueue::subscribePodcast(const QString &address)
{
    int podcastId = 0;
    if (Database::instance()->FindPodcastByUrl(address, &podcastId)) {
        cPodcast *podcast = Database::instance()->GetPodcast(podcastId);
        // A podcast with any other status is not toggled; its list is merely opened.
        if (podcast && podcast->podcast_status == 0)
            podcast->ToggleAbo();
        m_target->selectNavItem(kNavPodcasts, kNavSubscribedPodcasts);
        return;
    }
    // A feed nobody listed yet: fetched, stored and subscribed. It stays with this queue, since
    // the episode downloads it starts belong to it.
    auto *podcast = new cPodcast;
    podcast->setParent(this);
    // The target starts watching before the load begins, so it cannot miss what the load reports.
    m_target->watchNewPodcast(podcast);
    podcast->podcast_status = 1;
    podcast->url = address;
    podcast->LoadFromUrl();
}

void ExternCallQueue::playStreamRow(int streamId)
{
    int channelId = 0;
    QString url;
    // For an unknown row nothing is played; the caller still goes through finishWhenPlaying, so
    // the queue moves on.
    if (!Database::instance()->GetStreamRow(streamId, &channelId, &url))
        return;
    if (cChannel *channel = Database::instance()->GetChannel(channelId))
        m_target->playUrl(url, channel->GetSenderName());
}

void ExternCallQueue::addToFavourites(int channelId)
{
    cChannel *channel = Database::instance()->GetChannel(channelId);
    // Asked again although needsQuestion has looked already: the station's state may have changed
    // while the question was open.
    if (!channel || channel->isInFavorites())
        return;
    channel->ioFavorites();
    if (m_target->selectNavItem(kNavStations, kNavFavourites)) {
        m_target->showPopup(tr("TEXT_POPUP_FAVADD_OK_TITEL"), tr("TEXT_POPUP_FAVADD_OK_TEXT"),
            ExternCallTarget::PopupKind::Notice);
    }
}

/*
 * Keeps a start list and a stop list of broadcasts in time order and works off their due heads on
 * each timer tick. The broadcasts add, move and remove their entries by id, and the times are
 * copied from the record, so a changed plan needs updateRecording() to take effect. The same tick
 * opens a shutdown countdown that had to wait for recordings. The lists own their entries and have
 * no lock.
 */
#include "recording/RecordingControl.h"

#include "recording/RecordingNotices.h"
#include "recording/ShutdownCountdown.h"
#include "recording/cSendung.h"
#include "service/ServiceClock.h"
#include "store/Database.h"
#include "store/Log.h"
#include "store/PlannedItems.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace
{
RecordingControl *g_clock = nullptr;
} // namespace

RecordingControl *RecordingControl::instance()
{
    // The constructor stores the new object in g_clock, which is why the result of new is not
    // used.
    if (!g_clock)
        new RecordingControl();
    return g_clock;
}

RecordingControl *RecordingControl::existing()
{
    return g_clock;
}

void RecordingControl::armPlanned(const QList<int> &ids)
{
    Database *db = Database::instance();
    for (int id : ids) {
        cSendung *planned = db->GetSendung(id);
        if (!planned)
            continue;
        // Only records still in the planned state are armed; ids without a record were skipped
        // above.
        if (planned->status == cSendung::Planned)
            planned->StartTimer();
    }
}

void RecordingControl::post(std::function<void(RecordingControl *)> call)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        call(instance());
        return;
    }
    // instance() is called inside the queued function, so a clock that has to be made first is
    // created on the GUI thread too.
    QMetaObject::invokeMethod(
        app, [call = std::move(call)] { call(instance()); }, Qt::QueuedConnection);
}

RecordingControl::RecordingControl()
    : QObject(nullptr)
{
    Q_ASSERT(!g_clock);
    g_clock = this;
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &RecordingControl::OnTimer);
    m_timer.start();
    connect(PlannedItems::instance(), &PlannedItems::planned, this, &RecordingControl::armPlanned);
}

RecordingControl::~RecordingControl()
{
    if (g_clock == this)
        g_clock = nullptr;
    qDeleteAll(m_startList);
    qDeleteAll(m_stopList);
}

void RecordingControl::sortList(QList<control_item *> &list)
{
    // Stable, so entries with equal times keep the order in which they stood.
    std::stable_sort(list.begin(), list.end(), &control_item::toAssending);
}

void RecordingControl::removeFrom(QList<control_item *> &list, int id)
{
    // Runs from the end because takeAt() shifts the later indexes; going forward would skip the
    // neighbour of a removed entry.
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        if (list.at(i)->id == id)
            delete list.takeAt(i);
    }
}

QList<control_item> RecordingControl::copyOf(const QList<control_item *> &list)
{
    QList<control_item> out;
    for (const control_item *item : list)
        out << *item;
    return out;
}

QList<control_item> RecordingControl::startEntries() const
{
    return copyOf(m_startList);
}

QList<control_item> RecordingControl::stopEntries() const
{
    return copyOf(m_stopList);
}

void RecordingControl::addRecording(int id)
{
    // Old entries go before the record is checked, so a broadcast that is unknown or has no valid
    // start ends up with no entry at all.
    removeRecording(id);
    cSendung *broadcast = Database::instance()->GetSendung(id);
    // Without a computed start the entry would fall due at once.
    if (!broadcast || !broadcast->m_start.isValid())
        return;
    m_startList.append(new control_item {id, broadcast->m_start});
    sortList(m_startList);
}

// Leaves existing entries of the id alone, unlike addRecording().
void RecordingControl::addRecordingStop(int id)
{
    cSendung *broadcast = Database::instance()->GetSendung(id);
    if (!broadcast || !broadcast->m_stop.isValid())
        return;
    m_stopList.append(new control_item {id, broadcast->m_stop});
    sortList(m_stopList);
}

void RecordingControl::removeRecording(int id)
{
    removeFrom(m_startList, id);
    removeFrom(m_stopList, id);
}

void RecordingControl::updateRecording(int id)
{
    auto findIn = [id](QList<control_item *> &list) -> control_item * {
        for (control_item *item : list) {
            if (item->id == id)
                return item;
        }
        return nullptr;
    };
    // A stop entry is looked for only when there is no start entry, so one call moves at most one
    // entry. The list is sorted again afterwards because OnTimer() stops at the first head that is
    // not due.
    control_item *start = findIn(m_startList);
    control_item *stop = start ? nullptr : findIn(m_stopList);
    if (!start && !stop)
        return;
    cSendung *broadcast = Database::instance()->GetSendung(id);
    if (!broadcast)
        return;
    if (start) {
        start->time = broadcast->m_start;
        sortList(m_startList);
    } else {
        stop->time = broadcast->m_stop;
        sortList(m_stopList);
    }
}

void RecordingControl::OnTimer()
{
    const QDateTime now = ServiceClock::now();
    Database *db = Database::instance();

    // Every due stop before any start: a broadcast that ends as the next one begins frees its
    // stream first.
    while (!m_stopList.isEmpty() && !(now < m_stopList.first()->time)) {
        // Taken off the list before the stop is scheduled, so the next tick cannot schedule it
        // again. An entry whose time equals now is already due.
        control_item *item = m_stopList.takeFirst();
        if (cSendung *broadcast = db->GetSendung(item->id)) {
            // The record may be deleted during the delay; the call then does nothing.
            QPointer<cSendung> guarded(broadcast);
            QTimer::singleShot(kStopDelayMs, broadcast, [guarded] {
                if (guarded)
                    guarded->OnStopRecordTimer(true);
            });
        }
        delete item;
    }

    while (!m_startList.isEmpty() && !(now < m_startList.first()->time)) {
        // The entry stays in the list while StartRecording() runs, so a false result leaves it in
        // place for the retry. An entry whose broadcast no longer exists is dropped without a
        // start.
        control_item *item = m_startList.first();
        cSendung *broadcast = db->GetSendung(item->id);
        if (broadcast && !broadcast->StartRecording())
            break; // tried again on the next tick; later entries wait behind it
        // StartRecording may have changed the list (a failed engine cancels its plan).
        if (m_startList.removeOne(item))
            delete item;
    }

    // Checked after the due starts, so a recording begun in this tick keeps the computer on. The
    // flag is cleared first, so one request opens one countdown.
    if (m_shutdownPending && !recordingsBusy()) {
        m_shutdownPending = false;
        openShutdownCountdown();
    }

    Q_EMIT ticked();

    if (m_tickCount % kLogEvery == 0)
        Log::instance()->writeToFile(QStringLiteral("RecordingControl: liste start ") +
            QString::number(m_startList.size()) + QStringLiteral(" liste stop ") +
            QString::number(m_stopList.size()));
    ++m_tickCount;
}

bool RecordingControl::recordingsBusy(int except) const
{
    // Every recording that runs or connects, timed or instant, has its engine registered.
    for (int id : Database::instance()->ChannelPlayerIds()) {
        if (id != except)
            return true;
    }
    // At 20:00:00 the limit is 20:06:00: a start at 20:06:00 still counts as busy, one at 20:06:01
    // does not. Overdue starts waiting for a retry count too.
    const QDateTime soon = ServiceClock::now().addSecs(kShutdownQuietSeconds);
    for (const control_item *item : m_startList) {
        if (item->id != except && !(soon < item->time))
            return true;
    }
    return false;
}

void RecordingControl::shutdownAfterRecordings(int finishing)
{
    // `finishing` is left out of this first check only. Once the request is pending, OnTimer()
    // asks without an exception and so waits for that recording's engine as well.
    if (recordingsBusy(finishing)) {
        Log::instance()->writeToFile(
            QStringLiteral("rechner runterfahren wartet auf die letzte aufnahme"));
        m_shutdownPending = true;
        return;
    }
    m_shutdownPending = false;
    openShutdownCountdown();
}

void RecordingControl::openShutdownCountdown()
{
    Log::instance()->writeToFile(QStringLiteral("rechner runterfahren in 30 sekunden"));
    // Has no parent and no owner here: it deletes itself through deleteLater() when it finishes.
    auto *countdown = new ShutdownCountdown();
    // Shown before start(), which emits the first remaining seconds at once; a window connected
    // later would miss them.
    RecordingNotices::installed()->showShutdownCountdown(countdown);
    countdown->start();
}

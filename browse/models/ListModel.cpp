/*
 * Runs the select that arrives for this model's group and serves the rows, the episode ids behind
 * a row and its spoken text. setQuery() splits the text into a list select and an episode select,
 * runs the first at once and keeps the second, which episodes() runs when a row is first asked
 * for. Two arrays indexed by row cache those ids and are valid only for the current result, so
 * they are emptied before a new select and sized after it. The spoken text draws on the same cache
 * to tell a grouped row from a single broadcast.
 */
#include "browse/models/ListModel.h"

#include "browse/models/ListModelSelect.h"
#include "core/LogCategories.h"
#include "playback/cChannel.h"
#include "recording/cPodcast.h"
#include "recording/cSendung.h"
#include "store/Database.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

namespace
{

QSqlDatabase guiConnection()
{
    return Database::instance()->connection();
}

// The group tests here compare ranges of enum values, so they depend on the numbering in
// FilterManager::Group: stations are 1 to 7, broadcasts 8 to 13, recordings 14 to 18 and podcasts
// 19 to 22. Value 23, the web search, lies outside the broadcast range and is therefore tested by
// name.
bool isStationGroup(int group)
{
    return group >= FilterManager::SearchChannelGroup && group <= FilterManager::NewChannelGroup;
}

bool isBroadcastGroup(int group)
{
    return (group >= FilterManager::MyBroadcastGroup &&
               group <= FilterManager::SkinDependProgramTipBroadcastGroup) ||
        group == FilterManager::WebsearchBroadcastGroup;
}

bool isRecordingGroup(int group)
{
    return group >= FilterManager::MyRecordingGroup &&
        group <= FilterManager::CloudPlannedRecordingGroup;
}

// The cloud lists show rows of pdb_cloud_recordings, whose ids are their own: a local broadcast
// may have the same number.
bool isCloudGroup(int group)
{
    return group == FilterManager::CloudRecordingGroup ||
        group == FilterManager::CloudPlannedRecordingGroup;
}

// The broadcast behind an id of a recording group's list.
cSendung *recordingOf(int group, int id)
{
    Database *store = Database::instance();
    return isCloudGroup(group) ? store->GetCloudSendung(id) : store->GetSendung(id);
}

bool isPodcastGroup(int group)
{
    return group >= FilterManager::SearchPodcastsGroup && group <= FilterManager::MyPodcastsGroup;
}

QString inQuotes(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

ListModel::ListModel(QObject *parent)
    : QSqlQueryModel(parent)
{
    connect(
        this, &ListModel::emptyResult, FilterManager::instance(), &FilterManager::slotEmptyResult);
}

void ListModel::setQuery(const QString &query, FilterManager::Group group)
{
    // FilterManager sends its selects with the group attached; a select for another group must
    // leave this list and its cache untouched.
    if (group != m_group)
        return;
    qCDebug(lcBrowse).noquote() << "setQuery: " + inQuotes(query);
    // Emptied before the select runs, because the model reset can make a view ask for data at
    // once. With no entries episodes() returns an invalid value, rather than ids that belonged to
    // the previous result.
    m_episodes.clear();
    m_episodesRead.clear();

    const ListModelSelect parts = ListModelSelect::parse(query);
    m_episodeSelect = parts.episodeSelect;
    int count = 0;
    if (!parts.isSequence) {
        count = runResult(parts.runText);
    } else {
        bool hadResult = false;
        for (const ListModelSelect::Step &step : parts.steps) {
            if (step.tag == QLatin1String("RESULT")) {
                // If a sequence has several RESULT steps, the last one supplies both the rows and
                // the count, since it replaces the query of the one before.
                count = runResult(step.statement);
                hadResult = true;
            } else if (step.tag == QLatin1String("SEQ")) {
                // A plain query: the model's own would reset the view for every step. A failing
                // step does not stop the ones after it.
                QSqlQuery q(guiConnection());
                if (!q.exec(step.statement))
                    qCDebug(lcBrowse)
                        << "list: step failed" << step.statement << q.lastError().text();
            } else {
                qCDebug(lcBrowse) << "list: unknown step skipped" << step.tag;
            }
        }
        // Without a RESULT step the rows of the previous select would stay visible while the count
        // is 0.
        if (!hadResult)
            clear();
    }
    if (count == 0)
        Q_EMIT emptyResult(m_group);
    // Sized before newResultCount goes out, so that its receivers can already ask for episodes.
    // The new bits are false, meaning not read yet.
    m_episodes.resize(count);
    m_episodesRead.resize(count);
    Q_EMIT newResultCount(count);
}

int ListModel::runResult(const QString &select)
{
    QSqlQueryModel::setQuery(select, guiConnection());
    if (lastError().isValid())
        qCDebug(lcBrowse) << "list: select failed" << lastError().text();
    // With a driver that cannot report the size of a result, the model loads rows in blocks and
    // rowCount() gives only those loaded so far. Fetching to the end makes it the full count,
    // which setQuery() uses to size the episode cache.
    while (canFetchMore())
        fetchMore();
    return rowCount();
}

void ListModel::imageLoaded(const QString &, FilterManager::Group group)
{
    if (group != m_group || rowCount() == 0)
        return;
    // Every row may show the picture that arrived; the rows themselves stay where they are.
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == EpisodesRole)
        return episodes(index.row());
    if (role == Qt::AccessibleTextRole)
        return accessibleText(index.row());
    return QSqlQueryModel::data(index, role);
}

QVariant ListModel::episodes(int row) const
{
    if (row < 0 || row >= m_episodes.size())
        return QVariant();
    // The bit is needed because an empty list is a valid answer: a row without episodes would
    // otherwise be queried again on every request.
    if (m_episodesRead.testBit(row))
        return m_episodes.at(row);
    bool isNumber = false;
    const int id = QSqlQueryModel::data(this->index(row, 0), Qt::DisplayRole).toInt(&isNumber);
    if (!isNumber)
        return QVariant();
    QVariantList ids;
    if (!m_episodeSelect.isEmpty()) {
        QSqlQuery q(guiConnection());
        if (q.prepare(m_episodeSelect)) {
            // The episode select takes the row's id as its first bound value and returns the
            // episode ids in column 0.
            q.bindValue(0, id);
            if (q.exec()) {
                while (q.next())
                    ids << q.value(0);
            }
        }
        if (q.lastError().isValid())
            qCDebug(lcBrowse) << "list: episode select failed" << q.lastError().text();
    }
    m_episodes[row] = ids;
    // Also set after a failed query or when there is no episode select, so the row keeps its empty
    // list until the next setQuery().
    m_episodesRead.setBit(row);
    return ids;
}

// An id the store does not find gets the general name of the list instead of a title. A model
// whose group is still NoGroup gives an empty text.
QString ListModel::accessibleText(int row) const
{
    const int id = QSqlQueryModel::data(index(row, 0), Qt::DisplayRole).toInt();
    Database *store = Database::instance();
    if (isStationGroup(m_group)) {
        cChannel *channel = store->GetChannel(id);
        if (!channel)
            return QStringLiteral("Senderliste");
        return tr("TXT_SENDER") + QLatin1Char(' ') + channel->GetSenderName();
    }
    if (isBroadcastGroup(m_group)) {
        cSendung *broadcast = m_group == FilterManager::WebsearchBroadcastGroup
            ? store->GetWebsearchSendung(id)
            : store->GetSendung(id);
        if (!broadcast)
            return QStringLiteral("Sendungen");
        return tr("TXT_SENDUNG") + QLatin1Char(' ') + broadcastTitle(broadcast, row);
    }
    if (isRecordingGroup(m_group)) {
        cSendung *recording = recordingOf(m_group, id);
        if (!recording)
            return QStringLiteral("Aufnahmen");
        return tr("TXT_AUFNAHME") + QLatin1Char(' ') + broadcastTitle(recording, row);
    }
    if (isPodcastGroup(m_group)) {
        cPodcast *podcast = store->GetPodcast(id);
        if (!podcast)
            return QStringLiteral("Podcasts");
        return tr("TXT_PODCAST") + QLatin1Char(' ') + podcast->titel;
    }
    return QString();
}

QString ListModel::broadcastTitle(cSendung *broadcast, int row) const
{
    const FilterManager::Group shown = FilterManager::instance()->currentGroup();
    int episodeCount = 0;
    // The wish lists and programme tips list single broadcasts; the other lists group them.
    if (shown != FilterManager::WishListBroadcastGroup &&
        shown != FilterManager::ProgramTipBroadcastGroup) {
        const QVariantList ids = episodes(row).toList();
        for (const QVariant &episodeId : ids) {
            // Only episodes the store can find are counted. If a row has the ids 4 and 9 and
            // neither is found, the count is 0 and the row is described as a single broadcast.
            if (isRecordingGroup(m_group) ? recordingOf(m_group, episodeId.toInt())
                                          : Database::instance()->GetSendung(episodeId.toInt()))
                ++episodeCount;
        }
    }
    if (episodeCount > 0) {
        if (broadcast->IsRegelmaessigeSendung() == cSendung::Series)
            return broadcast->GetTitel();
        // A grouped row that is not a series is named by its station and the show in quotes, as
        // in: Station A "Show B". If the channel is not found, only the quoted show remains.
        if (cChannel *channel = Database::instance()->GetChannel(broadcast->channel_id))
            return channel->GetSenderName() + QLatin1Char(' ') + inQuotes(broadcast->sendung_name);
        return inQuotes(broadcast->sendung_name);
    }
    if (m_group == FilterManager::ProgramTipBroadcastGroup &&
        !broadcast->vorschau_headline.isEmpty())
        return broadcast->vorschau_headline;
    return broadcast->GetTitel();
}

#pragma once

// Header-only: reaches the main library. Store contents for the list models' tests, written by
// the store's own writers where the program has one (catalogue, guide rows, podcasts) and by
// plain statements for what only the user's actions write (statuses, links, subscriptions).

#include "ModelsTestKit.h"

#include "browse/models/AbstractFilterModel.h"
#include "browse/models/FilterModelFactory.h"
#include "browse/models/ListModel.h"
#include "playback/cStream.h"
#include "recording/cPodcast.h"
#include "recording/cSendung.h"
#include "store/GuideItem.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSignalSpy>
#include <QSqlError>

#include <memory>

namespace velmora::test
{

// The last-heard catalogue (ModelsTestKit.h) plus: a stream of format 3 for channels 101 to 104
// (105 has only format 1, so the guide and search lists never show it), a second one for 102 (a
// channel with two such streams is still listed once), the country group
// 12 "Europa" over 5 and 6, and the description "rockig" of channel 103.
inline void fillSearchCatalogue(Database *db)
{
    fillLastHeardCatalogue(db);
    OwnedList<cDefine> countries;
    countries << defineEntry(5, QStringLiteral("Deutschland"), 1)
              << defineEntry(6, QStringLiteral("Oesterreich"), 2)
              << defineEntry(12, QStringLiteral("Europa"), 3, QStringLiteral("5,6"));
    QVERIFY(db->UpdateLaenderList(&countries));
    QList<StreamRow> streams;
    for (int channel : {101, 102, 103, 104, 105}) {
        StreamRow s;
        s.id = channel * 10 + 1;
        s.channel_id = channel;
        s.url = QStringLiteral("http://127.0.0.1:1/%1").arg(channel);
        s.format_id = channel == 105 ? 1 : 3;
        streams << s;
    }
    StreamRow second;
    second.id = 1022;
    second.channel_id = 102;
    second.url = QStringLiteral("http://127.0.0.1:1/102b");
    second.format_id = 3;
    streams << second;
    QVERIFY(db->UpdateStreamList(streams, QString()));
    QSqlQuery q(db->connection());
    QVERIFY(
        q.exec(QStringLiteral("update rdb_channels set description = 'rockig' where id = 103")));
}

// The broadcast genres: 20 Musik (main genre of 21 Jazz und Blues), 21, 22 Sport.
inline void fillBroadcastGenres(Database *db)
{
    OwnedList<cDefine> genres;
    genres << defineEntry(20, QStringLiteral("Musik"), 1, QStringLiteral("21"))
           << defineEntry(21, QStringLiteral("Jazz und Blues"), 2)
           << defineEntry(22, QStringLiteral("Sport"), 3);
    QVERIFY(db->UpdateSendungGenreList(&genres));
}

// A local start `days` days from today at `hhmm` local time, as the guide stores it.
inline QString localStart(int days, const QString &hhmm = QStringLiteral("12:00"))
{
    return QDate::currentDate().addDays(days).toString(QStringLiteral("yyyy-MM-dd")) +
        QLatin1Char('T') + hhmm + QStringLiteral(":00");
}

// One guide row written by the guide writer, then given its status (and, for a recording, its
// heard flag) as the recording parts would; its id.
inline int addBroadcast(Database *db, const QString &name, int channel, int genre,
    const QString &datum, int status, int dauer = 3600, int istipp = 0, int heard = 0)
{
    static int guideId = 5000;
    GuideItem s;
    s.sendung_id = ++guideId;
    s.channel_id = channel;
    s.genre = genre;
    s.datum = datum;
    s.dauer = dauer;
    s.sendung_name = name;
    s.vorschau_istipp = istipp;
    QList<GuideItem> list {s};
    if (!db->UpdateSendung(&list))
        return 0;
    QSqlQuery q(db->connection());
    q.prepare(
        QStringLiteral("update pdb_sendungen set status = ?, schon_gehoert = ? where id = ?"));
    q.addBindValue(status);
    q.addBindValue(heard);
    q.addBindValue(list.first().id);
    return q.exec() ? list.first().id : 0;
}

// A cloud recording row (written by the cloud synchronisation in the program); its id.
inline int addCloudRecording(
    StoreInstance &store, int id, const QString &name, int genre, const QString &datum, int status)
{
    return store.exec(QStringLiteral("insert into pdb_cloud_recordings (id, channel_id, genre, "
                                     "datum, dauer, sendung_name, status) values (?, 101, ?, ?, "
                                     "3600, ?, ?)"),
               {id, genre, datum, name, status})
        ? id
        : 0;
}

// Links `ids` to the repeating-recording rule `rule` in `table`.
inline void linkToRule(StoreInstance &store, int rule, const QList<int> &ids,
    const QString &table = QStringLiteral("pdb_group_recording"))
{
    for (int id : ids) {
        QVERIFY(store.exec(QStringLiteral("insert into %1 (periodical_recording_id, sendungen_id) "
                                          "values (?, ?)")
                               .arg(table),
            {rule, id}));
    }
}

// A filter model under test with its result list: every select it emits runs in a real
// ListModel of its group; both are watched by QAbstractItemModelTester.
struct ModelUnderTest {
    explicit ModelUnderTest(FilterManager::Group group)
        : model(FilterModelFactory::create(group))
        , list(std::make_unique<ListModel>())
    {
        list->setGroup(group);
        QObject::connect(model.get(), &AbstractFilterModel::selectChanged, list.get(),
            [this, group](const QString &select) {
                selects << select;
                list->setQuery(select, group);
            });
        treeTester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        listTester = std::make_unique<QAbstractItemModelTester>(
            list.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    ~ModelUnderTest()
    {
        treeTester.reset();
        listTester.reset();
    }

    QList<int> ids() const { return listIds(*list); }
    // The names of the top-level items, or of the children of top-level row `row`.
    QStringList names(int row = -1) const
    {
        QStringList out;
        const QModelIndex parent = row < 0 ? QModelIndex() : model->index(row, 0);
        for (int r = 0; r < model->rowCount(parent); ++r)
            out << model->index(r, 0, parent).data().toString();
        return out;
    }
    // The episode ids of list row `row`.
    QList<int> episodes(int row) const
    {
        QList<int> out;
        for (const QVariant &v : list->data(list->index(row, 0), ListModel::EpisodesRole).toList())
            out << v.toInt();
        return out;
    }
    // Clicks a cell: "r" top-level row r, "r/c" child c of top-level row r, "r:1" column 1.
    void click(const QString &cell)
    {
        const int column = cell.endsWith(QLatin1String(":1")) ? 1 : 0;
        const QString path = column == 1 ? cell.chopped(2) : cell;
        const QStringList parts = path.split(QLatin1Char('/'));
        QModelIndex index = model->index(parts.at(0).toInt(), parts.size() > 1 ? 0 : column);
        if (parts.size() > 1)
            index = model->index(parts.at(1).toInt(), column, index);
        QVERIFY2(index.isValid(), qPrintable(QStringLiteral("no cell ") + cell));
        model->clicked(index);
    }
    bool listFailed() const { return list->lastError().isValid(); }

    std::unique_ptr<AbstractFilterModel> model;
    std::unique_ptr<ListModel> list;
    std::unique_ptr<QAbstractItemModelTester> treeTester;
    std::unique_ptr<QAbstractItemModelTester> listTester;
    QStringList selects;
};

// Hooks that answer the skin's selects and parameters as a test sets them.
class SkinHooks : public RecordingHooks
{
public:
    QString getSkinDependNaviSelect(FilterManager::Group group) override
    {
        return skinSelects.value(int(group));
    }
    QString skinParameter(const QString &name) override { return parameters.value(name); }

    QHash<int, QString> skinSelects;
    QHash<QString, QString> parameters;
};

} // namespace velmora::test

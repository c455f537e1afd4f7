/*
 * Sends cloud recordings through the Database writers and checks which rows are added, changed,
 * removed or left alone. item() builds a recording, raw() turns a set of them into writer rows,
 * and rows() reads the tables back as text. Status decides whether a recording belongs to the
 * planned or the finished list, and each list writer may remove only recordings of its own group.
 * All tests share one StoreInstance, so init() has to empty the tables before each of them. Local
 * recordings live in separate tables that the cloud writers must not touch.
 */
#include "SqlRows.h"
#include "StoreInstance.h"
#include "TestMain.h"

#include "recording/cSendung.h"
#include "store/CloudRecordingRow.h"
#include "store/Database.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace velmora::test;

namespace
{

using Items = QList<std::shared_ptr<cSendung>>;

// A group of 0 means the recording belongs to no group. The name follows from the id, so item(7,
// 4) is stored as "R7".
std::shared_ptr<cSendung> item(int id, int status, int group = 0)
{
    auto s = std::make_shared<cSendung>();
    s->m_isCloud = true;
    s->id = id;
    s->status = status;
    s->m_groupId = group;
    s->sendung_name = QStringLiteral("R%1").arg(id);
    s->datum = QStringLiteral("2030-01-01T10:00:00");
    s->dauer = 600;
    return s;
}

// The records as the service's answer hands them to the cloud writer.
QList<CloudRecordingRow> raw(const Items &items)
{
    // These pointers are only borrowed: items keeps ownership and has to live until cloudRows()
    // has built the rows.
    QList<cSendung *> out;
    for (const auto &s : items)
        out << s.get();
    return cSendung::cloudRows(out);
}

} // namespace

class CloudWritersTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> store;
    // The directory lasts as long as the test object, so copyFile() names the same path in every
    // test.
    QTemporaryDir files;
    QString copyFile() const { return files.path() + QStringLiteral("/copy_00.mp3"); }

    // A column without a value appears as nothing between two bars, as in "9|1||11|||4".
    QStringList rows(const QString &sql) { return sqlRows(store->db()->connection(), sql); }
    void exec(const QString &sql) { execOrFail(store->db()->connection(), sql); }

    // A downloaded local copy of cloud recording 1: its row, file rows, link and file.
    void addLocalCopy()
    {
        exec("insert into pdb_sendungen (id, sendung_name, status) values (500, 'copy', 2)");
        QFile file(copyFile());
        // Opening for writing truncates the file, so a copy left by an earlier test is replaced
        // and the size is five bytes again.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("audio");
        file.close();
        // The path is bound as a parameter, so a quote character in the temporary directory's name
        // cannot break the statement.
        QVERIFY(store->exec("insert into rel_sendungen_dateien (sendungen_id, dateiname, index_nr) "
                            "values (500, ?, 0)",
            {copyFile()}));
        exec("insert into rel_cloud_lokale_sendung (sendungen_id, sendungen_lokal_id) values "
             "(1, 500)");
        // This row is in the local group table, not in pdb_cloud_group_recording, so clearing
        // cloud groups must leave it.
        exec("insert into pdb_group_recording (periodical_recording_id, sendungen_id) values "
             "(-9, 500)");
    }
    // The queries have no where clause, so an extra local row fails the check just as a lost one
    // does. The five bytes are the word "audio".
    void expectLocalCopy()
    {
        QCOMPARE(
            rows("select id, sendung_name, status from pdb_sendungen"), QStringList("500|copy|2"));
        QCOMPARE(rows("select sendungen_id, dateiname from rel_sendungen_dateien"),
            QStringList("500|" + copyFile()));
        QCOMPARE(QFileInfo(copyFile()).size(), 5);
        QCOMPARE(rows("select * from rel_cloud_lokale_sendung"), QStringList("1|500"));
        QCOMPARE(rows("select * from pdb_group_recording"), QStringList("-9|500"));
    }

private Q_SLOTS:
    void initTestCase() { store = std::make_unique<StoreInstance>(); }

    void init()
    {
        for (const char *table : {"pdb_cloud_recordings", "pdb_cloud_recording_settings",
                 "pdb_cloud_periodical_recording", "pdb_cloud_group_recording",
                 "rel_cloud_sendungen_dateien", "rel_cloud_lokale_sendung", "pdb_sendungen",
                 "rel_sendungen_dateien", "pdb_group_recording"})
            exec(QStringLiteral("delete from ") + QLatin1String(table));
        // The trigger from failedWriteChangesNothing() is temporary, but it lasts as long as the
        // shared connection and would otherwise still be active in later tests.
        exec("drop trigger if exists refuse_99");
    }

    void stateStringsAndTests()
    {
        // Both strings are compared literally, so the order of the states counts as well as the
        // set.
        QCOMPARE(cSendung::listOfCloudPlannedStates(), QStringLiteral("5,4,16,15"));
        QCOMPARE(cSendung::listOfCloudReadyStates(), QStringLiteral("6,7,8,9,10,11,12,13,14"));
        QVERIFY(item(1, 16)->isScheduledCloudRecording());
        QVERIFY(!item(1, 6)->isScheduledCloudRecording());
        QVERIFY(item(1, 14)->isCloudReadyState());
        QVERIFY(!item(1, 5)->isCloudReadyState());
    }

    void emptyListEmptiesOnlyItsGroup_data()
    {
        // "left" lists the states that survive: an empty planned list removes 4, 5, 15 and 16, an
        // empty finished list removes 6, 7 and 14.
        QTest::addColumn<bool>("planned");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("planned") << true << QStringList({"6", "7", "14"});
        QTest::newRow("finished") << false << QStringList({"4", "5", "15", "16"});
    }
    void emptyListEmptiesOnlyItsGroup()
    {
        QFETCH(bool, planned);
        QFETCH(QStringList, left);
        Items existing;
        // The id equals the state, so the options rows for 4 and 6 below belong to one planned and
        // one finished recording.
        for (int state : {4, 5, 15, 16, 6, 7, 14})
            existing << item(state, state);
        QVERIFY(store->db()->UpdateCloudRecordings(raw(existing), true, false));
        exec("insert into pdb_cloud_recording_settings (sendungen_id, anfang_verlaengern) values "
             "(4, 1), (6, 1)");
        addLocalCopy();
        // The spy is set up after the seeding, so it counts only the signal from the call under
        // test.
        QSignalSpy cleared(store->db(), &Database::cloudHashCleared);
        const bool ok = planned ? store->db()->UpdateScheduledCloudRecordings({})
                                : store->db()->UpdateReadyCloudRecordings({});
        QVERIFY(ok);
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(rows("select status from pdb_cloud_recordings order by status"), left);
        // Options go with their recording: the planned call drops the row of 4 and keeps 6, the
        // finished call does the opposite.
        QCOMPARE(rows("select sendungen_id from pdb_cloud_recording_settings"),
            QStringList(planned ? "6" : "4"));
        // The copy is linked to cloud recording 1, which has no row here; even so, its link and
        // file have to stay.
        expectLocalCopy();
    }

    void plannedMovesToFinishedUnderOneId_data()
    {
        QTest::addColumn<bool>("finishedFirst");
        QTest::newRow("finished list first") << true;
        QTest::newRow("planned list first") << false;
    }
    // The two lists are written by separate calls, so either may come first. With the finished
    // list first, row 7 already has status 6 when the empty planned list arrives and must not be
    // removed. With the planned list first, the row is deleted and then inserted again. Both
    // orders end in one row.
    void plannedMovesToFinishedUnderOneId()
    {
        QFETCH(bool, finishedFirst);
        QVERIFY(store->db()->UpdateScheduledCloudRecordings(raw({item(7, 4)})));
        const Items finished = {item(7, 6)};
        if (finishedFirst) {
            QVERIFY(store->db()->UpdateReadyCloudRecordings(raw(finished)));
            QVERIFY(store->db()->UpdateScheduledCloudRecordings({}));
        } else {
            QVERIFY(store->db()->UpdateScheduledCloudRecordings({}));
            QVERIFY(store->db()->UpdateReadyCloudRecordings(raw(finished)));
        }
        QCOMPARE(rows("select id, status, sendung_name from pdb_cloud_recordings"),
            QStringList("7|6|R7"));
    }

    void detailWritesAndRemovesNothing()
    {
        QVERIFY(store->db()->UpdateReadyCloudRecordings(raw({item(1, 6), item(2, 6)})));
        auto detail = item(2, 7);
        detail->m_playlist = QStringList({"http://h/a%20b.mp3", "http://h/c.mp3"});
        // With false as the second argument the list is not taken as complete: recording 1 is not
        // named, yet it stays.
        QVERIFY(store->db()->UpdateCloudRecordings(raw({detail}), false, false));
        QCOMPARE(rows("select id, status, dateiname, schon_gehoert from pdb_cloud_recordings "
                      "order by id"),
            QStringList({"1|6||0", "2|7||0"}));
        // Playlist entries are numbered from 0 in list order, and the addresses are stored
        // unchanged, with %20 left encoded.
        QCOMPARE(rows("select sendungen_id, dateiname, index_nr from rel_cloud_sendungen_dateien "
                      "order by index_nr"),
            QStringList({"2|http://h/a%20b.mp3|0", "2|http://h/c.mp3|1"}));
        // A list naming no files keeps the stored file list.
        QVERIFY(store->db()->UpdateReadyCloudRecordings(raw({item(1, 6), item(2, 6)})));
        QCOMPARE(rows("select count(*) from rel_cloud_sendungen_dateien"), QStringList("2"));
    }

    void updateKeepsTheRowsOwnState()
    {
        QVERIFY(store->db()->UpdateReadyCloudRecordings(raw({item(3, 6)})));
        // These three columns are set directly in the table. The next list must refresh name,
        // status and repeat days without resetting them.
        exec("update pdb_cloud_recordings set schon_gehoert = 1, geschuetzt = 1, dateiname = 'x'");
        auto changed = item(3, 7);
        changed->sendung_name = QStringLiteral("new");
        // The days are stored as comma-separated text, so {0, 4} reads back as "0,4".
        changed->wiederholung_tage = {0, 4};
        QVERIFY(store->db()->UpdateReadyCloudRecordings(raw({changed})));
        QCOMPARE(rows("select sendung_name, status, wiederholung_tage, schon_gehoert, geschuetzt, "
                      "dateiname from pdb_cloud_recordings"),
            QStringList("new|7|0,4|1|1|x"));
    }

    void optionsRows_data()
    {
        QTest::addColumn<int>("pre");
        QTest::addColumn<int>("post");
        // The lead and trail times are given in seconds but stored as whole minutes, rounded down:
        // 90 becomes 1, 600 becomes 10 and 119 becomes 1. If both are 0, no row is kept.
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("pre 90") << 90 << 0 << QStringList("1|0");
        QTest::newRow("both") << 600 << 119 << QStringList("10|1");
        QTest::newRow("none") << 0 << 0 << QStringList();
    }
    void optionsRows()
    {
        QFETCH(int, pre);
        QFETCH(int, post);
        QFETCH(QStringList, stored);
        // The existing 5 and 5 have to be overwritten, or deleted in the "none" case, so a writer
        // that merely skipped zero values would fail.
        exec("insert into pdb_cloud_recording_settings (sendungen_id, anfang_verlaengern, "
             "ende_verlaengern) values (3, 5, 5)");
        auto s = item(3, 6);
        s->m_cloudPreSeconds = pre;
        s->m_cloudPostSeconds = post;
        QVERIFY(store->db()->UpdateReadyCloudRecordings(raw({s})));
        QCOMPARE(rows("select anfang_verlaengern, ende_verlaengern from "
                      "pdb_cloud_recording_settings where sendungen_id = 3"),
            stored);
        // The record's own call stores the same.
        exec("delete from pdb_cloud_recording_settings");
        s->saveCloudRecordingSettings();
        QCOMPARE(rows("select anfang_verlaengern, ende_verlaengern from "
                      "pdb_cloud_recording_settings where sendungen_id = 3"),
            stored);
    }

    void groupRows()
    {
        auto a = item(1, 6, 9);
        a->sendung_id = 11;
        a->genre = 4;
        auto b = item(2, 6, 9);
        QVERIFY(store->db()->UpdateReadyCloudRecordings(raw({a, b})));
        // Two recordings in group 9 produce a single periodical row, which points to recording 1
        // and takes its sendung_id 11 and genre 4. Membership is kept in the group table, one link
        // per recording.
        QCOMPARE(rows("select id, sendungen_id, eintrag_typ, sendung_id, anzahl_teil, stichwort, "
                      "genre_id from pdb_cloud_periodical_recording"),
            QStringList("9|1||11|||4"));
        QCOMPARE(rows("select periodical_recording_id, sendungen_id from "
                      "pdb_cloud_group_recording order by sendungen_id"),
            QStringList({"9|1", "9|2"}));
        // Recording 1 leaves the group: its anchor and link go, recording 2's link stays.
        QVERIFY(store->db()->UpdateReadyCloudRecordings(raw({item(1, 6), b})));
        // The group survives as long as it has a member; its row now points to recording 2
        // instead.
        QCOMPARE(rows("select id, sendungen_id from pdb_cloud_periodical_recording"),
            QStringList("9|2"));
        QCOMPARE(rows("select periodical_recording_id, sendungen_id from "
                      "pdb_cloud_group_recording"),
            QStringList("9|2"));
    }

    void failedWriteChangesNothing()
    {
        QVERIFY(store->db()->UpdateReadyCloudRecordings(raw({item(1, 6), item(2, 6)})));
        // Recording 3 is acceptable and 99 is refused, so the call fails with part of its work
        // possibly done. Neither the new row 3 nor the removal of 1 and 2, which the list does not
        // name, may remain.
        exec("create temp trigger refuse_99 before insert on pdb_cloud_recordings when new.id = 99 "
             "begin select raise(abort, 'refused'); end");
        QSignalSpy cleared(store->db(), &Database::cloudHashCleared);
        QVERIFY(!store->db()->UpdateReadyCloudRecordings(raw({item(3, 6), item(99, 6)})));
        // The signal must not be sent for a write that was undone.
        QCOMPARE(cleared.count(), 0);
        QCOMPARE(rows("select id from pdb_cloud_recordings order by id"), QStringList({"1", "2"}));
    }

    void recordsWithoutIdAreSkipped()
    {
        // An id of 0 is passed over without failing the call, and the valid recording next to it
        // is still written.
        QVERIFY(store->db()->UpdateReadyCloudRecordings(raw({item(0, 6), item(4, 6)})));
        QCOMPARE(rows("select id from pdb_cloud_recordings"), QStringList("4"));
    }

    void resetKeepsTheLocalCopy()
    {
        // The group number and the options row below give each of the four cloud tables a row, so
        // the zero counts afterwards mean something.
        QVERIFY(store->db()->UpdateReadyCloudRecordings(raw({item(1, 6, 9)})));
        exec("insert into pdb_cloud_recording_settings (sendungen_id) values (1)");
        addLocalCopy();
        // Both times are set beforehand so that the null checks prove the reset cleared them.
        store->db()->lastCloudReadyUpdate = QDateTime::currentDateTime();
        store->db()->lastCloudScheduledUpdate = QDateTime::currentDateTime();
        store->db()->ResetAllCloudRecordings();
        for (const char *table : {"pdb_cloud_recordings", "pdb_cloud_recording_settings",
                 "pdb_cloud_periodical_recording", "pdb_cloud_group_recording"})
            QCOMPARE(rows(QStringLiteral("select count(*) from ") + QLatin1String(table)),
                QStringList("0"));
        QVERIFY(store->db()->lastCloudReadyUpdate.isNull());
        QVERIFY(store->db()->lastCloudScheduledUpdate.isNull());
        QVERIFY(store->db()->cloudPromptAllowed);
        expectLocalCopy();
    }
};

VELMORA_TEST_MAIN(CloudWritersTest)
#include "tst_cloudwriters.moc"

/*
 * Checks how recording options are loaded, defaulted and saved, and how their stored index numbers
 * turn into seconds, bit rates and split limits. The database cases share one store that is
 * created once and not emptied between slots, and Qt Test runs the slots in the order they are
 * declared. That order matters: the first slot needs a table without row 0, the second adds that
 * row, and later slots expect its values as well as rows 42 and 43 saved on the way. The
 * conversion tables at the end call static functions and need no row at all.
 */
#include "StoreInstance.h"
#include "TestMain.h"

#include "recording/cRecordingSettings.h"

#include <memory>

using velmora::test::StoreInstance;

// The options of one recording: defaults row 0, a broadcast's own row, rule templates under the
// negated rule id, the cloud table, and what the stored numbers mean to the recorder.
class RecordingSettingsTest : public QObject
{
    Q_OBJECT

private:
    // One store for the whole class. Rows written by one slot stay for the next, so a new case
    // needs a key that no other slot uses.
    std::unique_ptr<StoreInstance> m_store;

    // Returns the six option columns in a fixed order, without the key. A failed query and a
    // missing row both give an empty list, which cannot equal a list of six expected values, so
    // either one fails the comparison.
    QVariantList row(const char *table, int key)
    {
        QSqlQuery q(m_store->db()->connection());
        // A table name cannot be bound as a parameter, so it is formatted into the text, while the
        // key is bound.
        q.prepare(QStringLiteral("select runterfahren, anfang_verlaengern, ende_verlaengern, "
                                 "aufnahme_format, format_setting, schneiden from %1 where "
                                 "sendungen_id = ?")
                      .arg(QLatin1String(table)));
        q.addBindValue(key);
        if (!q.exec() || !q.next())
            return {};
        return {q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)};
    }
    int rows(const char *table, int key)
    {
        return m_store
            ->scalar(QStringLiteral("select count(*) from %1 where sendungen_id = ?")
                         .arg(QLatin1String(table)),
                {key})
            .toInt();
    }

private Q_SLOTS:
    void initTestCase() { m_store = std::make_unique<StoreInstance>(); }

    // Runs first: the file has no defaults row yet.
    void withoutDefaultsRowEverythingIsZero()
    {
        // Without this check, a stored row full of zeros would pass the comparisons below just as
        // well.
        QCOMPARE(rows("pdb_recording_settings", 0), 0);
        cRecordingSettings settings;
        QCOMPARE(settings.sendungen_id, 0);
        QCOMPARE(settings.runterfahren, 0);
        QCOMPARE(settings.anfang_verlaengern, 0);
        QCOMPARE(settings.ende_verlaengern, 0);
        QCOMPARE(settings.aufnahme_format, 0);
        QCOMPARE(settings.format_setting, 0);
        QCOMPARE(settings.schneiden, 0);
        QVERIFY(!settings.m_exists);
        QCOMPARE(settings.m_table, QStringLiteral("pdb_recording_settings"));
        // Setting 0 is a real entry of the quality table, so a recording made without a defaults
        // row still gets 256 kbit at 48000.
        const auto mp3 = cRecordingSettings::mp3Parameters(settings.format_setting);
        QCOMPARE(mp3.bitrateKbit, 256);
        QCOMPARE(mp3.sampleRate, 48000);
    }

    void newObjectCarriesTheDefaultsRow()
    {
        // There is no column list, so the values follow the table's own column order: key 0 first,
        // then the six options as row() lists them. The row stays in the store, and the slots
        // below rely on 1, 2, 3, 1, 4, 5.
        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_recording_settings values (0, 1, 2, "
                                             "3, 1, 4, 5)")));
        cRecordingSettings settings;
        QCOMPARE(settings.runterfahren, 1);
        QCOMPARE(settings.anfang_verlaengern, 2);
        QCOMPARE(settings.ende_verlaengern, 3);
        QCOMPARE(settings.aufnahme_format, 1);
        QCOMPARE(settings.format_setting, 4);
        QCOMPARE(settings.schneiden, 5);
        QVERIFY(!settings.m_exists); // the defaults row is no row of its own
    }

    void broadcastWithoutRowKeepsDefaultsThenSaveInserts()
    {
        cRecordingSettings settings;
        settings.Load(42);
        QCOMPARE(settings.sendungen_id, 42);
        QVERIFY(!settings.m_exists);
        QCOMPARE(settings.schneiden, 5); // from row 0
        // The save turns inherited defaults into a row of the broadcast's own. A later change to
        // row 0 would therefore no longer reach key 42.
        QVERIFY(settings.Save());
        QVERIFY(settings.m_exists);
        QCOMPARE(row("pdb_recording_settings", 42), QVariantList({1, 2, 3, 1, 4, 5}));
    }

    void secondSaveUpdatesTheOneRow()
    {
        cRecordingSettings settings;
        // The key is set directly, without Load, so m_exists is still false at the first save and
        // true at the second. An insert on both calls would leave two rows or fail.
        settings.sendungen_id = 43;
        settings.ende_verlaengern = 6;
        QVERIFY(settings.Save());
        settings.ende_verlaengern = 9;
        settings.runterfahren = 0;
        QVERIFY(settings.Save());
        QCOMPARE(rows("pdb_recording_settings", 43), 1);
        // The 0 and the 9 come from the second save. The remaining 2, 1, 4, 5 were taken from row
        // 0 when the object was constructed.
        QCOMPARE(row("pdb_recording_settings", 43), QVariantList({0, 2, 9, 1, 4, 5}));

        cRecordingSettings loaded;
        loaded.Load(43);
        QVERIFY(loaded.m_exists);
        QCOMPARE(loaded.ende_verlaengern, 9);
        // Row 0 says 1 here, so a stored 0 must win over the default and not be treated as unset.
        QCOMPARE(loaded.runterfahren, 0);
    }

    void loadOfAnotherMissingKeyClearsExists()
    {
        cRecordingSettings settings;
        // Row 43 was saved by the slot before this one.
        settings.Load(43);
        QVERIFY(settings.m_exists);
        settings.Load(0);
        QVERIFY(settings.m_exists); // Load(0) never clears it
        // The flag must describe the key loaded last. Left true, it would claim a row for 4444
        // that is not in the table.
        settings.Load(4444);
        QVERIFY(!settings.m_exists);
    }

    void ruleTemplateLivesUnderNegatedRuleId()
    {
        // A template copy: load the source, set the target key, save.
        cRecordingSettings copy;
        copy.Load(42);
        // Just the key changes, so m_exists is still true from row 42. Save must create the row
        // for -12 all the same and cannot take the flag as proof that the new key has one.
        copy.sendungen_id = -12;
        QVERIFY(copy.Save());
        QCOMPARE(row("pdb_recording_settings", -12), row("pdb_recording_settings", 42));
        cRecordingSettings back;
        back.Load(-12);
        QVERIFY(back.m_exists);
        QCOMPARE(back.sendungen_id, -12);
    }

    void cloudSwitchKeepsValuesAndWritesCloudTable()
    {
        // Each of these values differs from its counterpart in row 0, so a fall back to the
        // defaults during the switch would show up.
        QVERIFY(m_store->exec(QStringLiteral("insert into pdb_recording_settings values (44, 0, 7, "
                                             "8, 0, 9, 6)")));
        cRecordingSettings settings;
        settings.Load(44);
        // Switching after the load changes the target table and keeps the values in memory. The
        // object knows row 44 from the local table, yet the save has to produce one in the cloud
        // table.
        settings.setIsCloudRecording();
        QCOMPARE(settings.m_table, QStringLiteral("pdb_cloud_recording_settings"));
        QCOMPARE(settings.anfang_verlaengern, 7);
        QVERIFY(settings.Save());
        QCOMPARE(row("pdb_cloud_recording_settings", 44), QVariantList({0, 7, 8, 0, 9, 6}));
        // The local row is untouched.
        QCOMPARE(row("pdb_recording_settings", 44), QVariantList({0, 7, 8, 0, 9, 6}));
        cRecordingSettings cloud;
        // To read a cloud row the order is reversed: the switch comes first, so that Load works on
        // the cloud table.
        cloud.setIsCloudRecording();
        cloud.Load(44);
        QVERIFY(cloud.m_exists);
    }

    void failedSaveDoesNotClaimARow()
    {
        cRecordingSettings settings;
        settings.sendungen_id = 45;
        // The unknown table makes the SQL fail. Save has to report this and leave m_exists false.
        settings.m_table = QStringLiteral("no_such_table");
        QVERIFY(!settings.Save());
        QVERIFY(!settings.m_exists);
    }

    void overtimeIndexToSeconds_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("seconds");
        // The index is no minute count: 1 to 5 are single minutes, then the steps widen to 10, 15,
        // 30 and 60 minutes. Index 6, for example, means 600 seconds.
        const int expected[] = {0, 60, 120, 180, 240, 300, 600, 900, 1800, 3600};
        for (int i = 0; i < 10; ++i)
            QTest::addRow("%d", i) << i << expected[i];
        // Indexes on both sides of the table give 0 seconds and are not clamped to the nearest
        // entry, so 10 does not become an hour.
        QTest::newRow("10 starts on time") << 10 << 0;
        QTest::newRow("negative") << -1 << 0;
    }
    void overtimeIndexToSeconds()
    {
        QFETCH(int, index);
        QFETCH(int, seconds);
        QCOMPARE(cRecordingSettings::overtimeSeconds(index), seconds);
    }

    void mp3QualityTable_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<bool>("vbr");
        // Settings come in pairs that share bit rate and sample rate; the odd one of a pair has a
        // variable bit rate. Settings 4 and 5 are both 128 kbit at 44000, and 5 is the variable
        // one.
        QTest::newRow("0") << 0 << 256 << 48000 << false;
        QTest::newRow("1") << 1 << 256 << 48000 << true;
        QTest::newRow("2") << 2 << 196 << 44000 << false;
        QTest::newRow("3") << 3 << 196 << 44000 << true;
        QTest::newRow("4") << 4 << 128 << 44000 << false;
        QTest::newRow("5") << 5 << 128 << 44000 << true;
        QTest::newRow("6") << 6 << 96 << 32000 << false;
        QTest::newRow("7") << 7 << 96 << 32000 << true;
        QTest::newRow("8") << 8 << 64 << 16000 << false;
        QTest::newRow("9") << 9 << 64 << 16000 << true;
        QTest::newRow("12 like 0") << 12 << 256 << 48000 << false;
        // -3 is odd but still gives a constant bit rate, so values outside the table take the
        // whole of entry 0 and do not go by parity.
        QTest::newRow("-3 like 0") << -3 << 256 << 48000 << false;
    }
    void mp3QualityTable()
    {
        QFETCH(int, setting);
        QFETCH(int, bitrate);
        QFETCH(int, sampleRate);
        QFETCH(bool, vbr);
        const auto p = cRecordingSettings::mp3Parameters(setting);
        QCOMPARE(p.bitrateKbit, bitrate);
        QCOMPARE(p.sampleRate, sampleRate);
        QCOMPARE(p.variableBitrate, vbr);
    }

    void splitModeTable_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("byTime");
        // The unit of the limit depends on byTime: seconds when it is true, bytes when it is
        // false. The column is qint64, and QTest requires the same type in the rows, hence the
        // casts.
        QTest::addColumn<qint64>("limit");
        // No splitting still carries a size limit, the same one that modes 8 and 9 give.
        QTest::newRow("0 no splitting") << 0 << false << qint64(2000000000);
        QTest::newRow("negative") << -1 << false << qint64(2000000000);
        QTest::newRow("1") << 1 << true << qint64(300);
        QTest::newRow("2") << 2 << true << qint64(600);
        QTest::newRow("3") << 3 << true << qint64(900);
        QTest::newRow("4") << 4 << true << qint64(1800);
        QTest::newRow("5") << 5 << true << qint64(3600);
        // 700 * 1024 * 1024 = 734003200, so the sizes count in binary megabytes.
        QTest::newRow("6 700 MiB") << 6 << false << qint64(734003200);
        QTest::newRow("7 800 MiB") << 7 << false << qint64(838860800);
        QTest::newRow("8") << 8 << false << qint64(2000000000);
        QTest::newRow("9") << 9 << false << qint64(2000000000);
    }
    void splitModeTable()
    {
        QFETCH(int, mode);
        QFETCH(bool, byTime);
        QFETCH(qint64, limit);
        const auto l = cRecordingSettings::splitLimit(mode);
        QCOMPARE(l.byTime, byTime);
        QCOMPARE(l.limit, limit);
    }
};

VELMORA_TEST_MAIN(RecordingSettingsTest)
#include "tst_recordingsettings.moc"

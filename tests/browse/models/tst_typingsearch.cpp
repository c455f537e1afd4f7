#include "ListFixtures.h"
#include "TestMain.h"

#include "browse/models/ChannelLastHeardFilterModel.h"
#include "browse/models/ChannelSearchFilterModel.h"
#include "browse/models/SearchWords.h"

using namespace velmora::test;

namespace
{

QList<int> sorted(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// Typing into the station search narrows each keystroke's search to the channels the previous
// one found, as long as that cannot lose a channel: the lists stay those of a search from
// scratch while the text grows, shrinks, changes its words, the chosen values change and the
// catalogue is written between keystrokes.
class TypingSearchTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> m_store;
    QStringList m_undo;

    static ChannelSearchFilterModel *search(const ModelUnderTest &m)
    {
        return static_cast<ChannelSearchFilterModel *>(m.model.get());
    }

    // What a search from scratch lists for the model's text and chosen values: the model's
    // select run again once the kept hits and the kept ordered rows are forgotten (the ordered
    // rows are kept again when a short text runs).
    QList<int> fromScratch(ModelUnderTest &m)
    {
        const QString select = m.model->currentListModelSelect();
        const bool scored =
            !select.contains(QLatin1String("##RESULT##select id from temp._temp_order"));
        m_store->exec(QStringLiteral("drop table if exists temp._temp_hits_state"));
        m_store->exec(QStringLiteral("drop table if exists temp._temp_order_state"));
        m.list->setQuery(select, FilterManager::SearchChannelGroup);
        if (scored)
            [&] { QVERIFY(!gateOpen() && !keptOrderRead()); }();
        return m.ids();
    }

    QList<int> plainLike(const ModelUnderTest &m, const QString &text)
    {
        QList<int> out;
        for (const QVariant &id :
            m_store->column(search(m)->getListSelectString() + QStringLiteral(" where ") +
                ChannelLastHeardFilterModel::stationLikeClause(text, true) +
                QStringLiteral(" order by 1")))
            out << id.toInt();
        return out;
    }

    // Commits `sql` through a connection of its own, as a catalogue writer in another thread.
    void commitElsewhere(const QString &sql)
    {
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "elsewhere");
            other.setDatabaseName(m_store->db()->fileName());
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("elsewhere"));
    }

    // Whether the last scored search tested the ordered rows a short text left.
    bool keptOrderRead()
    {
        const QVariantList kept =
            m_store->column(QStringLiteral("select kept_order from temp._temp_hits_gate"));
        return kept.size() == 1 && kept.first().toBool();
    }

    bool gateOpen()
    {
        const QVariantList ok =
            m_store->column(QStringLiteral("select ok from temp._temp_hits_gate"));
        return ok.size() == 1 && ok.first().toBool();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        fillSearchCatalogue(m_store->db());
    }
    void cleanup()
    {
        for (const QString &sql : std::as_const(m_undo))
            QVERIFY(m_store->exec(sql));
        m_undo.clear();
        QVERIFY(m_store->exec(QStringLiteral("drop table if exists temp._temp_hits_state")));
    }

    void narrows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<bool>("narrows");
        QTest::newRow("a letter more") << "rock"
                                       << "roc" << true;
        QTest::newRow("a blank more") << "rock "
                                      << "rock" << true;
        QTest::newRow("a new word") << "rock l"
                                    << "rock " << true;
        QTest::newRow("words swapped") << "live rock"
                                       << "rock live" << true;
        QTest::newRow("a letter less") << "roc"
                                       << "rock" << false;
        QTest::newRow("a word less") << "rock"
                                     << "rock live" << false;
        QTest::newRow("another word") << "jazz"
                                      << "rock" << false;
        QTest::newRow("other case") << "Rock"
                                    << "rock" << false;
        QTest::newRow("both in one word") << "rockl"
                                          << "rock l" << true;
        QTest::newRow("no earlier words") << "rock"
                                          << "   " << false;
        QTest::newRow("no words") << "  "
                                  << "rock" << false;
        QTest::newRow("wildcards as typed") << "r_ckx"
                                            << "r_ck" << true;
    }
    void narrows()
    {
        QFETCH(QString, text);
        QFETCH(QString, earlier);
        QFETCH(bool, narrows);
        QCOMPARE(SearchWords::narrows(text, earlier), narrows);
    }

    // Steps: "=text" typed and searched from the whole catalogue, ">text" typed and narrowed
    // to the previous hits, "~text" typed and searched among the ordered rows a short text
    // left, "-text" a short text typed (listed in the order of the names), "!sql" written on
    // the list's own connection, "^sql" committed by another connection, "@=cell", "@>cell",
    // "@~cell" or "@-cell" clicked in the tree (searched as those, when the click runs the list
    // again).
    void typing_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("undo");
        QTest::newRow("typing on narrows")
            << QStringList({"=roc", ">rock", ">rock ", ">rock r", ">rock ra", ">rock rad"})
            << QStringList();
        QTest::newRow("backspace widens")
            << QStringList({"=radio", "=radi", "=rad", ">radio", "=radi"}) << QStringList();
        QTest::newRow("another word, then a word more")
            << QStringList({"=rock", "=funk", ">funk rock", "=rock", ">rock funk"})
            << QStringList();
        QTest::newRow("a word within a new word")
            << QStringList({"=rock l", ">rockl", "=rock"}) << QStringList();
        // "d" is in every listed channel (a description, a country); each new word is found
        // in another of the values kept beside the hits, or all words are carried over.
        QTest::newRow("kept values answer the new words")
            << QStringList({"=d d", ">d d priv", "=d d", ">d d oest", "=d d", ">d d engl", "=d d",
                   ">d d pop", "=d d", ">d d rockig", "=d d", ">d d d", ">d d d"})
            << QStringList();
        QTest::newRow("umlauts search from scratch")
            << QStringList({QString::fromUtf8("=gr\u00fc"), QString::fromUtf8("=gr\u00fcn"), "=ber",
                   QString::fromUtf8("=\u00fcber")})
            << QStringList();
        QTest::newRow("own write between keystrokes")
            << QStringList({"=rock", "!update rdb_stations set name = 'Rock Natur' where id = 1040",
                   "=rock ", ">rock n"})
            << QStringList({"update rdb_stations set name = 'Natur' where id = 1040"});
        QTest::newRow("another connection commits between keystrokes")
            << QStringList({"=rock", "^update rdb_channels set name = 'Rock Wiese' where id = 101",
                   "=rock ", ">rock w"})
            << QStringList({"update rdb_channels set name = 'Live' where id = 101"});
        QTest::newRow("a removed channel stays away")
            << QStringList(
                   {"=rock", "^update rdb_channels set name = 'Stein' where id = 102", "=rock "})
            << QStringList({"update rdb_channels set name = 'Rockland' where id = 102"});
        QTest::newRow("a chosen language searches from scratch")
            << QStringList({"=rad", "@>2", "@=2/1", ">radi", ">radio", "@=2:1", ">radio", "=radi"})
            << QStringList();
        QTest::newRow("after a short text, among its ordered rows")
            << QStringList(
                   {"-r", "-ro", "~roc", ">rock", ">rock ", ">rock r", "-ro", "~roc", ">rocky"})
            << QStringList();
        QTest::newRow("ordered rows answer every kind of value")
            << QStringList({"-d", "~d d", "-d", "~priv", "-d", "~oest", "-d", "~engl", "-d", "~pop",
                   "-d", "~rockig", "-d", "~natur", "-d", "~rock live"})
            << QStringList();
        QTest::newRow("umlauts among the ordered rows")
            << QStringList({"-gr", QString::fromUtf8("~gr\u00fc"), "-gr",
                   QString::fromUtf8("~GR\u00dcN"), "-\u00fc", QString::fromUtf8("~\u00fcber")})
            << QStringList();
        QTest::newRow("wildcards among the ordered rows")
            << QStringList({"-r_", "~r_c", "-ro", "~ro%", "-ro", "~r%c"}) << QStringList();
        QTest::newRow("a write after the short text searches the catalogue")
            << QStringList({"-ro", "!update rdb_stations set name = 'Rock Natur' where id = 1040",
                   "=roc", "-ro", "~roc"})
            << QStringList({"update rdb_stations set name = 'Natur' where id = 1040"});
        QTest::newRow("a commit elsewhere after the short text searches the catalogue")
            << QStringList(
                   {"-ro", "^update rdb_channels set name = 'Rock Wiese' where id = 101", "=roc"})
            << QStringList({"update rdb_channels set name = 'Live' where id = 101"});
        QTest::newRow("a chosen language keeps its own ordered rows")
            << QStringList({"-ra", "@-2", "@-2/1", "~rad", ">radi", "@=2:1", ">radio"})
            << QStringList();
    }
    void typing()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, undo);
        m_undo = undo;
        ModelUnderTest m(FilterManager::SearchChannelGroup);
        QString text;
        for (const QString &step : std::as_const(steps)) {
            const bool click = step.startsWith(QLatin1Char('@'));
            const QChar kind = step.at(click ? 1 : 0);
            const QString rest = step.mid(click ? 2 : 1);
            if (kind == QLatin1Char('!')) {
                QVERIFY(m_store->exec(rest));
                continue;
            }
            if (kind == QLatin1Char('^')) {
                commitElsewhere(rest);
                continue;
            }
            const int selects = m.selects.size();
            if (click) {
                m.click(rest);
            } else {
                text = rest;
                m.model->setSearchString(text);
            }
            QVERIFY2(!m.listFailed(), qPrintable(step));
            // A click that leaves the list's select as it was does not run it again.
            if (m.selects.size() > selects) {
                if (kind != QLatin1Char('-')) {
                    QVERIFY2(gateOpen() == (kind == QLatin1Char('>')), qPrintable(step));
                    QVERIFY2(keptOrderRead() == (kind == QLatin1Char('~')), qPrintable(step));
                }
            } else {
                QVERIFY2(click, qPrintable(step));
            }
            const QList<int> typed = m.ids();
            const bool chosen = m.model->currentListModelSelect().contains(
                QLatin1String("relation_channel_sprachen where sprachen_id = "));
            if (!chosen)
                QCOMPARE(sorted(typed), plainLike(m, text));
            QCOMPARE(typed, fromScratch(m));
        }
    }

    void aSelectRunLaterAfterAWriteSearchesFromScratch()
    {
        m_undo = QStringList({"update rdb_stations set name = 'Natur' where id = 1040"});
        ModelUnderTest m(FilterManager::SearchChannelGroup);
        m.model->setSearchString(QStringLiteral("roc"));
        m.model->setSearchString(QStringLiteral("rock"));
        const QString later = m.selects.last();
        QVERIFY(gateOpen());
        QCOMPARE(sorted(m.ids()), plainLike(m, QStringLiteral("rock")));

        // Run again unchanged (as when the group is shown again): still narrowed, same list.
        const QList<int> before = m.ids();
        m.list->setQuery(later, FilterManager::SearchChannelGroup);
        QVERIFY(gateOpen());
        QCOMPARE(m.ids(), before);

        // The catalogue changed before it runs again: the gate stays shut, the whole
        // catalogue is searched.
        commitElsewhere(
            QStringLiteral("update rdb_stations set name = 'Rock Natur' where id = 1040"));
        m.list->setQuery(later, FilterManager::SearchChannelGroup);
        QVERIFY(!m.listFailed());
        QVERIFY(!gateOpen());
        QVERIFY(m.ids().contains(104));
        QCOMPARE(sorted(m.ids()), plainLike(m, QStringLiteral("rock")));
    }

    void theStoreFileIsNotWritten()
    {
        const QByteArray digest = storeDigest(m_store->db()->connection());
        ModelUnderTest m(FilterManager::SearchChannelGroup);
        for (const char *text : {"r", "ro", "roc", "rock", "rock ", "rock r", "rock", "ro"})
            m.model->setSearchString(QString::fromLatin1(text));
        QCOMPARE(storeDigest(m_store->db()->connection()), digest);
    }
};

VELMORA_TEST_MAIN(TypingSearchTest)
#include "tst_typingsearch.moc"

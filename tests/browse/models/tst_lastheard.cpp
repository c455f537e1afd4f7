/*
 * Tests a filter model and a result list as a pair: a click or a search text changes the model's
 * select, selectChanged carries it to the list, and the tests read back the station ids the list
 * then holds. The store is filled once and shared, while init() and cleanup() build and drop the
 * pair around each test, so genre and search text do not carry over. Text set with setSearchString
 * takes effect at once; text set with setCurrentSearchString and the step back from emptyResult
 * wait for a delay, so those tests need a running event loop.
 */
#include "ModelsTestKit.h"
#include "TestMain.h"

#include "browse/models/ChannelLastHeardFilterModel.h"
#include "browse/models/ListModel.h"
#include "browse/models/ListModelSelect.h"
#include "browse/models/StatementSplitter.h"
#include "widgets/Font.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlError>

#include <memory>

using namespace velmora::test;

namespace
{

QStringList treeNames(const QAbstractItemModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data().toString();
    return out;
}

} // namespace

// The stations heard last, end to end on a real store: the filter tree, the list selects the
// model emits, and what a result list makes of them, hostile search texts included.
class LastHeardTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> m_store;
    std::unique_ptr<ChannelLastHeardFilterModel> m_model;
    std::unique_ptr<ListModel> m_list;
    std::unique_ptr<QAbstractItemModelTester> m_treeTester;
    std::unique_ptr<QAbstractItemModelTester> m_listTester;

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        fillLastHeardCatalogue(m_store->db());
    }

    void init()
    {
        m_model = std::make_unique<ChannelLastHeardFilterModel>();
        m_list = std::make_unique<ListModel>();
        m_list->setGroup(FilterManager::LastHeardChannelGroup);
        // With m_list as context object the connection ends with the list. Both objects live in
        // the test's thread, so setQuery is called before the emitting call returns and the tests
        // can look at the list straight away.
        connect(m_model.get(), &AbstractFilterModel::selectChanged, m_list.get(),
            [this](const QString &select) {
                m_list->setQuery(select, FilterManager::LastHeardChannelGroup);
            });
        m_treeTester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_listTester = std::make_unique<QAbstractItemModelTester>(
            m_list.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        // The observers go first, then the model that emits, and last the list its selects go to.
        // A second call is harmless, because resetting an empty unique_ptr does nothing.
        m_treeTester.reset();
        m_listTester.reset();
        m_model.reset();
        m_list.reset();
    }

    void treeHoldsTheMainGenresOfTheStationsHeard()
    {
        // Schlager is absent because it is a sub genre and counts under Pop. Row 0 is the show-all
        // entry with id -1.
        QCOMPARE(treeNames(*m_model), QStringList({"TEXT_FILTER_STATIONALL", "Pop", "Rock"}));
        QCOMPARE(m_model->currentRow(), 0);
        QCOMPARE(m_model->index(0, 0).data(AbstractFilterModel::IdRole).toInt(), -1);
        QCOMPARE(m_model->index(1, 0).data(AbstractFilterModel::IdRole).toInt(), 1);
        // No show-all link: the filter view lets the name span both columns.
        QVERIFY(!m_model->index(1, 1).data().isValid());
    }

    void showAllListsTheStationsHeardLastFirst()
    {
        QSignalSpy selects(m_model.get(), &AbstractFilterModel::selectChanged);
        // The first call builds the select and emits it. The returned text has no limit; Limit 50
        // is added only to the emitted one, so the two must not be compared as equal strings.
        QCOMPARE(m_model->currentListModelSelect(),
            QStringLiteral("select id from rdb_recent_sender order by position desc"));
        QCOMPARE(selects.count(), 1);
        QCOMPARE(selects.at(0).at(0).toString(),
            QStringLiteral("select id from rdb_recent_sender order by position desc Limit 50"));
        QCOMPARE(listIds(*m_list), QList<int>({104, 103, 102, 101}));
        // Nothing changed, nothing emitted; a refresh emits again.
        m_model->createQueryListModel();
        QCOMPARE(selects.count(), 1);
        m_model->modelChanged();
        QCOMPARE(selects.count(), 2);
    }

    void aGenreListsItsStationsAndThoseOfItsSubGenres()
    {
        m_model->clicked(m_model->index(1, 0)); // Pop, main genre of Schlager
        // 103 is here through the sub genre: it is the station the word schlager finds in
        // searchNarrowsListAndTree. 101 and 103 plus 102 and 104 below make up the four stations
        // heard.
        QCOMPARE(listIds(*m_list), QList<int>({103, 101}));
        m_model->clicked(m_model->index(2, 0));
        QCOMPARE(listIds(*m_list), QList<int>({104, 102}));
        m_model->clicked(QModelIndex());
        QCOMPARE(m_model->currentRow(), 0);
        QCOMPARE(listIds(*m_list), QList<int>({104, 103, 102, 101}));
    }

    void searchNarrowsListAndTree_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("stations");
        QTest::addColumn<QStringList>("tree");
        QTest::newRow("channel name")
            << "Rockland" << QList<int>({102}) << QStringList({"TEXT_FILTER_STATIONALL", "Rock"});
        QTest::newRow("station name, any case")
            << "eins" << QList<int>({101}) << QStringList({"TEXT_FILTER_STATIONALL", "Pop"});
        QTest::newRow("type") << "privat" << QList<int>({104, 103, 102})
                              << QStringList({"TEXT_FILTER_STATIONALL", "Pop", "Rock"});
        QTest::newRow("country") << "oesterreich" << QList<int>({102})
                                 << QStringList({"TEXT_FILTER_STATIONALL", "Rock"});
        QTest::newRow("language") << "englisch" << QList<int>({102})
                                  << QStringList({"TEXT_FILTER_STATIONALL", "Rock"});
        QTest::newRow("genre") << "schlager" << QList<int>({103})
                               << QStringList({"TEXT_FILTER_STATIONALL", "Pop"});
        // The double blank must not yield an empty word. rock alone finds 104 and 102, and deutsch
        // then drops 102.
        QTest::newRow("two words must both match")
            << "rock  deutsch" << QList<int>({104})
            << QStringList({"TEXT_FILTER_STATIONALL", "Rock"});
        QTest::newRow("lower umlaut finds upper")
            << QString::fromUtf8("\u00fcberall") << QList<int>({103})
            << QStringList({"TEXT_FILTER_STATIONALL", "Pop"});
        QTest::newRow("upper umlaut finds lower")
            << QString::fromUtf8("GR\u00dcN") << QList<int>({104})
            << QStringList({"TEXT_FILTER_STATIONALL", "Rock"});
        // Four of the five channels in the store were heard. When nothing matches, the genres
        // vanish but the show-all row stays.
        QTest::newRow("never heard is not listed")
            << "jazz" << QList<int>() << QStringList({"TEXT_FILTER_STATIONALL"});
    }
    void searchNarrowsListAndTree()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, stations);
        QFETCH(QStringList, tree);
        m_model->setSearchString(text);
        // Checked first because a failed query could also leave a list without ids, which the jazz
        // row would accept.
        QVERIFY2(!m_list->lastError().isValid(), qPrintable(m_list->lastError().text()));
        QCOMPARE(listIds(*m_list), stations);
        QCOMPARE(treeNames(*m_model), tree);
    }

    void genreAndSearchTogether()
    {
        m_model->clicked(m_model->index(2, 0)); // Rock
        m_model->setSearchString(QStringLiteral("natur"));
        QCOMPARE(listIds(*m_list), QList<int>({104}));
        // Rock is still chosen after the tree was narrowed.
        QCOMPARE(m_model->currentRow(), 1);
        // Rock was clicked as row 2. natur leaves no station under Pop, so Pop drops out and Rock
        // moves up to row 1: the choice follows the genre, not the row number.
        QCOMPARE(m_model->index(1, 0).data().toString(), QStringLiteral("Rock"));
    }

    void secondClauseOnlyForUmlauts()
    {
        const QString plain = ChannelLastHeardFilterModel::stationLikeClause("rock radio");
        QVERIFY(!plain.contains(QStringLiteral(") OR (")));
        // Six patterns for one word fit the six fields searched above: channel name, station name,
        // type, country, language and genre.
        QCOMPARE(plain.count(QStringLiteral("'%rock%'")), 6);
        const QString umlaut =
            ChannelLastHeardFilterModel::stationLikeClause(QString::fromUtf8("rock gr\u00fcn"));
        // A word with an umlaut adds a second group of conditions, so that there is one with the
        // upper-case and one with the lower-case pattern. The outer parentheses keep the OR
        // together when the clause is joined to others with and, which binds tighter.
        QVERIFY(umlaut.startsWith(QStringLiteral("((")));
        QVERIFY(umlaut.contains(QString::fromUtf8("'%GR\u00dcN%'")));
        QVERIFY(umlaut.contains(QString::fromUtf8("'%gr\u00fcn%'")));
        QCOMPARE(ChannelLastHeardFilterModel::stationLikeClause(QStringLiteral("   ")), QString());
    }

    // Whatever is typed, it stays a word: the select keeps its form, runs without error, and
    // changes nothing in the store.
    void hostileSearchTextStaysAWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("stations");
        QTest::newRow("quote") << "'" << QList<int>();
        QTest::newRow("quote and comment") << "';--" << QList<int>();
        QTest::newRow("statement separator") << "a;b" << QList<int>();
        QTest::newRow("sequence marker") << "##SEQ##x" << QList<int>();
        // SQL comments stand in for the blanks, because a blank would split the text into several
        // search words.
        QTest::newRow("hidden statement")
            << "##x##DELETE/**/FROM/**/rdb_channels##" << QList<int>();
        QTest::newRow("placeholder") << "%1" << QList<int>();
        QTest::newRow("leading digit") << "1live" << QList<int>();
        // A search word's wildcard characters are characters: no name here holds them.
        QTest::newRow("percent is a character") << "%" << QList<int>();
        // As a LIKE wildcard it would match any single character and list all four stations.
        QTest::newRow("underscore is a character") << "_" << QList<int>();
        QTest::newRow("nul dropped")
            << QString(QChar(0)) + QStringLiteral("Rock") << QList<int>({104, 102});
        QTest::newRow("5000 characters") << QString(5000, QLatin1Char('x')) << QList<int>();
        QTest::newRow("quote in a word that matches") << "'s" << QList<int>();
    }
    void hostileSearchTextStaysAWord()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, stations);
        const QByteArray before = storeDigest(m_store->db()->connection());

        // The word plain gives the select to measure against. It is set before the spies exist, so
        // they count only what the text under test causes.
        m_model->setSearchString(QStringLiteral("plain"));
        const QString plainSelect = m_model->currentListModelSelect();
        QSignalSpy selects(m_model.get(), &AbstractFilterModel::selectChanged);
        QSignalSpy counts(m_list.get(), &ListModel::newResultCount);
        m_model->setSearchString(text);
        QCOMPARE(selects.count(), 1);
        const QString select = selects.at(0).at(0).toString();

        for (const QString &separator : {QStringLiteral(";"), QStringLiteral("##")}) {
            QCOMPARE(StatementSplitter::split(select, separator).size(),
                StatementSplitter::split(plainSelect, separator).size());
        }
        QVERIFY(!ListModelSelect::parse(select).isSequence);
        QVERIFY2(!m_list->lastError().isValid(), qPrintable(m_list->lastError().text()));
        QCOMPARE(counts.count(), 1);
        QCOMPARE(listIds(*m_list), stations);
        // The tree select ran too, and is as valid.
        QSqlQuery tree(m_store->db()->connection());
        QVERIFY2(tree.exec(m_model->treeSelect()), qPrintable(tree.lastError().text()));

        QCOMPARE(storeDigest(m_store->db()->connection()), before);
        // The number five does not depend on the digest helper, and it covers the table that the
        // hidden statement names.
        QCOMPARE(m_store->scalar(QStringLiteral("select count(*) from rdb_channels")).toInt(), 5);
    }

    void typingIsAppliedOnceAfterThePause()
    {
        QSignalSpy selects(m_model.get(), &AbstractFilterModel::selectChanged);
        m_model->setCurrentSearchString(QStringLiteral("a"));
        m_model->setCurrentSearchString(QStringLiteral("ab"));
        m_model->setCurrentSearchString(QStringLiteral("abc"));
        m_model->setCurrentSearchString(QStringLiteral("abc")); // no change: no restart
        // Nothing is applied yet: each changed text starts the delay again, and it can run out
        // only once events are processed.
        QCOMPARE(m_model->searchString(), QString());
        QTRY_COMPARE(m_model->searchString(), QStringLiteral("abc"));
        // Waits two more delays so that a second, late select would show up in the count.
        QTest::qWait(2 * AbstractFilterModel::SearchDelayMs);
        QCOMPARE(selects.count(), 1);
        QVERIFY(selects.at(0).at(0).toString().contains(QStringLiteral("'%abc%'")));
    }

    void backStepTakesBackOneCharacter()
    {
        QSignalSpy texts(m_model.get(), &AbstractFilterModel::searchStringChanged);
        QSignalSpy errors(m_model.get(), &AbstractFilterModel::searchStringError);
        m_model->emptyResult(); // nothing typed: nothing to take back
        QTest::qWait(4 * AbstractFilterModel::BackStepDelayMs);
        QCOMPARE(texts.count(), 0);
        m_model->setSearchString(QStringLiteral("Rockx"));
        m_model->emptyResult();
        QTRY_COMPARE(texts.count(), 1);
        // One character less than Rockx. As this is the first entry, setSearchString itself did
        // not emit searchStringChanged.
        QCOMPARE(texts.at(0).at(0).toString(), QStringLiteral("Rock"));
        QCOMPARE(errors.count(), 1);
    }

    void destroyedModelGetsNoTimer()
    {
        m_model->setSearchString(QStringLiteral("Rockx"));
        m_model->setCurrentSearchString(QStringLiteral("Rock"));
        // Both delays are now pending, one from the typed text and one from the empty result, when
        // cleanup() deletes the model. A timer still firing for it would hit a deleted object
        // during the wait.
        m_model->emptyResult();
        cleanup();
        QTest::qWait(2 * AbstractFilterModel::SearchDelayMs);
        init();
    }

    void rolesOfTheTree()
    {
        RecordingHooks hooks;
        hooks.parentText = QStringLiteral("Sender");
        hooks.itemText = QStringLiteral("Zuletzt gehoert");
        QCOMPARE(m_model->index(1, 0).data(Qt::AccessibleTextRole).toString(),
            QStringLiteral("SenderZuletzt gehoertFilter Pop"));
        const QVariant font = m_model->index(1, 0).data(Qt::FontRole);
        QCOMPARE(QString::fromLatin1(font.metaType().name()), QStringLiteral("Font*"));
        QVERIFY(font.value<Font *>());
        QVERIFY(!m_model->index(1, 0).data(Qt::DecorationRole).isValid());
        // The tree is flat: genres have no parent and no children, and an index past the last of
        // the three rows is invalid.
        QVERIFY(!m_model->index(7, 0).isValid());
        QVERIFY(!m_model->parent(m_model->index(1, 0)).isValid());
        QCOMPARE(m_model->rowCount(m_model->index(1, 1)), 0);
    }
};

VELMORA_TEST_MAIN(LastHeardTest)
#include "tst_lastheard.moc"

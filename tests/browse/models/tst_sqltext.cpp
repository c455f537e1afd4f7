/*
 * Feeds tables of inputs and expected results to the helpers that put words into SQL and take SQL
 * apart. Each test has a _data slot that Qt runs first, and the test body then runs once per row,
 * fetching the columns by name. Quoting and template filling are compared as text, while LIKE
 * patterns run on a small SQLite table, because what they match is the point. The last two tests
 * go from the plain cut at a separator to the parse that sorts a text into list select, episode
 * select and tagged steps. No test hands state to another.
 */
#include "TestMain.h"

#include "browse/models/ListModelSelect.h"
#include "browse/models/SqlText.h"
#include "browse/models/StatementSplitter.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// The one path of outside words into SQL text, and the cutting of list selects, which must never
// cut inside a literal.
class SqlTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quotedKeepsEveryWordInsideOneLiteral_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("literal");
        QTest::newRow("plain") << "Rock"
                               << "'Rock'";
        QTest::newRow("empty") << ""
                               << "''";
        // Four quotes in a row: the opening one, the word's own quote written twice, and the
        // closing one.
        QTest::newRow("one quote") << "'"
                                   << "''''";
        QTest::newRow("quote and comment") << "';--"
                                           << "''';--'";
        QTest::newRow("doubled quotes") << "a''b"
                                        << "'a''''b'";
        // The word is joined with QChar(0) because a plain C string would end at the NUL, and the
        // row would then test just "a".
        QTest::newRow("nul dropped")
            << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "'ab'";
        QTest::newRow("umlaut") << QString::fromUtf8("Gr\u00fcn")
                                << QString::fromUtf8("'Gr\u00fcn'");
    }
    void quotedKeepsEveryWordInsideOneLiteral()
    {
        QFETCH(QString, word);
        QFETCH(QString, literal);
        QCOMPARE(SqlText::quoted(word), literal);
    }

    // A search word's "%", "_" and "\\" are characters like any other, never wildcards: run on
    // SQLite itself against a few names.
    void likeContainsTakesWildcardsAsCharacters_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("found");
        // SQLite's LIKE ignores ASCII case, so "rock" finds both names. RockXPop comes first
        // because "X" sorts before "_" in the binary order of the names.
        QTest::newRow("plain") << "rock" << QStringList {"RockXPop", "Rock_Pop"};
        QTest::newRow("percent alone") << "%" << QStringList {"100% Hits"};
        QTest::newRow("underscore alone") << "_" << QStringList {"Rock_Pop"};
        // As a wildcard the "_" would match the "X" too, and RockXPop would be found as well.
        QTest::newRow("underscore inside") << "k_p" << QStringList {"Rock_Pop"};
        QTest::newRow("backslash") << "\\" << QStringList {"back\\slash"};
        // The word is a backslash followed by a percent sign, and no name holds that pair. If the
        // backslash reached the pattern as an escape, the word would mean a plain "%" and find
        // "100% Hits".
        QTest::newRow("escaped percent") << "\\%" << QStringList();
        QTest::newRow("quote") << "it's" << QStringList {"it's"};
    }
    void likeContainsTakesWildcardsAsCharacters()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, found);
        const QString name = QStringLiteral("like-escape");
        QStringList rows;
        {
            // The inner block ends the lives of the query and the database object before
            // removeDatabase, which needs a connection nobody uses any more. Each data row opens
            // an empty memory database of its own, so creating the table again does not clash.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("create table t (name text)")));
            for (const char *n : {"100% Hits", "Rock_Pop", "RockXPop", "back\\slash", "it's"}) {
                q.prepare(QStringLiteral("insert into t values (?)"));
                // The names go in as bound values, so the searched word is the one text here that
                // passes through SqlText.
                q.addBindValue(QString::fromUtf8(n));
                QVERIFY(q.exec());
            }
            // likeContains has to supply the whole right side of the LIKE, quotes included, as
            // nothing is put around it here.
            QVERIFY2(q.exec(QStringLiteral("select name from t where name like ") +
                         SqlText::likeContains(word) + QStringLiteral(" order by name")),
                qPrintable(q.lastError().text()));
            while (q.next())
                rows << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(name);
        QCOMPARE(rows, found);
    }

    void fillReplacesInOnePass_data()
    {
        QTest::addColumn<QString>("sqlTemplate");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("filled");
        QTest::newRow("twice the same") << "a %1 b %1" << QStringList {"x"} << "a x b x";
        // The first value looks like the second placeholder. Replacing number by number would go
        // over the inserted text again and give "where 'y' and y".
        QTest::newRow("inserted placeholder stays")
            << "where %1 and %2" << QStringList {"'%2'", "y"} << "where '%2' and y";
        QTest::newRow("word beginning with a digit")
            << "like %1" << QStringList {"'%1x%'"} << "like '%1x%'";
        QTest::newRow("unknown number kept") << "%3 %1" << QStringList {"a"} << "%3 a";
        QTest::newRow("percent alone kept") << "50% %" << QStringList {"a"} << "50% %";
        // With ten values "%10" is placeholder ten, not placeholder one followed by a zero, which
        // would give "10|1".
        QTest::newRow("two digits")
            << "%10|%1" << QStringList {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}
            << "ten|1";
        // The counterpart to the row above: with a single value there is no number 12, so "%1" is
        // filled and the "2" stays as text.
        QTest::newRow("digit after a one-digit number") << "%12" << QStringList {"a"} << "a2";
        QTest::newRow("at the end") << "x%" << QStringList {"a"} << "x%";
    }
    void fillReplacesInOnePass()
    {
        QFETCH(QString, sqlTemplate);
        QFETCH(QStringList, values);
        QFETCH(QString, filled);
        QCOMPARE(SqlText::fill(sqlTemplate, values), filled);
    }

    void splitterCutsOnlyOutsideLiterals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("no separator") << "select 1"
                                      << ";" << QStringList {"select 1"};
        QTest::newRow("list and episodes")
            << "select id from a;select id from b where x = ?"
            << ";" << QStringList {"select id from a", "select id from b where x = ?"};
        QTest::newRow("semicolon in a literal")
            << "select 1 where n like '%a;b%'"
            << ";" << QStringList {"select 1 where n like '%a;b%'"};
        // The doubled quote does not end the literal, so the semicolon after "s" is still inside
        // and the one after the closing quote is the first to cut.
        QTest::newRow("doubled quote stays inside")
            << "select 'it''s;x';select 2"
            << ";" << QStringList {"select 'it''s;x'", "select 2"};
        QTest::newRow("quote-only literal") << "select '''';x"
                                            << ";" << QStringList {"select ''''", "x"};
        // Three separators always leave four pieces, empty ones included. Callers that pair pieces
        // by position rely on none being dropped.
        QTest::newRow("empty pieces kept") << ";a;;"
                                           << ";" << QStringList {"", "a", "", ""};
        QTest::newRow("empty text") << ""
                                    << ";" << QStringList {""};
        QTest::newRow("unterminated literal swallows the rest")
            << "select 'abc;def;x"
            << ";" << QStringList {"select 'abc;def;x"};
        // The text opens with the separator, so the first piece is empty and tags and statements
        // alternate from the second piece on.
        QTest::newRow("hashes in a literal")
            << "##SEQ##a##RESULT##select 1 where n like '%##x##DELETE%'"
            << "##"
            << QStringList {"", "SEQ", "a", "RESULT", "select 1 where n like '%##x##DELETE%'"};
        // The scan goes from left to right: the first two hashes are the separator, and the third
        // begins the next piece.
        QTest::newRow("three hashes") << "a###b"
                                      << "##" << QStringList {"a", "#b"};
    }
    void splitterCutsOnlyOutsideLiterals()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QStringList, pieces);
        QCOMPARE(StatementSplitter::split(text, separator), pieces);
    }

    void selectFormsAreRecognised_data()
    {
        using Steps = QStringList; // tag=statement
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sequence");
        // What is run for the list: just the part before the semicolon when an episode select
        // follows, but the whole text with its markers for a sequence.
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("episodes");
        QTest::addColumn<Steps>("steps");
        QTest::newRow("plain") << "select id from a" << false << "select id from a"
                               << "" << Steps();
        QTest::newRow("list and episodes")
            << "select id from a;select id from b where g = ?" << false << "select id from a"
            << "select id from b where g = ?" << Steps();
        QTest::newRow("sequence")
            << "##SEQ##drop table t##SEQ##create table t (id)##RESULT##select id from t" << true
            << "##SEQ##drop table t##SEQ##create table t (id)##RESULT##select id from t"
            << ""
            << Steps {"SEQ=drop table t", "SEQ=create table t (id)", "RESULT=select id from t"};
        // Looking for the marker anywhere in the text would take a user's search word for a
        // sequence, so the expected flag is false and the literal stays whole.
        QTest::newRow("sequence marker inside a literal is a word")
            << "select id from a where n like '%##SEQ##x%'" << false
            << "select id from a where n like '%##SEQ##x%'"
            << "" << Steps();
        // RESULT has nothing after it and yields no step, yet the text to run keeps the marker as
        // it was.
        QTest::newRow("tag without statement dropped")
            << "##SEQ##x##RESULT##" << true << "##SEQ##x##RESULT##"
            << "" << Steps {"SEQ=x"};
    }
    void selectFormsAreRecognised()
    {
        QFETCH(QString, text);
        QFETCH(bool, sequence);
        QFETCH(QString, run);
        QFETCH(QString, episodes);
        // Steps in the data slot is an alias of QStringList, so the column type matches the one
        // fetched here.
        QFETCH(QStringList, steps);
        const ListModelSelect parts = ListModelSelect::parse(text);
        QCOMPARE(parts.isSequence, sequence);
        QCOMPARE(parts.runText, run);
        QCOMPARE(parts.episodeSelect, episodes);
        // The steps are flattened to "tag=statement" strings, so one comparison covers their
        // number, order and content.
        QStringList got;
        for (const ListModelSelect::Step &step : parts.steps)
            got << step.tag + QLatin1Char('=') + step.statement;
        QCOMPARE(got, steps);
    }
};

// A class with Q_OBJECT that is defined in a .cpp file needs its moc output included after the
// definition, as done below.
VELMORA_TEST_MAIN(SqlTextTest)
#include "tst_sqltext.moc"

#include "TestMain.h"

#include "playback/StreamAddress.h"

#include <QtTest>

class StreamAddressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addressesAreCleaned_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain address") << "http://radio.example/live.mp3"
                                       << "http://radio.example/live.mp3"
                                       << "http://radio.example/live.mp3";
        QTest::newRow("user and password") << "http://hoerer:geheim@radio.example:8000/live"
                                           << "http://radio.example:8000/live"
                                           << "http://radio.example:8000/live";
        QTest::newRow("user only") << "https://hoerer@radio.example"
                                   << "https://radio.example"
                                   << "https://radio.example";
        QTest::newRow("password with an at sign") << "http://u:p@ss@radio.example/x"
                                                  << "http://radio.example/x"
                                                  << "http://radio.example/x";
        QTest::newRow("at sign only in the path") << "http://radio.example/a@b?mail=x@y"
                                                  << "http://radio.example/a@b?mail=x@y"
                                                  << "http://radio.example/a@b?mail=\u2026";
        QTest::newRow("token in the query")
            << "http://u:p@radio.example/live?token=abc123&format=mp3"
            << "http://radio.example/live?token=abc123&format=mp3"
            << "http://radio.example/live?token=\u2026&format=\u2026";
        QTest::newRow("bare query value and fragment")
            << "http://radio.example/live?abc123#key=v"
            << "http://radio.example/live?abc123#key=v"
            << "http://radio.example/live?\u2026#key=\u2026";
        QTest::newRow("query right after the host") << "http://u:p@radio.example?sid=9"
                                                    << "http://radio.example?sid=9"
                                                    << "http://radio.example?sid=\u2026";
        QTest::newRow("address without scheme") << "hoerer:geheim@www.radio.example/live"
                                                << "www.radio.example/live"
                                                << "www.radio.example/live";
        QTest::newRow("local path") << "/home/hoerer/a@b.mp3"
                                    << "/home/hoerer/a@b.mp3"
                                    << "/home/hoerer/a@b.mp3";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void addressesAreCleaned()
    {
        QFETCH(QString, address);
        QFETCH(QString, stored);
        QFETCH(QString, logged);
        QCOMPARE(StreamAddress::withoutUserInfo(address), stored);
        QCOMPARE(StreamAddress::forLog(address), logged);
    }
};

VELMORA_TEST_MAIN(StreamAddressTest)
#include "tst_streamaddress.moc"

/*
 * Feeds raw playlist bodies to PlaylistParser and compares the list of entries it returns. A body
 * goes through decodeBody(), which turns bytes into text, and then through parse(), which picks
 * the format, undoes escapes and resolves relative entries against the address of the playlist.
 * Most cases are rows that entriesOfBody_data() sets up and entriesOfBody() runs one by one; the
 * two remaining tests cover the byte encoding and a very long list.
 */
#include "TestMain.h"

#include "playback/PlaylistParser.h"

#include <QUrl>

// The playlist reader, as one table: each row is the raw body a server might send, the address
// it came from (empty: none known) and the entries a listener expects to be tried, in order.
class PlaylistTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entriesOfBody_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("expected");

        // Becomes an empty QUrl, so a relative entry such as a/x is expected back as written.
        const QString none;
        const QString base = QStringLiteral("http://radio.test/lists/live.pls");

        // --- PLS ---
        QTest::newRow("pls: file keys only, later = kept")
            << QByteArray("[playlist]\nFile1=a/x\nTitle1=X\nFile2=b/y=z\nNumberOfEntries=2\n")
            << none << QStringList {"a/x", "b/y=z"};
        QTest::newRow("pls: header in any case, keys in any case")
            << QByteArray("[PlayList]\nFILE1=http://h.test/a\nfile2=http://h.test/b\n") << none
            << QStringList {"http://h.test/a", "http://h.test/b"};
        // NumberOfEntries=1 is dropped because it is no address or path, while File1=a/x passes as
        // a path and stays, key included.
        QTest::newRow("pls: without header falls through to m3u")
            << QByteArray("NumberOfEntries=1\nFile1=a/x\n") << none << QStringList {"File1=a/x"};
        // The empty value keeps its place, so the list has two entries and b stays second.
        QTest::newRow("pls: empty value is an empty entry")
            << QByteArray("[playlist]\nFile1=\nFile2=http://h.test/b\n") << none
            << QStringList {"", "http://h.test/b"};
        QTest::newRow("pls: query string kept whole")
            << QByteArray("[playlist]\nFile1=http://h.test/s?sid=1&type=.mp3\n") << none
            << QStringList {"http://h.test/s?sid=1&type=.mp3"};

        // --- ASX reference ---
        QTest::newRow("asx reference")
            << QByteArray("[Reference]\r\nRef1=http://h.test/a?x=1\r\nRef2=http://h.test/b\r\n")
            << none << QStringList {"http://h.test/a?x=1", "http://h.test/b"};
        QTest::newRow("asx reference: other keys ignored")
            << QByteArray("[reference]\nName=x\nREF1=http://h.test/a\n") << none
            << QStringList {"http://h.test/a"};

        // --- ASX ---
        QTest::newRow("asx: one line, only the first ref of an entry")
            << QByteArray("<asx version=\"3.0\"><entry><ref href=\"a/x\"/><ref href=\"b/y\"/>"
                          "</entry></asx>")
            << none << QStringList {"a/x"};
        // A second REF in the same ENTRY gives no entry of its own, so /1b is missing from the
        // result. Tag case and blanks around = do not matter.
        QTest::newRow("asx: one entry per ENTRY block")
            << QByteArray(
                   "<ASX VERSION=\"3.0\">\n<TITLE>Radio</TITLE>\n<ENTRY>\n"
                   "<REF HREF=\"http://h.test/1\" />\n<REF HREF=\"http://h.test/1b\" />\n"
                   "</ENTRY>\n<Entry>\n<Ref href = \"http://h.test/2\"/>\n</Entry>\n</ASX>\n")
            << none << QStringList {"http://h.test/1", "http://h.test/2"};
        QTest::newRow("asx: ENTRYREF tags")
            << QByteArray("<asx version=\"3.0\">\n<entryref href=\"http://h.test/a\" />\n"
                          "<ENTRYREF HREF=\"http://h.test/b\"/>\n</asx>\n")
            << none << QStringList {"http://h.test/a", "http://h.test/b"};
        QTest::newRow("asx: bare asx tag, entry without ref")
            << QByteArray("<asx>\n<entry>\n<title>x</title>\n</entry>\n</asx>\n") << none
            << QStringList {};
        QTest::newRow("asx: ref value with = and query")
            << QByteArray("<asx version=\"3\">\n<entry>\n<ref href=\"http://h.test/s?a=b&c=d\"/>\n"
                          "</entry>\n</asx>\n")
            << none << QStringList {"http://h.test/s?a=b&c=d"};

        // --- M3U ---
        QTest::newRow("m3u: comments dropped, blanks trimmed")
            << QByteArray("#EXTM3U\n#EXTINF:-1,Name\n   a/x  \n") << none << QStringList {"a/x"};
        QTest::newRow("m3u: indented comment is still a comment")
            << QByteArray("#EXTM3U\n  #EXTINF:-1,Name\nhttp://h.test/a\n") << none
            << QStringList {"http://h.test/a"};

        // --- decoding of entries ---
        QTest::newRow("entry cut at ;")
            << QByteArray("a/x;stream.mp3\n") << none << QStringList {"a/x"};
        QTest::newRow("entry + as blank") << QByteArray("a/x+y\n") << none << QStringList {"a/x y"};
        // Answers that are no playlist at all fall through to M3U: none of their lines is an
        // address or a path.
        QTest::newRow("m3u: an XSPF list gives nothing")
            << QByteArray("<?xml version=\"1.0\"?>\n<playlist version=\"1\">\n<trackList>\n"
                          "<track><location>http://h.test/a</location></track>\n"
                          "</trackList>\n</playlist>\n")
            << base << QStringList();
        // A slash or an address somewhere in a line is not enough: the and/or line and the quoted
        // url line are both dropped, even though a base is there to resolve them.
        QTest::newRow("m3u: a feed gives nothing")
            << QByteArray("<rss>\n<channel>\n<title>News</title>\nlorem and/or ipsum\n"
                          "\"url\": \"http://h.test/a\"\n</channel>\n</rss>\n")
            << base << QStringList();
        QTest::newRow("m3u: a page without doctype gives nothing")
            << QByteArray("<head><title>Radio</title></head>\nWelcome to our radio.\n"
                          "Listen now!\n")
            << base << QStringList();
        // "My Music/Song One.mp3" and "and/or so" both hold a slash and a blank, yet the first is
        // kept and the second dropped; song.ogg is kept without any slash.
        QTest::newRow("m3u: addresses and paths kept, text dropped")
            << QByteArray("#EXTM3U\nhttp://h.test/a\nWelcome to our radio\n/music/b.mp3\n"
                          "My Music/Song One.mp3\nsong.ogg\nwww.h.test/c\nand/or so\n")
            << none
            << QStringList {"http://h.test/a", "/music/b.mp3", "My Music/Song One.mp3", "song.ogg",
                   "www.h.test/c"};
        QTest::newRow("entry escapes undone")
            << QByteArray("http%3A%2F%2Fh.test%2Fa\n") << none << QStringList {"http://h.test/a"};
        // %7B and %7D stand for braces. The entry is emptied, not removed, so the next one remains
        // second.
        QTest::newRow("entry with unsafe escape emptied")
            << QByteArray("http://h.test/%7Bx%7D\nhttp://h.test/b\n") << none
            << QStringList {"", "http://h.test/b"};

        // --- line ends, marks, pages ---
        QTest::newRow("crlf and blank lines")
            << QByteArray(
                   "[playlist]\r\n\r\nFile1=http://h.test/a\r\n   \r\n\tFile2=http://h.test/b\r\n")
            << none << QStringList {"http://h.test/a", "http://h.test/b"};
        // There is no line feed in this body, so splitting at line feeds alone would leave one
        // long comment line and no entries.
        QTest::newRow("bare cr line ends")
            << QByteArray("#EXTM3U\rhttp://h.test/a\rhttp://h.test/b\r") << none
            << QStringList {"http://h.test/a", "http://h.test/b"};
        QTest::newRow("bom before m3u") << QByteArray("\xEF\xBB\xBF#EXTM3U\nhttp://h.test/a\n")
                                        << none << QStringList {"http://h.test/a"};
        // The header has to be matched after the mark is gone; otherwise the body would fall
        // through to M3U like the row without a header.
        QTest::newRow("bom before pls")
            << QByteArray("\xEF\xBB\xBF[playlist]\nFile1=http://h.test/a\n") << none
            << QStringList {"http://h.test/a"};
        // C3 BC is one character in UTF-8 and would be two in Latin-1, the reading used when there
        // is no mark.
        QTest::newRow("bom: utf-8 entry read as utf-8")
            << QByteArray("\xEF\xBB\xBFhttp://h.test/m\xC3\xBCsik\n") << none
            << QStringList {QStringLiteral("http://h.test/m\u00FCsik")};
        QTest::newRow("html doctype")
            << QByteArray("<!DOCTYPE html>\n<html><body>x</body></html>\n") << base
            << QStringList {};
        // The address on its own line would pass as an M3U entry, so the page must be recognised
        // before its lines are read as a list.
        QTest::newRow("html doctype in lower case")
            << QByteArray("\n  <!doctype html>\n<html>\nhttp://h.test/a\n") << base
            << QStringList {};
        QTest::newRow("html without doctype")
            << QByteArray("<HTML><HEAD><TITLE>404</TITLE></HEAD></HTML>\n") << base
            << QStringList {};
        // Resolving an empty entry against the base would give the playlist's own address, so an
        // empty body must give no entries at all.
        QTest::newRow("empty body") << QByteArray() << base << QStringList {};
        QTest::newRow("only blank lines") << QByteArray("\r\n  \n\t\r\n") << base << QStringList {};
        // The length is given because a plain literal would end at the zero byte: 16 bytes for the
        // first line, 1 for the zero, 16 for the second line.
        QTest::newRow("text after a zero byte ignored")
            << QByteArray("http://h.test/a\n\0http://h.test/b\n", 33) << none
            << QStringList {"http://h.test/a"};
        QTest::newRow("binary garbage skipped")
            << QByteArray("\x01\x02\xff\xfe\x7f junk\n\x1b[0m\nhttp://h.test/a\n") << none
            << QStringList {"http://h.test/a"};

        // --- relative entries ---
        QTest::newRow("relative: file beside the playlist")
            << QByteArray("#EXTM3U\nlive.mp3\n") << base
            << QStringList {"http://radio.test/lists/live.mp3"};
        QTest::newRow("relative: root path, parent, other host")
            << QByteArray("/stream\n../up.aac\n//cdn.test/s\n") << base
            << QStringList {
                   "http://radio.test/stream", "http://radio.test/up.aac", "http://cdn.test/s"};
        QTest::newRow("relative: query string")
            << QByteArray("[playlist]\nFile1=s?sid=1&type=.mp3\n") << base
            << QStringList {"http://radio.test/lists/s?sid=1&type=.mp3"};
        QTest::newRow("relative: https base")
            << QByteArray("<asx version=\"3.0\"><entry><ref href=\"x.mp3\"/></entry></asx>")
            << QStringLiteral("https://secure.test/a/b.asx")
            << QStringList {"https://secure.test/a/x.mp3"};
        QTest::newRow("absolute entries and www hosts left alone")
            << QByteArray("http://other.test/a\nwww.other.test/b\nmms://old.test/c\n") << base
            << QStringList {"http://other.test/a", "www.other.test/b", "mms://old.test/c"};
        // %20 is first decoded to a blank; resolving turns it back, since a blank may not stand in
        // an address.
        QTest::newRow("decoded blank encoded again when resolved")
            << QByteArray("my%20stream.mp3\n") << base
            << QStringList {"http://radio.test/lists/my%20stream.mp3"};
    }

    void entriesOfBody()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, base);
        QFETCH(QStringList, expected);
        const QStringList entries =
            PlaylistParser::parse(PlaylistParser::decodeBody(body), QUrl(base));
        QCOMPARE(entries, expected);
    }

    // E9 alone is not valid UTF-8, so a UTF-8 reading would lose the character; Latin-1 maps a
    // byte to the code point of the same number.
    void bodyWithoutMarkIsLatin1()
    {
        QCOMPARE(PlaylistParser::decodeBody(QByteArray("caf\xE9")), QStringLiteral("caf\u00E9"));
    }

    void largeBodyParsesEveryLine()
    {
        // 200000 bytes is the download limit; a list that size must come through whole.
        QByteArray body("#EXTM3U\n");
        int count = 0;
        // Lines grow from 16 to 20 bytes as the number gets longer. The loop ends with 10506
        // entries and 199018 bytes, still below the limit.
        while (body.size() < 199000) {
            body += "http://h.test/" + QByteArray::number(count) + "\n";
            ++count;
        }
        const QStringList entries = PlaylistParser::parse(PlaylistParser::decodeBody(body));
        QCOMPARE(entries.size(), count);
        QCOMPARE(entries.last(), QStringLiteral("http://h.test/%1").arg(count - 1));
    }
};

VELMORA_TEST_MAIN(PlaylistTest)
#include "tst_playlist.moc"

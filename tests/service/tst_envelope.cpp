/*
 * Checks the envelope around service documents: EnCrypt pads the text, enciphers it with Blowfish
 * and encodes it as Base64. decipherEnvelope turns that back into whole padded blocks, while
 * DeCrypt also cuts the padding and returns nothing unless the text holds an XML declaration. Key
 * and pattern are shared program state loaded by AppConfig, so init() reloads them before each
 * test. Two tests send a request through the test service, and the rest call the functions
 * directly, including the small text helpers XMLSaveString and getXMLTag.
 */
#include "ServiceTestEnvironment.h"
#include "TestMain.h"

#include "service/cInternet.h"
#include "store/CBlowFish.h"

#include <QSignalSpy>

using namespace velmora::test;

namespace
{

// A request document with a non-ASCII character and the three Base64 characters that form
// decoding would spoil ("+", "/", "=").
const QByteArray kPinnedDocument =
    "<?xml version=\"1.0\"?><UpdateDB><PId>7f3e-K\xc3\xb6ln+/=</PId><OS>MAC</OS></UpdateDB>";
// Its body under the test installation's key 0F1E2D3C4B5A69788796A5B4C3D2E1F0 and pattern 5AC3,
// computed once with an independent Blowfish (python3-cryptography, key XORed with the pattern).
const QByteArray kPinnedBody =
    "zyVi+vNnp1j5OOD1I1lP/QL4OQTXmtnoNHbAzrtxETJ/Q7EgjegBGmz4futNXpwtjfPqNHt1mAbO6QP7+DUJmox9"
    "PoOdmvDIjW+0hQz8EUE=";

// Adds zero bytes up to the next multiple of 8: 5 bytes get 3 and 17 get 7. The outer % 8 keeps a
// text of 8 bytes from getting a whole extra block.
QByteArray padded(const QByteArray &bytes)
{
    return bytes + QByteArray((8 - bytes.size() % 8) % 8, '\0');
}

} // namespace

class EnvelopeTest : public QObject
{
    Q_OBJECT

    ServiceTestEnvironment env;

private Q_SLOTS:
    // The pinned body holds only under the installation's own key and pattern. One test loads
    // other keys and the last one clears the pattern, so both are loaded again here.
    void init() { AppConfig::instance().load(); }

    void publishedVectorsThroughTheEnvelopeCipher_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        // Eight-byte keys repeated to the program key's sixteen give the same key schedule.
        QTest::newRow("zero") << "00000000000000000000000000000000"
                              << QByteArray::fromHex("0000000000000000")
                              << QByteArray::fromHex("4EF997456198DD78");
        QTest::newRow("ones") << "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"
                              << QByteArray::fromHex("FFFFFFFFFFFFFFFF")
                              << QByteArray::fromHex("51866FD5B85ECB8A");
        QTest::newRow("3000") << "30000000000000003000000000000000"
                              << QByteArray::fromHex("1000000000000001")
                              << QByteArray::fromHex("7D856F9A613063F2");
        QTest::newRow("0123") << "0123456789ABCDEF0123456789ABCDEF"
                              << QByteArray::fromHex("1111111111111111")
                              << QByteArray::fromHex("61F9C3802281B096");
        QTest::newRow("FEDC") << "FEDCBA9876543210FEDCBA9876543210"
                              << QByteArray::fromHex("0123456789ABCDEF")
                              << QByteArray::fromHex("0ACEAB0FC6A0A28D");
        // The one key in the table whose halves differ. A cipher that used only the first eight
        // bytes would pass the other rows and fail here.
        QTest::newRow("16-byte key")
            << "F0E1D2C3B4A5968778695A4B3C2D1E0F" << QByteArray::fromHex("FEDCBA9876543210")
            << QByteArray::fromHex("93142887EE3BE15C");
    }

    void publishedVectorsThroughTheEnvelopeCipher()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        TestIniValues values;
        values.cipherKey = key;
        // The pattern is XORed into the key, so zeros leave the key of the row as it stands.
        values.cipherPattern = QStringLiteral("0000");
        TestDataDir data(values);
        QCOMPARE(AppConfig::instance().load(), QString());
        // Each plain text is exactly one block, so no padding is involved and the result can be
        // compared directly.
        QCOMPARE(QByteArray::fromBase64(cInternet::EnCrypt(plain)), cipher);
        QCOMPARE(cInternet::decipherEnvelope(cipher.toBase64()), plain);
    }

    void fixedDocumentGivesPinnedBody()
    {
        // A round trip would miss a change made alike to both directions; comparing with a fixed
        // body does not.
        QCOMPARE(cInternet::EnCrypt(kPinnedDocument), kPinnedBody);
    }

    void serviceReceivesPinnedBodyUnchanged()
    {
        env.service.clearRecord();
        env.service.onRequest(
            "UpdateDB", ServiceAnswer::xml("<?xml version=\"1.0\"?><UpdateDBResp/>"));
        // Lives on the stack and is read after completion, so this kind of request must not delete
        // itself.
        cInternet request;
        QSignalSpy done(&request, &cInternet::RequestComplete);
        request.startServiceRequest(
            cInternet::UpdateChannelRequest, QString::fromUtf8(kPinnedDocument));
        QTRY_COMPARE(done.count(), 1);
        const QList<ServiceRequest> seen = env.service.requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].method, QByteArray("POST"));
        QCOMPARE(seen[0].target, QByteArray("/interfaces/player_interface"));
        // The Base64 text must arrive as it is. Form encoding on the way would alter its +, / and
        // = characters.
        QCOMPARE(seen[0].body, kPinnedBody);
        QCOMPARE(seen[0].header("Content-Length"), QByteArray::number(kPinnedBody.size()));
        QCOMPARE(seen[0].document, kPinnedDocument);
        QCOMPARE(seen[0].root, QStringLiteral("UpdateDB"));
        QVERIFY(request.requestOk);
        QCOMPARE(request.responseData, QByteArray("<?xml version=\"1.0\"?><UpdateDBResp/>"));
    }

    void rawRoundTripPadsToWholeBlocks_data()
    {
        QTest::addColumn<int>("length");
        // Covers the empty text, the exact block sizes 8 and 16, and the lengths on either side of
        // them.
        for (int n = 0; n <= 17; ++n)
            QTest::addRow("%d bytes", n) << n;
    }

    void rawRoundTripPadsToWholeBlocks()
    {
        QFETCH(int, length);
        QByteArray text;
        for (int i = 0; i < length; ++i)
            text += char('a' + i);
        const QByteArray body = cInternet::EnCrypt(text);
        // Rounds up to whole blocks: 0 stays 0, 1 and 8 give 8, 9 gives 16 and 17 gives 24.
        QCOMPARE(QByteArray::fromBase64(body).size(), (length + 7) / 8 * 8);
        QVERIFY(!body.contains('\n'));
        QCOMPARE(cInternet::decipherEnvelope(body), padded(text));
    }

    void nonAsciiTextIsPaddedByItsEncodedBytes()
    {
        // Seven characters, eight UTF-8 bytes: exactly one block, nothing cut.
        const QString text = QStringLiteral("K\u00f6lnxyz");
        // Guards the premise of the test: counted in characters, the text would seem one byte
        // short of a block.
        QCOMPARE(text.toUtf8().size(), 8);
        const QByteArray body = cInternet::EnCrypt(text.toUtf8());
        QCOMPARE(QByteArray::fromBase64(body).size(), 8);
        QCOMPARE(cInternet::decipherEnvelope(body), text.toUtf8());
    }

    void decryptAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray doc = "<?xml version=\"1.0\"?><r>1</r>";
        QTest::newRow("document, padding cut") << cInternet::EnCrypt(doc) << doc;
        // The declaration has to be present but not at the start, and the bytes before it are
        // returned too.
        QTest::newRow("declaration after leading bytes")
            << cInternet::EnCrypt("junk" + doc) << QByteArray("junk" + doc);
        // A CR LF inside the Base64 text must be skipped in decoding and must not shift the
        // blocks.
        QTest::newRow("body with line breaks") << cInternet::EnCrypt(doc).insert(8, "\r\n") << doc;
    }

    void decryptAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        cInternet request;
        QCOMPARE(request.DeCrypt(body), expected);
    }

    void decryptWithoutDeclarationIsEmpty_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not Base64") << QByteArray("<html>500 Internal Server Error</html>");
        QTest::newRow("enciphered text without declaration")
            << cInternet::EnCrypt("<r>no declaration</r>");
        // This body does contain a declaration, but it is decoded and deciphered like any other
        // and never passed through as it came.
        QTest::newRow("plain XML, not enciphered") << QByteArray("<?xml version=\"1.0\"?><r/>");
        // Thirteen Base64 characters decode to 9 bytes, which is not a whole number of blocks.
        QTest::newRow("odd length") << cInternet::EnCrypt("<?xml version=\"1.0\"?><r/>").left(13);
    }

    void decryptWithoutDeclarationIsEmpty()
    {
        QFETCH(QByteArray, body);
        cInternet request;
        // Has to be announced before the call. QTest also fails the test if the expected message
        // never comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\"Error Decoding\\. Input: "));
        QVERIFY(request.DeCrypt(body).isEmpty());
    }

    void undecipherableAnswerIsLoggedAsOneBoundedLine()
    {
        cInternet request;
        // CR and LF must appear as question marks, or the answer could start a log line of its
        // own. The 5000 letters must be cut to about a thousand characters and end in three dots.
        const QByteArray hostile = "evil\r\n2024-01-01T00:00:00 fake line" + QByteArray(5000, 'x');
        QTest::ignoreMessage(QtDebugMsg,
            QRegularExpression(
                "^\"Error Decoding\\. Input: evil\\?\\?2024.{900,1100}\\.\\.\\.\"$"));
        QVERIFY(request.DeCrypt(hostile).isEmpty());
    }

    void xmlSaveString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Radio 1"
                               << "Radio 1";
        // The backslash is doubled, which XML itself does not ask for. The & must not be escaped a
        // second time within one call, or < would end up as &amp;lt;.
        QTest::newRow("all six once") << "&<>\"\\'"
                                      << "&amp;&lt;&gt;&quot;\\\\&apos;";
        // Text that is already escaped is not recognised, so each value may pass through this
        // function only once.
        QTest::newRow("entity text is escaped again") << "&amp;"
                                                      << "&amp;amp;";
        QTest::newRow("non-ASCII kept")
            << QStringLiteral("K\u00f6ln") << QStringLiteral("K\u00f6ln");
        QTest::newRow("empty") << ""
                               << "";
    }

    void xmlSaveString()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(cInternet::XMLSaveString(text), expected);
    }

    // The rows describe a plain text search, not an XML parser: the exact text <tag> is looked
    // for, so case matters and attributes prevent a match.
    void getXmlTag_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("expected");
        QTest::newRow("present") << "<a><status>0</status></a>"
                                 << "status"
                                 << "0";
        QTest::newRow("absent") << "<a><x>0</x></a>"
                                << "status"
                                << "";
        // Without a closing tag the rest of the text is returned, so a result alone does not prove
        // that the document was complete.
        QTest::newRow("no closing tag") << "<a><status>0 rest"
                                        << "status"
                                        << "0 rest";
        // The closing tag is searched for after the opening one, so an earlier </s> is ignored.
        QTest::newRow("closing tag before opening") << "</s>x<s>tail"
                                                    << "s"
                                                    << "tail";
        QTest::newRow("first of two") << "<s>1</s><s>2</s>"
                                      << "s"
                                      << "1";
        QTest::newRow("case-sensitive") << "<Status>1</Status>"
                                        << "status"
                                        << "";
        QTest::newRow("attributes not supported") << "<s a=\"1\">1</s>"
                                                  << "s"
                                                  << "";
        // Gives the same result as a missing tag, so callers cannot tell the two apart.
        QTest::newRow("empty element") << "<s></s>"
                                       << "s"
                                       << "";
    }

    void getXmlTag()
    {
        QFETCH(QString, text);
        QFETCH(QString, tag);
        QFETCH(QString, expected);
        QCOMPARE(cInternet::getXMLTag(text, tag), expected);
    }

    void requestIsNeverSentInTheClear()
    {
        env.service.clearRecord();
        // Without the pattern the document cannot be enciphered. The request must then fail and
        // not fall back to sending plain text.
        CBlowFish::clearKeyPattern();
        cInternet request;
        QSignalSpy done(&request, &cInternet::RequestComplete);
        request.startServiceRequest(cInternet::UpdateChannelRequest,
            QStringLiteral("<?xml version=\"1.0\"?><UpdateChannel/>"));
        // The failure is still reported through RequestComplete with the request's type, so a
        // creator waiting for the signal is not left hanging.
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done[0][0].toInt(), int(cInternet::UpdateChannelRequest));
        QVERIFY(!request.requestOk);
        // Leaves time for a late transmission or a second completion signal before both counts are
        // checked.
        QTest::qWait(50);
        QCOMPARE(env.service.requestCount(), 0);
        QCOMPARE(done.count(), 1);
    }
};

VELMORA_TEST_MAIN(EnvelopeTest)
#include "tst_envelope.moc"

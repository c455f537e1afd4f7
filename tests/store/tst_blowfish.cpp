/*
 * Checks the CBlowFish cipher against published vectors, against results computed elsewhere, and
 * with input it has to refuse. Small helpers turn hex text into bytes, build a cipher from a key
 * and a starting chain block, and send whole buffers through it in either direction. The two-byte
 * key pattern is static state shared by all ciphers in the process, so a test sets it first and
 * builds its cipher afterwards. The init slot puts the zero pattern back before each run, which
 * lets tests change or clear the pattern without disturbing the next one.
 */
#include "TestMain.h"

#include "store/CBlowFish.h"

#include <QByteArray>

namespace
{

// fromHex skips characters that are not hex digits, so a typing slip in a vector gives a shorter
// array and no error. A vector that fails by length points here first.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Needs at least two bytes, of which only the first two count. Call it before cipherFor, because a
// cipher built without a pattern is not mended by setting one later.
void usePattern(const QByteArray &pattern)
{
    CBlowFish::setKeyPattern(uchar(pattern.at(0)), uchar(pattern.at(1)));
}

// The key length is passed along explicitly, so zero bytes belong to the key: "0000000000000000"
// is a key of eight bytes, not an empty one. The chain block matters for CBC and CFB and defaults
// to zero.
CBlowFish cipherFor(const QByteArray &key, const SBlock &chain = SBlock(0, 0))
{
    return CBlowFish(reinterpret_cast<const unsigned char *>(key.constData()),
        static_cast<unsigned long>(key.size()), chain);
}

// Gives back a buffer as long as the input, whatever the cipher did. The cipher is taken as const,
// so one object can serve several calls in a row and be compared with itself.
QByteArray run(const CBlowFish &cipher, bool encrypt, const QByteArray &in, int mode)
{
    // The output starts as zero bytes and not as a copy of the input. A call that writes nothing
    // therefore returns zeros, which cannot pass for a round trip of ordinary text.
    QByteArray out(in.size(), '\0');
    const auto *src = reinterpret_cast<const unsigned char *>(in.constData());
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    if (encrypt)
        cipher.Encrypt(src, dst, static_cast<unsigned long>(in.size()), mode);
    else
        cipher.Decrypt(src, dst, static_cast<unsigned long>(in.size()), mode);
    return out;
}

// Builds a new cipher for each call, so it picks up the pattern set at that moment and carries
// nothing over from an earlier call. Tests that need one object for several calls use cipherFor
// and run instead.
QByteArray encrypt(const QByteArray &key, const QByteArray &plain, int mode = CBlowFish::ECB,
    const SBlock &chain = SBlock(0, 0))
{
    return run(cipherFor(key, chain), true, plain, mode);
}

// Eric Young's chaining test: 29 bytes of text with its closing zero, padded to 32 bytes.
QByteArray chainingText()
{
    // The constructor reads up to the terminating zero and yields 28 characters, so the closing
    // zero that belongs to the vector has to be appended separately.
    QByteArray text("7654321 Now is the time for ");
    text.append('\0');
    // With 29 bytes present this adds 32 - 29 = 3 zeros. The result is four whole blocks, and the
    // cipher takes only whole blocks.
    text.append(QByteArray(32 - text.size(), '\0'));
    return text;
}

} // namespace

class BlowfishTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. Without it a pattern such
    // as FFFF, or a cleared one, would reach the next test and change its results.
    void init() { usePattern(hex("0000")); }
    // Runs once after the last test and drops the static pattern, which would otherwise outlive
    // this object.
    void cleanupTestCase() { CBlowFish::clearKeyPattern(); }

    void publishedVectorsHoldWithZeroPattern_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        // Eric Young's published ECB vectors.
        const char *rows[][3] = {
            {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
            {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
            {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
            {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
            {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
            {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
            {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
            {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
            {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
            {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
            {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
            {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
            {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
            {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
            {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
            {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
            {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
            {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
            {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
            {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
            {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
            {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
            {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
            {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
            {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
            {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
            {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
            {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
            {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
            {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
            {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
            {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
            {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
        };
        // Rows are named by key alone, and some keys occur twice, FEDCBA9876543210 for example.
        // When such a row fails, its plaintext tells which one it was.
        for (const auto &row : rows)
            QTest::newRow(row[0]) << hex(row[0]) << hex(row[1]) << hex(row[2]);
    }

    // XOR with a zero pattern leaves the key as it is, so the cipher must give standard Blowfish
    // here. Decryption uses a second, newly built cipher, so it cannot lean on anything left over
    // from encrypting.
    void publishedVectorsHoldWithZeroPattern()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        QCOMPARE(encrypt(key, plain).toHex().toUpper(), cipher.toHex().toUpper());
        QCOMPARE(run(cipherFor(key), false, cipher, CBlowFish::ECB), plain);
    }

    void publishedVariableKeyLengthsHold_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("cipher");
        // Eric Young's key-schedule vectors: the first n bytes of one long key, one plaintext.
        const char *results[] = {
            "F9AD597C49DB005E",
            "E91D21C1D961A6D6",
            "E9C2B70A1BC65CF3",
            "BE1E639408640F05",
            "B39E44481BDB1E6E",
            "9457AA83B1928C0D",
            "8BB77032F960629D",
            "E87A244E2CC85E82",
            "15750E7A4F4EC577",
            "122BA70B3AB64AE0",
            "3A833C9AFFC537F6",
            "9409DA87A90F6BF2",
            "884F80625060B8B4",
            "1F85031C19E11968",
            "79D9373A714CA34F",
            "93142887EE3BE15C",
            "03429E838CE2D14B",
            "A4299E27469FF67B",
            "AFD5AED1C1BC96A8",
            "10851C0E3858DA9F",
            "E6F51ED79B9DB21F",
            "64A6E14AFD36B46F",
            "80C7D7D45A5479AD",
            "05044B62FA52D080",
        };
        // Row n takes results[n - 1], so the one-byte key belongs to F9AD597C49DB005E. The bound
        // of 24 matches both the table and the long key; raising it alone would read past the end
        // of the table.
        for (int n = 1; n <= 24; ++n)
            QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(n)))
                << n << hex(results[n - 1]);
    }

    void publishedVariableKeyLengthsHold()
    {
        QFETCH(int, length);
        QFETCH(QByteArray, cipher);
        const QByteArray longKey = hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
        // left(length) cuts the key from the front: length 1 gives F0, length 3 gives F0E1D2.
        // Lengths that do not divide evenly into 32-bit words check that the key schedule starts
        // the key over at the right byte.
        QCOMPARE(encrypt(longKey.left(length), hex("FEDCBA9876543210")).toHex().toUpper(),
            cipher.toHex().toUpper());
    }

    void publishedChainingVectorsHold_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("cipher");
        QTest::newRow("CBC")
            << int(CBlowFish::CBC)
            << hex("6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");
        // Whole-block CFB over whole blocks is CFB-64; pinned with an independent implementation.
        QTest::newRow("CFB")
            << int(CBlowFish::CFB)
            << hex("E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3384ECE");
        // ECB has no chaining, so the chain block that the test hands to every row has no
        // influence on this result.
        QTest::newRow("ECB")
            << int(CBlowFish::ECB)
            << hex("2AFD7DAA60626BA38616468CC29CF6E1291E817CC740982D6F87AC5F171AABEA");
    }

    void publishedChainingVectorsHold()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, cipher);
        const QByteArray key = hex("0123456789ABCDEFF0E1D2C3B4A59687");
        // The first number is the left half of the block and holds its first four bytes, highest
        // byte first. These two words therefore stand for the bytes FE DC BA 98 76 54 32 10.
        const SBlock iv(0xFEDCBA98u, 0x76543210u);
        QCOMPARE(
            encrypt(key, chainingText(), mode, iv).toHex().toUpper(), cipher.toHex().toUpper());
        // The decrypting cipher is new and needs the same chain block. With a different one, the
        // first block of the chained modes would come out wrong.
        QCOMPARE(run(cipherFor(key, iv), false, cipher, mode), chainingText());
    }

    // Expected values are standard Blowfish under the key whose byte i is XORed with pattern byte
    // (i mod 2), computed once with an independent implementation.
    void patternActsAsXoredKey_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        // Here the first key byte becomes 0F xor 5A = 55 and the second 1E xor C3 = DD, and so on
        // in turn through the key.
        QTest::newRow("16-byte key, zero block")
            << hex("5AC3") << hex("0F1E2D3C4B5A69788796A5B4C3D2E1F0") << hex("0000000000000000")
            << hex("B27EB588390857FA");
        QTest::newRow("16-byte key") << hex("5AC3") << hex("0F1E2D3C4B5A69788796A5B4C3D2E1F0")
                                     << hex("0123456789ABCDEF") << hex("8204A7EC7175ABF2");
        QTest::newRow("8-byte key") << hex("A53C") << hex("0123456789ABCDEF")
                                    << hex("1111111111111111") << hex("08B34A18CDC8465B");
        // The five key bytes become AA 22 88 00 EE. When the key schedule starts the key over, it
        // must begin with AA again. A pattern that kept alternating past the fifth byte would use
        // C3 on the first key byte and fail this row.
        QTest::newRow("odd length") << hex("5AC3") << hex("F0E1D2C3B4") << hex("FEDCBA9876543210")
                                    << hex("0171603E908EAF7E");
        // The pattern turns this key into the all-zero key of the first published vector.
        QTest::newRow("pattern cancels key") << hex("FFFF") << hex("FFFFFFFFFFFFFFFF")
                                             << hex("0000000000000000") << hex("4EF997456198DD78");
        // Fills the longest key that has an effect with changing bytes: 11, 48, 85 and so on. The
        // mask wraps values above 255, first at i = 7, where 270 becomes 14.
        QByteArray key56;
        for (int i = 0; i < 56; ++i)
            key56.append(char((i * 37 + 11) & 0xFF));
        QTest::newRow("56-byte key")
            << hex("0102") << key56 << hex("0011223344556677") << hex("D349839BC73B172D");
    }

    // Checks the pattern twice: against a fixed result, and against a key that the test has XORed
    // itself and uses under the zero pattern. The second check holds for whatever key and pattern
    // a new row brings.
    void patternActsAsXoredKey()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        usePattern(pattern);
        QCOMPARE(encrypt(key, plain).toHex().toUpper(), cipher.toHex().toUpper());

        QByteArray xored = key;
        for (int i = 0; i < xored.size(); ++i)
            xored[i] = char(xored.at(i) ^ pattern.at(i % 2));
        // The pattern has to be zero again before the prepared key is used. Otherwise it would be
        // applied a second time, cancel itself out and leave the original key.
        usePattern(hex("0000"));
        QCOMPARE(encrypt(xored, plain).toHex().toUpper(), cipher.toHex().toUpper());
    }

    void modesWithPatternMatchIndependentResult_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("cipher");
        QTest::newRow("ECB")
            << int(CBlowFish::ECB)
            << hex("4477A90D14509F4DE7779DA06B45EAACE0AD59660AF69BB4055E698B22EFC9CD");
        // The first block equals that of the ECB row, 4477A90D14509F4D, because the chain block is
        // zero and XOR with it changes nothing. The results part from the second block on.
        QTest::newRow("CBC")
            << int(CBlowFish::CBC)
            << hex("4477A90D14509F4D332EA5580CB068D7C5A9FA6932B3F9EA1F224B30E86017A9");
        // The first block can be checked by hand. The zero block enciphers to B27EB588390857FA
        // under this key and pattern, and XOR with the bytes of "velmora " gives C41BD9E5567A36DA.
        QTest::newRow("CFB")
            << int(CBlowFish::CFB)
            << hex("C41BD9E5567A36DA118643068F5905686E6554D981FC4D18BB11BD21722B5433");
    }

    void modesWithPatternMatchIndependentResult()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, cipher);
        usePattern(hex("5AC3"));
        const QByteArray key = hex("0F1E2D3C4B5A69788796A5B4C3D2E1F0");
        const QByteArray plain("velmora cipher test, 32 bytes!!!");
        QCOMPARE(encrypt(key, plain, mode).toHex().toUpper(), cipher.toHex().toUpper());
        QCOMPARE(run(cipherFor(key), false, cipher, mode), plain);
    }

    // The lengths stand for no data, less than one block, and one and a half blocks. For 12 the
    // rule is that nothing is written at all, not even the first whole block.
    void badLengthLeavesOutputUnchanged_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("mode");
        for (int mode : {int(CBlowFish::ECB), int(CBlowFish::CBC), int(CBlowFish::CFB)}) {
            for (int n : {0, 7, 12}) {
                QTest::newRow(qPrintable(QStringLiteral("n=%1 mode %2").arg(n).arg(mode)))
                    << n << mode;
            }
        }
    }

    void badLengthLeavesOutputUnchanged()
    {
        QFETCH(int, length);
        QFETCH(int, mode);
        const CBlowFish cipher = cipherFor(hex("0123456789ABCDEF"));
        // Both buffers hold 16 bytes although the length passed is at most 12, so a cipher that
        // rounded up would still write inside them and be caught by the comparison. The two fill
        // bytes differ, so a plain copy of the input would show too.
        const QByteArray in(16, 'x');
        const QByteArray before(16, '\x5A');
        for (bool encrypting : {true, false}) {
            QByteArray out = before;
            const auto *src = reinterpret_cast<const unsigned char *>(in.constData());
            auto *dst = reinterpret_cast<unsigned char *>(out.data());
            if (encrypting)
                cipher.Encrypt(src, dst, static_cast<unsigned long>(length), mode);
            else
                cipher.Decrypt(src, dst, static_cast<unsigned long>(length), mode);
            QCOMPARE(out, before);
        }
    }

    void eightBytesTransformExactlyOneBlock()
    {
        const CBlowFish cipher = cipherFor(hex("0000000000000000"));
        const QByteArray in = hex("0000000000000000FFFFFFFFFFFFFFFF");
        // The input holds two blocks but the length says 8. The filler 77 in the second half of
        // the output must survive, which shows that the length, and not the buffer, sets the
        // limit.
        QByteArray out(16, '\x77');
        cipher.Encrypt(reinterpret_cast<const unsigned char *>(in.constData()),
            reinterpret_cast<unsigned char *>(out.data()), 8, CBlowFish::ECB);
        QCOMPARE(out.left(8), hex("4EF997456198DD78"));
        QCOMPARE(out.mid(8), QByteArray(8, '\x77'));
    }

    void unknownModeWorksAsEcb_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("3") << 3;
        QTest::newRow("-1") << -1;
        QTest::newRow("1000") << 1000;
    }

    void unknownModeWorksAsEcb()
    {
        QFETCH(int, mode);
        const QByteArray key = hex("0123456789ABCDEFF0E1D2C3B4A59687");
        // The chain block is deliberately not zero. With zero, the first CBC block would equal the
        // first ECB block; this way the two differ from the start.
        const CBlowFish cipher = cipherFor(key, SBlock(0xFEDCBA98u, 0x76543210u));
        const QByteArray plain = chainingText();
        QCOMPARE(run(cipher, true, plain, mode), run(cipher, true, plain, CBlowFish::ECB));
        const QByteArray enciphered = run(cipher, true, plain, CBlowFish::ECB);
        QCOMPARE(run(cipher, false, enciphered, mode), plain);
    }

    void chainDoesNotCarryOverBetweenCalls_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("CBC") << int(CBlowFish::CBC);
        QTest::newRow("CFB") << int(CBlowFish::CFB);
    }

    // All four calls go to one cipher object. If it kept the last cipher block as its chain, the
    // second encryption would start from there and differ from the first, and the second
    // decryption would spoil its first block.
    void chainDoesNotCarryOverBetweenCalls()
    {
        QFETCH(int, mode);
        const CBlowFish cipher = cipherFor(hex("0123456789ABCDEF"), SBlock(1, 2));
        const QByteArray plain = chainingText();
        const QByteArray first = run(cipher, true, plain, mode);
        QCOMPARE(run(cipher, true, plain, mode), first);
        QCOMPARE(run(cipher, false, first, mode), plain);
        QCOMPARE(run(cipher, false, first, mode), plain);
    }

    void sameBufferGivesSameResult_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("ECB") << int(CBlowFish::ECB);
        QTest::newRow("CBC") << int(CBlowFish::CBC);
        QTest::newRow("CFB") << int(CBlowFish::CFB);
    }

    // Source and destination are the same memory here. When decrypting, the chained modes still
    // need a cipher block after its place has been overwritten with plaintext, so the cipher has
    // to keep a copy of it.
    void sameBufferGivesSameResult()
    {
        QFETCH(int, mode);
        const CBlowFish cipher =
            cipherFor(hex("0123456789ABCDEF"), SBlock(0x01020304u, 0x05060708u));
        const QByteArray plain = chainingText();
        const QByteArray separate = run(cipher, true, plain, mode);

        QByteArray inPlace = plain;
        // data() detaches the array from plain, with which it shares its bytes until then. The
        // cipher thus writes into a separate copy, and plain keeps the text for the last
        // comparison.
        auto *buffer = reinterpret_cast<unsigned char *>(inPlace.data());
        cipher.Encrypt(buffer, buffer, static_cast<unsigned long>(inPlace.size()), mode);
        QCOMPARE(inPlace, separate);
        cipher.Decrypt(buffer, buffer, static_cast<unsigned long>(inPlace.size()), mode);
        QCOMPARE(inPlace, plain);
    }

    // Only key bytes 0 to 55 may count. The pattern is set as well, so the limit is checked
    // together with the XOR.
    void keyBeyond56BytesIsIgnored()
    {
        usePattern(hex("5AC3"));
        QByteArray key60;
        for (int i = 0; i < 60; ++i)
            key60.append(char(i * 7 + 3));
        QByteArray changedTail = key60;
        // Flips every bit of byte 58, which lies behind the limit, so the result must not change.
        changedTail[58] = char(~changedTail.at(58));
        const QByteArray plain = chainingText();
        const QByteArray expected = encrypt(key60.left(56), plain);
        QCOMPARE(encrypt(key60, plain), expected);
        QCOMPARE(encrypt(changedTail, plain), expected);
        // The opposite check: dropping the last byte inside the limit has to change the result.
        // Without it, a cipher that cut keys off too early would pass the two comparisons above.
        QVERIFY(encrypt(key60.left(55), plain) != expected);
    }

    // The third block differs from the first two, so a cipher that gave the same output for any
    // block would not pass.
    void equalBlocksGiveEqualCipherBlocksInEcb()
    {
        const QByteArray plain = QByteArray("ABCDEFGH").repeated(2) + QByteArray("12345678");
        const QByteArray out = encrypt(hex("0F1E2D3C4B5A6978"), plain);
        QCOMPARE(out.mid(0, 8), out.mid(8, 8));
        QVERIFY(out.mid(0, 8) != out.mid(16, 8));
    }

    // The overloads for a single block change it in place. The expected halves are the first
    // published vector, 4EF997456198DD78, split into two 32-bit words.
    void blockOperationsRoundTrip()
    {
        const CBlowFish cipher = cipherFor(hex("0000000000000000"));
        SBlock block(0, 0);
        cipher.Encrypt(block);
        QCOMPARE(block, SBlock(0x4EF99745u, 0x6198DD78u));
        cipher.Decrypt(block);
        QCOMPARE(block, SBlock(0, 0));
    }

    void zeroLengthKeyLeavesOutputUnchanged()
    {
        // ignoreMessage also demands the message: the test fails if the warning does not come. It
        // has to be set before the constructor runs, because the warning is given there.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no key bytes")));
        // The pointer is valid and a byte is there, so the length of zero is the only reason to
        // refuse the key.
        const unsigned char key[1] = {0x42};
        const CBlowFish cipher(key, 0, SBlock(0, 0));
        QVERIFY(!cipher.isUsable());
        expectUnchanged(cipher);
    }

    void unconfiguredPatternLeavesOutputUnchanged()
    {
        CBlowFish::clearKeyPattern();
        QVERIFY(!CBlowFish::hasKeyPattern());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not configured")));
        const CBlowFish cipher = cipherFor(hex("0123456789ABCDEF"));
        QVERIFY(!cipher.isUsable());
        expectUnchanged(cipher);
        // Configuring later does not mend an object built before.
        usePattern(hex("0000"));
        expectUnchanged(cipher);
    }

private:
    // Calls every mode in both directions and then the two block overloads, eight calls in all,
    // and expects one warning and no change from each. A failed check returns from this helper
    // only; the calling test goes on but is still counted as failed.
    void expectUnchanged(const CBlowFish &cipher)
    {
        const QRegularExpression warning(QStringLiteral("unusable cipher"));
        const QByteArray in = chainingText();
        for (int mode : {int(CBlowFish::ECB), int(CBlowFish::CBC), int(CBlowFish::CFB)}) {
            for (bool encrypting : {true, false}) {
                QByteArray out(in.size(), '\x33');
                // One ignoreMessage covers one message, so it is repeated before each call.
                QTest::ignoreMessage(QtWarningMsg, warning);
                const auto *src = reinterpret_cast<const unsigned char *>(in.constData());
                auto *dst = reinterpret_cast<unsigned char *>(out.data());
                if (encrypting)
                    cipher.Encrypt(src, dst, static_cast<unsigned long>(in.size()), mode);
                else
                    cipher.Decrypt(src, dst, static_cast<unsigned long>(in.size()), mode);
                QCOMPARE(out, QByteArray(in.size(), '\x33'));
            }
        }
        SBlock block(7, 9);
        QTest::ignoreMessage(QtWarningMsg, warning);
        cipher.Encrypt(block);
        QTest::ignoreMessage(QtWarningMsg, warning);
        cipher.Decrypt(block);
        QCOMPARE(block, SBlock(7, 9));
    }
};

VELMORA_TEST_MAIN(BlowfishTest)
#include "tst_blowfish.moc"

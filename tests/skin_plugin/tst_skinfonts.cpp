/*
 * Compares the plug-in's font descriptions with a table of ids 0 to 59 and checks the font
 * registrations behind them. A description refers to its font file by fontId, a registration in
 * Qt's application font database, and files are told apart here by the families that registration
 * reports. Fonts 1, 3 and 24 serve as the references for the three files. Registrations are shared
 * by the whole process, so the test that removes one stands last, after the tests that count them.
 */
#include "SkinPluginKit.h"
#include "TestMain.h"

#include "skin_interface/SkinLibrary.h"

#include <QFontDatabase>
#include <QSet>

using velmora::test::loadBuiltSkin;

namespace
{

// Cannot be mistaken for a colour, because the table's colours lie between 0 and 0xffffff.
constexpr int kUnset = -1;

// Builds an opaque colour from red, green and blue: 0xda0000 becomes 218, 0, 0. kUnset becomes an
// invalid QColor, which compares equal to another default-constructed one but not to black.
QColor colour(int rgb)
{
    return rgb == kUnset ? QColor() : QColor(QRgb(rgb));
}

} // namespace

class SkinFontsTest : public QObject
{
    Q_OBJECT

    SkinLibrary m_skin;

    // Asks the plug-in afresh on each call and stores nothing, so repeated calls also show whether
    // the fontId stays the same.
    font_beschreibung font(unsigned int id) const { return m_skin.hooks().getFontDescription(id); }

    // The font file a description was registered from, by the families of its registration.
    static QStringList families(const font_beschreibung &f)
    {
        // Qt answers with an empty list for an id that is not registered, which the tests use to
        // recognise a dead registration.
        return QFontDatabase::applicationFontFamilies(f.fontId);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(loadBuiltSkin(m_skin)); }

    // The values streamed by the row helper must keep the order and types of these columns, as
    // QtTest checks the type of each value against its column.
    void table_data()
    {
        QTest::addColumn<int>("id");
        // A letter for the font file: V stands for the file of font 1, R for that of font 3 and X
        // for that of font 24.
        QTest::addColumn<QChar>("file");
        // One number covers the normal, hover and pressed sizes, which table() expects to be
        // equal.
        QTest::addColumn<int>("px");
        // The colour columns are plain ints, so that kUnset fits beside the 0xrrggbb values.
        QTest::addColumn<int>("normal");
        QTest::addColumn<int>("hover");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("disabled");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("strategy");
        QTest::addColumn<int>("caps");
        // Keeps a font on one line and names the row after its id, so that a failure reads "font
        // 24" and that row can be run alone.
        const auto row = [](int id, char file, int px, int normal, int hover, int pressed,
                             int disabled, int weight, bool underline, int spacing, int strategy,
                             int caps) {
            QTest::addRow("font %d", id)
                << id << QChar::fromLatin1(file) << px << normal << hover << pressed << disabled
                << weight << underline << spacing << strategy << caps;
        };
        // Read across, font 0 uses file V at 12 pixels, 0xda0000 normally, 0xe0b409 for both hover
        // and pressed, and 0xc4c4c4 when disabled.
        row(0, 'V', 12, 0xda0000, 0xe0b409, 0xe0b409, 0xc4c4c4, 75, false, 100, 128, 0);
        row(1, 'V', 10, 0xffffff, 0xffffff, 0xffffff, 0xc4c4c4, 50, false, 100, 256, 0);
        row(2, 'V', 9, 0xcccccc, 0xcccccc, 0xcccccc, 0xc4c4c4, 50, false, 100, 256, 0);
        row(3, 'R', 16, 0x535353, 0xda0000, 0xda0000, 0xcccccc, 75, false, 100, 128, 1);
        row(4, 'V', 11, 0x323133, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, 128, 0);
        row(5, 'R', 12, 0x414042, 0xda0000, 0xda0000, 0xcccccc, 75, false, 100, 128, 1);
        row(6, 'V', 10, 0x414042, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, 128, 0);
        row(7, 'R', 21, 0x414042, 0x414042, 0x414042, 0xc4c4c4, 75, false, 100, 128, 1);
        row(8, 'R', 21, 0xda0000, 0xdda418, 0xdda418, 0xc4c4c4, 75, false, 100, 128, 1);
        row(9, 'R', 21, 0xcc0000, 0xcc0000, 0xcc0000, 0xc4c4c4, 75, false, 100, 128, 1);
        row(10, 'V', 9, 0x414042, 0xdda418, 0xdda418, 0x808080, 50, false, 100, 128, 0);
        row(11, 'V', 9, 0x414042, 0xdda418, 0xdda418, 0xc4c4c4, 75, false, 100, 128, 0);
        row(12, 'V', 9, 0x414042, 0xdda418, 0xdda418, 0xc4c4c4, 50, false, 100, 128, 0);
        // Here hover keeps the normal colour and only pressing changes it; in most rows hover and
        // pressed share one colour.
        row(13, 'R', 12, 0xda0000, 0xda0000, 0xdbc48d, 0xdda418, 75, true, 100, 128, 1);
        row(14, 'R', 12, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 75, false, 100, 128, 0);
        row(15, 'R', 8, 0x464646, 0xda0000, 0xda0000, 0xc4c4c4, 75, false, 100, 128, 1);
        // Carries the same values that defaultEntry expects for ids outside the table, so the two
        // must be changed together.
        row(16, 'R', 18, 0xcccccc, 0xcc9999, 0xff1111, 0xc4c4c4, 50, false, 100, 128, 0);
        row(17, 'V', 9, 0x636669, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, 128, 1);
        row(18, 'R', 10, 0x5f5e61, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, 128, 1);
        row(19, 'V', 10, 0x636669, 0x636669, 0x636669, 0xc4c4c4, 50, false, 100, 128, 0);
        // Normal, hover and pressed are left without a colour, while the disabled colour is set;
        // fontWithoutColours looks at this font separately.
        row(20, 'V', 12, kUnset, kUnset, kUnset, 0xc4c4c4, 50, false, 100, 128, 0);
        row(21, 'V', 10, 0x636669, 0x636669, 0x636669, 0xc4c4c4, 50, false, 100, 128, 0);
        row(22, 'V', 10, 0x414042, 0x414042, 0x414042, 0xdda418, 50, false, 100, 128, 0);
        row(23, 'V', 10, 0x666666, 0x666666, 0x666666, 0xc4c4c4, 50, false, 100, 128, 0);
        // The single row with file X, and the single one whose spacing is 95 instead of 100.
        row(24, 'X', 30, 0xffffff, 0xffffff, 0xffffff, 0xc4c4c4, 50, false, 95, 128, 0);
        row(25, 'V', 10, 0xdda418, 0xdda418, 0xdda418, 0xc4c4c4, 75, false, 100, 128, 1);
        row(26, 'V', 10, 0xffffff, 0xffffff, 0xffffff, 0xc4c4c4, 75, false, 100, 256, 0);
        row(27, 'V', 11, 0xffffff, 0xffffff, 0xffffff, 0xc4c4c4, 50, false, 100, 128, 0);
        row(28, 'V', 11, 0x262526, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, 128, 0);
        row(29, 'V', 10, 0x262526, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, 256, 0);
        row(30, 'R', 10, 0x262526, 0xda0000, 0xda0000, 0xc4c4c4, 50, false, 100, 128, 1);
        row(31, 'R', 14, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, 128, 1);
        row(32, 'V', 11, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, 128, 0);
        row(33, 'R', 14, 0xda0000, 0xda0000, 0xda0000, 0xc4c4c4, 50, true, 100, 128, 1);
        row(34, 'V', 11, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, 128, 0);
        row(35, 'V', 11, 0xcc0000, 0xcc0000, 0xcc0000, 0xc4c4c4, 50, false, 100, 128, 0);
        row(36, 'R', 42, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, 128, 1);
        row(37, 'V', 10, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, 128, 0);
        row(38, 'V', 9, 0xffffff, 0xffffff, 0xffffff, 0xc4c4c4, 50, false, 100, 256, 0);
        row(39, 'V', 9, 0x333333, 0x333333, 0x333333, 0xc4c4c4, 50, false, 100, 256, 0);
        row(40, 'R', 8, 0x614a06, 0x614a06, 0x614a06, 0xd5bf7d, 75, false, 100, 128, 1);
        row(41, 'V', 10, 0x666666, 0x666666, 0x666666, 0xc4c4c4, 50, false, 100, 256, 0);
        row(42, 'V', 10, 0x333333, 0x333333, 0x333333, 0xc4c4c4, 50, false, 100, 128, 0);
        // Pressing returns from the hover colour to the normal one.
        row(43, 'V', 10, 0x535353, 0xdda418, 0x535353, 0xc4c4c4, 75, false, 100, 256, 0);
        row(44, 'V', 10, 0xda0000, 0xda9926, 0xda9926, 0xc4c4c4, 75, false, 100, 256, 1);
        row(45, 'R', 33, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 75, false, 100, 128, 1);
        row(46, 'V', 11, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, 128, 0);
        row(47, 'V', 11, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 75, false, 100, 128, 0);
        row(48, 'V', 12, 0x535353, 0x535353, 0x535353, 0xc4c4c4, 50, false, 100, 128, 0);
        row(49, 'R', 18, 0x414042, 0x414042, 0x414042, 0xc4c4c4, 75, false, 100, 128, 0);
        row(50, 'V', 10, 0x1a1a1a, 0x1a1a1a, 0x1a1a1a, 0xc4c4c4, 50, false, 100, 128, 0);
        row(51, 'V', 10, 0x666666, 0x666666, 0x666666, 0xc4c4c4, 50, false, 100, 128, 0);
        row(52, 'V', 10, 0xda0000, 0xdda418, 0xdda418, 0xc4c4c4, 50, false, 100, 128, 0);
        row(53, 'V', 10, 0x414042, 0x414042, 0x414042, 0xc4c4c4, 50, false, 100, 128, 0);
        row(54, 'V', 10, 0xda0000, 0xdda418, 0xdda418, 0xc4c4c4, 50, false, 100, 128, 0);
        row(55, 'R', 12, 0x414042, 0x414042, 0x414042, 0xc4c4c4, 50, false, 100, 128, 1);
        row(56, 'V', 12, 0xda0000, 0xdda418, 0xdda418, 0xc4c4c4, 50, false, 100, 128, 1);
        row(57, 'R', 20, 0x414042, 0xda0000, 0xda0000, 0xc4c4c4, 50, true, 100, 128, 1);
        row(58, 'R', 14, 0x414042, 0xda0000, 0xda0000, 0xc4c4c4, 50, true, 100, 128, 1);
        // The last id of the table; 60 already gets the default entry.
        row(59, 'V', 10, 0xffffff, 0xffffff, 0xffffff, 0xc4c4c4, 75, false, 100, 128, 1);
    }
    void table()
    {
        QFETCH(int, id);
        QFETCH(QChar, file);
        QFETCH(int, px);
        QFETCH(int, normal);
        QFETCH(int, hover);
        QFETCH(int, pressed);
        QFETCH(int, disabled);
        QFETCH(int, weight);
        QFETCH(bool, underline);
        QFETCH(int, spacing);
        QFETCH(int, strategy);
        QFETCH(int, caps);
        const font_beschreibung f = font(id);
        // Has to come before the family comparison: if registration failed for this font and its
        // reference alike, both lists would be empty and would compare equal.
        QVERIFY(f.fontId >= 0);
        // Compares with the reference font of the same file. Fonts 1, 3 and 24 are compared with
        // themselves here, so their real family names are pinned in threeFilesWithFamilies.
        QCOMPARE(families(f),
            families(font(file == QLatin1Char('V') ? 1
                    : file == QLatin1Char('R')     ? 3
                                                   : 24)));
        // The sizes are doubles, and QCOMPARE wants the same type on both sides, hence the
        // conversion of px.
        QCOMPARE(f.sizeNormal, double(px));
        QCOMPARE(f.sizeHover, double(px));
        QCOMPARE(f.sizePressed, double(px));
        QCOMPARE(f.colorNormal, colour(normal));
        QCOMPARE(f.colorHover, colour(hover));
        QCOMPARE(f.colorPressed, colour(pressed));
        QCOMPARE(f.colorDisabled, colour(disabled));
        QCOMPARE(f.weight, weight);
        QCOMPARE(f.underline, underline);
        QCOMPARE(f.letterSpacing, spacing);
        QCOMPARE(f.styleStrategy, strategy);
        QCOMPARE(f.capitalization, caps);
        // The family name is left empty, so a user of the description has to find the family
        // through fontId.
        QVERIFY(f.family.isEmpty());
    }

    // Id 60 is the first beyond the table. The largest id would turn into -1 if it were handled as
    // a signed int, and so slip past a check that only tests for "less than 60".
    void defaultEntry_data()
    {
        QTest::addColumn<unsigned int>("id");
        QTest::newRow("16") << 16u;
        QTest::newRow("60") << 60u;
        QTest::newRow("1000") << 1000u;
        QTest::newRow("largest") << 0xffffffffu;
    }
    void defaultEntry()
    {
        QFETCH(unsigned int, id);
        const font_beschreibung f = font(id);
        // Any font of file R would do for the comparison; only its registration is used, not its
        // size or colours.
        const font_beschreibung rotis = font(3);
        QCOMPARE(families(f), families(rotis));
        QCOMPARE(f.sizeNormal, 18.0);
        QCOMPARE(f.sizeHover, 18.0);
        QCOMPARE(f.sizePressed, 18.0);
        QCOMPARE(f.colorNormal, QColor(0xcc, 0xcc, 0xcc));
        QCOMPARE(f.colorHover, QColor(0xcc, 0x99, 0x99));
        QCOMPARE(f.colorPressed, QColor(0xff, 0x11, 0x11));
        QCOMPARE(f.colorDisabled, QColor(0xc4, 0xc4, 0xc4));
        QCOMPARE(f.weight, 50);
        QVERIFY(!f.underline);
        QCOMPARE(f.letterSpacing, 100);
        QCOMPARE(f.styleStrategy, 128);
        QCOMPARE(f.capitalization, 0);
    }

    void fontWithoutColours()
    {
        const font_beschreibung f = font(20);
        // An invalid colour still reads as black when its parts are asked for, so only isValid()
        // tells a caller that no colour was given.
        QVERIFY(!f.colorNormal.isValid());
        QVERIFY(!f.colorHover.isValid());
        QVERIFY(!f.colorPressed.isValid());
        QCOMPARE(f.colorDisabled, QColor(0xc4, 0xc4, 0xc4));
    }

    void threeFilesWithFamilies()
    {
        // Sixty descriptions have to share three registrations, one for each of the files V, R and
        // X.
        QSet<int> ids;
        for (unsigned int id = 0; id < 60; ++id) {
            const font_beschreibung f = font(id);
            QVERIFY2(!families(f).isEmpty(), qPrintable(QString::number(id)));
            ids.insert(f.fontId);
        }
        // One registration per file while the library is loaded, however often a font is asked.
        QCOMPARE(ids.size(), 3);
        // The first two files are pinned to exactly one family. For font 24 only membership is
        // checked, as its registration may list further names.
        QCOMPARE(families(font(1)), QStringList {QStringLiteral("DejaVu Sans")});
        QCOMPARE(families(font(3)), QStringList {QStringLiteral("Open Sans")});
        QVERIFY(families(font(24)).contains(QStringLiteral("Open Sans Extrabold")));
        QCOMPARE(font(24).fontId, font(24).fontId);
        // The extra-bold face carries only font 24.
        for (unsigned int id = 0; id < 60; ++id) {
            if (id != 24)
                QVERIFY(font(id).fontId != font(24).fontId);
        }
    }

    // A registration the program removed is made again instead of handing out a dead id.
    void removedRegistrationIsRenewed()
    {
        // Whether the renewed registration gets the same number again is left open, so the old id
        // is not compared with the new one.
        const int before = font(1).fontId;
        // Succeeds only for an id that is registered at this moment, so it also confirms that the
        // plug-in had handed out a live one.
        QVERIFY(QFontDatabase::removeApplicationFont(before));
        const font_beschreibung f = font(1);
        QVERIFY(f.fontId >= 0);
        // This is the check that matters: an old, removed id would still be zero or more, but it
        // would report no families.
        QVERIFY(!families(f).isEmpty());
    }
};

VELMORA_TEST_MAIN(SkinFontsTest)
#include "tst_skinfonts.moc"

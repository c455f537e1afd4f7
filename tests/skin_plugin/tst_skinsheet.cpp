/*
 * Checks the plug-in's rectangle table and sheet picture against the layout file, against fixed
 * numbers and against a fresh run of the art generator. initTestCase loads the plug-in, the layout
 * and the sheet once, and the later tests only read them, so their order does not matter. The
 * table is compared with the layout first by id, and geometry tests then build on either of the
 * two. Drawn pictures are compared with a small tolerance, while the table text and the sheet
 * inside the plug-in must match the committed files exactly.
 */
#include "SheetLayout.h"
#include "SkinPluginKit.h"
#include "TestMain.h"

#include "skin_interface/SkinLibrary.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

using velmora::test::loadBuiltSkin;

namespace
{

// What the plug-in answers for an id without a rectangle. QRect computes right as left + width -
// 1, so here it is -1 - 1 - 1 = -3, not -1.
const QRect kUndefined(-1, -1, -1, -1);
// Covers x 0 to 1099 and y 0 to 2499.
const QRect kSheet(0, 0, 1100, 2500);

QString sourcePath(const char *relative)
{
    return QStringLiteral(VELMORA_SOURCE_DIR "/skin_plugin/") + QLatin1String(relative);
}

// The ids below 370 that have no rectangle: 13 single ones and runs of 8, 9 and 8, together 38.
QSet<int> undefinedIds()
{
    QSet<int> ids {0, 51, 55, 59, 72, 76, 80, 97, 265, 302, 329, 335, 342};
    for (int id = 4; id <= 11; ++id)
        ids.insert(id);
    for (int id = 84; id <= 92; ++id)
        ids.insert(id);
    for (int id = 290; id <= 297; ++id)
        ids.insert(id);
    return ids;
}

bool anyVisiblePixel(const QImage &image, const QRect &area)
{
    // Clipping keeps pixel() inside the image, which matters for id 182, whose rectangle runs past
    // the right edge of the sheet. An area wholly outside leaves an empty rectangle, the loops do
    // not run and the answer is false.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

// Two drawings of the same art agree when every pixel is within kLevels of the other in each
// premultiplied channel and no more than kShare of the pixels differ at all: the raster code
// takes other paths on other processors, and anti-aliased edges come out a level apart there.
// Anything beyond that is a change of the art.
constexpr int kLevels = 3;
constexpr double kShare = 0.002;

// Empty when `drawn` agrees with `expected`, else where and how much they differ, by resource
// of `layout` (when given) with the first differing pixel of each.
QString artDifference(
    const QImage &drawnImage, const QImage &expectedImage, const QList<SheetEntry> &layout = {})
{
    // This has to come first: the loops below use the size of the drawn image to walk the scan
    // lines of both.
    if (drawnImage.size() != expectedImage.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(drawnImage.width())
            .arg(drawnImage.height())
            .arg(expectedImage.width())
            .arg(expectedImage.height());
    // Premultiplied colours make fully transparent pixels equal whatever colour they store, and
    // weigh differences in faint pixels by their alpha. Both images then also have the 32-bit
    // layout that the QRgb casts below need.
    const QImage drawn = drawnImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage expected = expectedImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    struct Place {
        int pixels = 0;
        int worst = 0;
        QPoint first;
    };
    QMap<int, Place> places; // by resource id, -1 outside every resource
    int differing = 0;
    int worst = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            if (a[x] == b[x])
                continue;
            // The largest difference of the four channels counts, not their sum: red 2 apart and
            // alpha 3 apart gives 3, which is still within kLevels.
            const int d =
                qMax(qMax(qAbs(qRed(a[x]) - qRed(b[x])), qAbs(qGreen(a[x]) - qGreen(b[x]))),
                    qMax(qAbs(qBlue(a[x]) - qBlue(b[x])), qAbs(qAlpha(a[x]) - qAlpha(b[x]))));
            ++differing;
            worst = qMax(worst, d);
            // Only the assignment to resources stops here. The totals go on counting, so in a
            // large change the counts by id can add up to less than the total reported.
            if (differing > 20000)
                continue; // art changed wholesale: the first places tell enough
            int id = -1;
            // The first entry that contains the pixel gets it, so where resources overlap the
            // order of the layout decides. Without a layout the id stays -1 for all pixels.
            for (const SheetEntry &e : layout) {
                if (e.rect.contains(x, y)) {
                    id = e.id;
                    break;
                }
            }
            Place &place = places[id];
            // A new id starts with a zeroed Place. Pixels are visited row by row, so the first one
            // is the topmost and, within that row, the leftmost.
            if (place.pixels++ == 0)
                place.first = QPoint(x, y);
            place.worst = qMax(place.worst, d);
        }
    }
    // For the sheet this is 0.002 * 1100 * 2500 = 5500 pixels. The product is cut to a whole
    // number, so a picture under 500 pixels may not differ at all.
    const int allowed = int(kShare * drawn.width() * drawn.height());
    // Both limits must hold: a single pixel 4 levels off fails, and so do 5501 sheet pixels that
    // are 1 level off.
    if (worst <= kLevels && differing <= allowed)
        return QString();
    QStringList where;
    // QMap iterates by ascending key, so differences outside the resources, under -1, are listed
    // first.
    for (auto it = places.cbegin(); it != places.cend(); ++it) {
        where << QStringLiteral("%1: %2 pixels, up to %3 levels, first at %4,%5")
                     .arg(it.key() < 0 ? QStringLiteral("outside the resources")
                                       : QStringLiteral("id %1").arg(it.key()))
                     .arg(it->pixels)
                     .arg(it->worst)
                     .arg(it->first.x())
                     .arg(it->first.y());
    }
    return QStringLiteral("%1 pixels differ (at most %2 may), by up to %3 levels (at most %4 "
                          "may):\n  %5")
        .arg(differing)
        .arg(allowed)
        .arg(worst)
        .arg(kLevels)
        .arg(where.join(QStringLiteral("\n  ")));
}

} // namespace

// The library is a member because the hooks used by rect() are valid only while it stays loaded.
class SkinSheetTest : public QObject
{
    Q_OBJECT

    SkinLibrary m_skin;
    QList<SheetEntry> m_layout;
    QImage m_sheet;

    // Needs the loaded plug-in. Qt Test runs no test function when initTestCase fails, so a null
    // hook is not called from one.
    QRect rect(unsigned int id) const { return m_skin.hooks().getResourceRect(id); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(loadBuiltSkin(m_skin));
        QCOMPARE(SheetLayout::read(sourcePath("art/layout.txt"), &m_layout), QString());
        // The hook hands over a heap image that the caller owns; the unique_ptr deletes it at the
        // end of this function, after the converted image has been stored.
        std::unique_ptr<QImage> sheet(m_skin.hooks().getResourceImage());
        QVERIFY(sheet && !sheet->isNull());
        // The same format as the committed picture gets later, so that the exact comparison is
        // about pixels and not about storage.
        m_sheet = sheet->convertToFormat(QImage::Format_ARGB32);
    }

    void undefinedIdsExactly()
    {
        const QSet<int> undefined = undefinedIds();
        QCOMPARE(undefined.size(), 38); // 0 and the 37 gaps below 370
        int defined = 0;
        for (unsigned int id = 0; id < 370; ++id) {
            if (undefined.contains(int(id))) {
                QVERIFY2(rect(id) == kUndefined, qPrintable(QString::number(id)));
            } else {
                ++defined;
                QVERIFY2(
                    rect(id).width() > 0 && rect(id).height() > 0, qPrintable(QString::number(id)));
            }
        }
        // 370 ids less the 38 undefined ones.
        QCOMPARE(defined, 332);
        // 370 is the first id past the table. The largest unsigned value would turn into -1 as an
        // int, so a signed upper bound check alone would let it through.
        for (unsigned int id : {370u, 371u, 1000u, 0xffffffffu})
            QCOMPARE(rect(id), kUndefined);
        QCOMPARE(rect(0).right(), -3);
    }

    void layoutFileAndTableAgree()
    {
        // Equal counts matter as much as equal rectangles: the loop below visits only listed ids,
        // and would not notice a defined id that the layout lacks.
        QCOMPARE(m_layout.size(), 332);
        for (const SheetEntry &e : m_layout)
            QVERIFY2(rect(uint(e.id)) == e.rect, qPrintable(QString::number(e.id)));
    }

    void fixedEntries_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QRect>("expected");
        const auto add = [](int id, int x, int y, int w, int h) {
            QTest::addRow("%d", id) << id << QRect(x, y, w, h);
        };
        add(1, 94, 59, 220, 45);
        add(2, 94, 104, 225, 40);
        add(3, 479, 0, 205, 40);
        add(184, 94, 17, 215, 42);
        add(185, 309, 17, 170, 35);
        add(186, 314, 52, 170, 35);
        add(145, 319, 87, 175, 35);
        add(180, 982, 410, 70, 14);
        add(181, 982, 396, 70, 14);
        add(183, 982, 382, 70, 14);
        add(182, 1038, 382, 70, 14);
        add(334, 0, 2361, 160, 29);
        add(336, 0, 2239, 465, 35);
        add(141, 749, 6, 115, 24);
        add(260, 0, 62, 50, 10);
        add(328, 760, 2036, 250, 18);
        add(195, 864, 6, 96, 12);
        add(243, 595, 853, 430, 86);
        add(40, 0, 1364, 282, 240);
        add(41, 0, 150, 282, 240);
        // Ids 39 and 41 share one rectangle, which is why they appear among the known overlaps.
        add(39, 0, 150, 282, 240);
        add(38, 958, 1364, 10, 240);
        // Two strips of 18 pieces stand side by side, each piece 6 wide and the last one 5. Id 118
        // starts at 484 + 6 * 17 = 586 and ends at 590, so id 119 follows at 591 without a gap.
        for (int id = 101; id <= 118; ++id)
            add(id, 484 + 6 * (id - 101), 40, id == 118 ? 5 : 6, 39);
        for (int id = 119; id <= 136; ++id)
            add(id, 591 + 6 * (id - 119), 40, id == 136 ? 5 : 6, 39);
        add(188, 90, 144, 202, 6);
        add(189, 292, 144, 202, 6);
        add(242, 852, 119, 202, 6);
        add(171, 484, 1192, 297, 170);
        add(172, 781, 1192, 297, 170);
        add(190, 851, 49, 100, 70);
        add(98, 982, 220, 60, 60);
        add(261, 982, 280, 60, 60);
        add(218, 483, 949, 483, 230);
        add(207, 89, 2284, 58, 51);
    }
    void fixedEntries()
    {
        QFETCH(int, id);
        QFETCH(QRect, expected);
        QCOMPARE(rect(uint(id)), expected);
    }

    // The places the program cuts out of fixed regions and the sizes it relies on.
    void sizesTheProgramReliesOn()
    {
        // The region covers x 947 to 979 and y 150 to 422; contains() also accepts a rectangle
        // that touches its edges.
        for (int id = 162; id <= 170; ++id)
            QVERIFY2(
                QRect(947, 150, 33, 273).contains(rect(uint(id))), qPrintable(QString::number(id)));
        for (int id = 18; id <= 26; ++id)
            QVERIFY2(
                QRect(819, 30, 14, 13).contains(rect(uint(id))), qPrintable(QString::number(id)));
        QCOMPARE(rect(161).size(), QSize(83, 18));
        QCOMPARE(rect(285).size(), QSize(24, 18));
        QCOMPARE(rect(101).height(), 39);
        int levelWidth = 0;
        for (unsigned int id = 101; id <= 118; ++id)
            levelWidth += rect(id).width();
        // Seventeen pieces of 6 and a last one of 5 give 102 + 5 = 107.
        QCOMPARE(levelWidth, 107);
        // The dialog (367 x 269) holds its frame's corners with room for the edges.
        QVERIFY(rect(163).height() < 136 && rect(166).height() < 136);
        // Corners stacked above each other must not be higher together than the dialog, or they
        // would overlap.
        QVERIFY(rect(163).height() + rect(166).height() <= 269);
        QVERIFY(rect(163).width() + rect(162).width() <= 367);
        // A list row background (70 pixels) and a one-line help bubble (label + 30) fit their
        // corners.
        QVERIFY(rect(18).height() + rect(19).height() <= 70);
        QVERIFY(rect(27).height() + rect(28).height() <= 70);
        for (int tl : {219, 228})
            QVERIFY(rect(uint(tl)).height() + rect(uint(tl + 1)).height() <= 30 + 12);
        // The big popup is the small one cut in three.
        for (int id : {173, 176})
            QCOMPARE(rect(uint(id)).size(), QSize(297, 100));
        for (int id : {174, 177})
            QCOMPARE(rect(uint(id)).size(), QSize(297, 70));
        // Id 171 is 170 high. Taking 70 off its bottom leaves the upper 100 rows, and taking 100
        // off its top leaves the lower 70. The pixels are compared, since 173 and 174 have places
        // of their own on the sheet.
        QCOMPARE(m_sheet.copy(rect(173)), m_sheet.copy(rect(171).adjusted(0, 0, 0, -70)));
        QCOMPARE(m_sheet.copy(rect(174)), m_sheet.copy(rect(171).adjusted(0, 100, 0, 0)));
        // Row 1292 is the first row below the upper 100 of id 172, which starts at y 1192. Image
        // comparison includes the size, so id 178 must be exactly 297 x 1.
        QCOMPARE(m_sheet.copy(rect(178)), m_sheet.copy(QRect(781, 1292, 297, 1)));
        // The options pane is as high as the main view's parameter says (331).
        QCOMPARE(rect(196).height() + rect(197).height(), 331);
        for (int id : {203, 204, 205, 206})
            QVERIFY(!rect(uint(id)).isEmpty());
    }

    void frameWidthsDivide()
    {
        // These strips are cut into five equal frames, such as 220 / 5 = 44 for id 1. A remainder
        // would shift the later frames off their art.
        for (int id : {1, 2, 3, 145, 180, 181, 182, 183, 184, 185, 186, 334, 336})
            QVERIFY2(rect(uint(id)).width() % 5 == 0, qPrintable(QString::number(id)));
        QCOMPARE(rect(195).width() % 8, 0);
        QCOMPARE(rect(243).width() % 5, 0);
        for (const SheetEntry &e : m_layout)
            QVERIFY2(e.rect.width() % e.frames() == 0, qPrintable(QString::number(e.id)));
    }

    void insideTheSheetBut182()
    {
        for (const SheetEntry &e : m_layout) {
            // It starts at 1038 and is 70 wide, so it ends at 1107, 8 pixels past the last column
            // of the sheet. The exact edge is checked so that the exception cannot grow unnoticed.
            if (e.id == 182)
                QVERIFY(!kSheet.contains(e.rect) && e.rect.right() == 1107);
            else
                QVERIFY2(kSheet.contains(e.rect), qPrintable(QString::number(e.id)));
        }
    }

    void onlyTheKnownOverlaps()
    {
        QStringList overlaps;
        for (int i = 0; i < m_layout.size(); ++i) {
            // Starting at i + 1 looks at each pair once and never compares an entry with itself.
            for (int j = i + 1; j < m_layout.size(); ++j) {
                if (m_layout[i].rect.intersects(m_layout[j].rect))
                    overlaps << QStringLiteral("%1/%2")
                                    .arg(qMin(m_layout[i].id, m_layout[j].id))
                                    .arg(qMax(m_layout[i].id, m_layout[j].id));
            }
        }
        // The order is that of text, not of numbers, so "182/183" comes before "39/41" in the
        // expected list too.
        overlaps.sort();
        // 182 starts on the last frame of 183 (x 1038 to 1051 serve both).
        QCOMPARE(overlaps, (QStringList {QStringLiteral("182/183"), QStringLiteral("39/41")}));
        // Id 183 covers x 982 to 1051 and id 182 begins at 1038, which leaves 14 columns, exactly
        // one frame of a 70 pixel strip in five.
        QCOMPARE(rect(183).intersected(rect(182)), QRect(1038, 382, 14, 14));
    }

    void everyFrameIsVisible()
    {
        QCOMPARE(m_sheet.size(), kSheet.size());
        for (const SheetEntry &e : m_layout) {
            const int frames = e.frames();
            const int width = e.rect.width() / frames;
            for (int f = 0; f < frames; ++f) {
                // Frames lie side by side from the left edge. A strip at x 94 that is 220 wide
                // with five frames has steps of 44, so frame 2 starts at 94 + 88 = 182.
                const QRect frame(e.rect.left() + f * width, e.rect.top(), width, e.rect.height());
                // One pixel that is not fully transparent is enough; this finds frames left blank,
                // not wrong art.
                QVERIFY2(anyVisiblePixel(m_sheet, frame),
                    qPrintable(QStringLiteral("id %1 frame %2").arg(e.id).arg(f)));
            }
        }
    }

    // Masks: the program takes shapes from alpha; the main view's shape is its background.
    void shapesHaveHoles()
    {
        const QImage view = m_sheet.copy(rect(41));
        QCOMPARE(qAlpha(view.pixel(0, 0)), 0); // rounded corner
        QCOMPARE(qAlpha(view.pixel(view.width() / 2, view.height() / 2)), 255);
        const QImage genre = m_sheet.copy(rect(261));
        QCOMPARE(qAlpha(genre.pixel(30, 30)), 255);
    }

    void generatorGivesTheCommittedArt()
    {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        QProcess generator;
        generator.start(
            QStringLiteral(VELMORA_SKINART), {sourcePath("art/layout.txt"), out.path()});
        // False when the generator cannot be started or takes longer than a minute, so the exit
        // code is read only after a finished run.
        QVERIFY(generator.waitForFinished(60000));
        QCOMPARE(generator.exitCode(), 0);

        const QImage drawn(out.filePath(QStringLiteral("skin.png")));
        const QImage committed =
            QImage(sourcePath("generated/skin.png")).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!drawn.isNull() && !committed.isNull());
        // The layout lets a failure name the resources whose art changed.
        const QString sheetDifference = artDifference(drawn, committed, m_layout);
        QVERIFY2(sheetDifference.isEmpty(),
            qPrintable(
                QStringLiteral("skin.png is not what the generator draws: ") + sheetDifference));
        // The plug-in carries the committed file itself.
        QCOMPARE(m_sheet, committed);

        const QStringList pictures =
            QDir(sourcePath("generated/pictures")).entryList({QStringLiteral("*.png")});
        // entryList sorts by name by default, so comparing the lists finds pictures that are
        // missing as well as extra ones.
        QCOMPARE(
            QDir(out.filePath(QStringLiteral("pictures"))).entryList({QStringLiteral("*.png")}),
            pictures);
        QCOMPARE(pictures.size(), 12);
        for (const QString &name : pictures) {
            const QImage picture(out.filePath(QStringLiteral("pictures/") + name));
            const QImage committedPicture(sourcePath("generated/pictures/") + name);
            QVERIFY2(!picture.isNull() && !committedPicture.isNull(), qPrintable(name));
            // Without a layout, differences in a picture are all reported as outside the
            // resources.
            const QString difference = artDifference(picture, committedPicture);
            QVERIFY2(difference.isEmpty(), qPrintable(name + QStringLiteral(": ") + difference));
        }
        QFile drawnTable(out.filePath(QStringLiteral("ResourceRects.inc")));
        QFile committedTable(sourcePath("generated/ResourceRects.inc"));
        QVERIFY(drawnTable.open(QIODevice::ReadOnly) && committedTable.open(QIODevice::ReadOnly));
        // The table is text made from whole numbers, so it must match byte for byte.
        QCOMPARE(drawnTable.readAll(), committedTable.readAll());
    }

    // Each row breaks one rule and keeps the rest valid. In "frames", 12 leaves 2 when split by 5;
    // in "twice", the second rectangle lies at y 9, clear of the first, so that only the id
    // repeats.
    void generatorRefusesABrokenLayout_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QString>("message");
        QTest::newRow("frames") << QByteArray("1 0 0 12 5 five btn play round | x\n")
                                << QStringLiteral("width 12 does not split into 5 frames");
        QTest::newRow("twice") << QByteArray("1 0 0 5 5 plain line\n1 0 9 5 5 plain line\n")
                               << QStringLiteral("id 1 is listed twice");
        QTest::newRow("kind") << QByteArray("1 0 0 5 5 round line\n")
                              << QStringLiteral("unknown kind \"round\"");
        QTest::newRow("recipe") << QByteArray("1 0 0 5 5 plain teapot\n")
                                << QStringLiteral("unknown recipe \"teapot\"");
        QTest::newRow("short") << QByteArray("1 0 0 5\n")
                               << QStringLiteral("expected id x y width height kind recipe");
    }
    void generatorRefusesABrokenLayout()
    {
        QFETCH(QByteArray, layout);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("layout.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(layout);
        // Closing writes out the buffered bytes before the generator, a separate process, opens
        // the file.
        file.close();
        QProcess generator;
        generator.start(QStringLiteral(VELMORA_SKINART),
            {file.fileName(), dir.filePath(QStringLiteral("out"))});
        QVERIFY(generator.waitForFinished(60000));
        QCOMPARE(generator.exitCode(), 1);
        const QString err = QString::fromUtf8(generator.readAllStandardError());
        QVERIFY2(err.contains(message), qPrintable(err));
        // A refused layout must not leave a sheet behind that could be taken for a good one.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out/skin.png"))));
    }
};

VELMORA_TEST_MAIN(SkinSheetTest)
#include "tst_skinsheet.moc"

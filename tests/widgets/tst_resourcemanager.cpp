/*
 * Checks the resource manager and the Font class against a synthetic skin whose pixels tell which
 * resource and which fifth of it they belong to. A test paints through the manager into an image
 * and reads single pixels back as "id/part", with "-" where nothing was drawn; corner pixels and
 * their neighbours thus prove exact edges. init() builds a fresh kit with a loaded skin for each
 * row, and cleanup() also resets the family lookup, which is static in Font. The later tests work
 * on Font objects directly: weights, status looks, the narrow family rule and copying.
 */
#include "SkinTestKit.h"
#include "TestMain.h"

#include "widgets/Font.h"
#include "widgets/cResourceManager.h"

#include <QFontMetrics>

#include <climits>
#include <memory>

using namespace velmora::test;

namespace
{

enum class Op { Bitmap, Stretch, Button, StretchButton, Anim };

// Lets one table of rows run all five drawing calls with the same id. The id is unsigned long, so
// -1 arrives as the largest value and not as a negative number; sizes, state and frame are
// arbitrary valid ones.
void draw(cResourceManager *rm, QPainter *p, Op op, unsigned long id)
{
    switch (op) {
    case Op::Bitmap:
        rm->ResDrawBitmap(p, 0, 0, id);
        break;
    case Op::Stretch:
        rm->ResStretchBitmap(p, 0, 0, 80, 40, id);
        break;
    case Op::Button:
        rm->ResDrawButton(p, 0, 0, id, 1);
        break;
    case Op::StretchButton:
        rm->ResStretchButton(p, 0, 0, 80, 40, id, 1);
        break;
    case Op::Anim:
        rm->ResDrawAnim(p, 0, 0, id, 0, 1);
        break;
    }
}

} // namespace

// QTest columns carry their values in a QVariant, which needs Op to be a known metatype.
Q_DECLARE_METATYPE(Op)

class ResourceManagerTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SkinTestKit> kit;

private Q_SLOTS:
    void init() { kit = std::make_unique<SkinTestKit>(); }
    void cleanup()
    {
        kit.reset();
        // The lookup is static and would survive the kit, so a lookup set by one test would rename
        // the fonts of the next.
        Font::setFamilyLookup({});
    }

    void freshManagerIsEmpty()
    {
        // Throws away the manager that init() filled, so that instance() creates one that has not
        // seen a skin. The pointer has to be fetched again after this.
        cResourceManager::delete_instance();
        cResourceManager *rm = cResourceManager::instance();
        QCOMPARE(rm->resourceRect(0), QRect(0, 0, 0, 0));
        QCOMPARE(rm->GetResourceWidth(0), 0);
        QVERIFY(rm->GetResourceImage(0).isNull());
        QVERIFY(!rm->GetFont(3)->isDescribed());
        // The synthetic skin gives 8 frames for 195; without a skin the count falls back to 1, not
        // 0.
        QCOMPARE(rm->GetAnimFrameCount(195), 1);
        QVERIFY(isBlank(paintInto({50, 20}, [rm](QPainter *p) { rm->ResDrawBitmap(p, 0, 0, 0); })));
    }

    void initCopiesEveryRectangleAndFont()
    {
        for (int id = 0; id < cResourceManager::ResourceCount; ++id)
            QCOMPARE(kit->rm()->resourceRect(id), SyntheticSkin::rect(id));
        for (int id = 0; id < cResourceManager::FontCount; ++id) {
            Font *font = kit->rm()->GetFont(id);
            QVERIFY(font->isDescribed());
            QCOMPARE(font->family(), QStringLiteral("DejaVu Sans"));
            // Sizes in the description may have fractions; the font takes the whole pixels.
            QCOMPARE(font->pixelSize(), int(SyntheticSkin::font(id).sizeNormal));
            QCOMPARE(font->GetColor(), SyntheticSkin::font(id).colorNormal);
        }
        QCOMPARE(kit->rm()->GetAnimFrameCount(195), 8);
        QCOMPARE(kit->rm()->GetAnimFrameCount(243), 5);
        QCOMPARE(kit->rm()->GetAnimFrameCount(3), 1);
        QVERIFY(kit->reports.isEmpty());
    }

    void undefinedOrUnknownIdDrawsNothing_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<qulonglong>("id");
        // Three kinds of bad id: one the skin leaves undefined, one too large, and -1 as
        // ULONG_MAX, the form it takes in an unsigned parameter. With the five operations this
        // makes 15 rows.
        const QList<QPair<const char *, qulonglong>> ids = {
            {"undefined", SyntheticSkin::Undefined}, {"370", 370}, {"-1", qulonglong(ULONG_MAX)}};
        const QList<QPair<const char *, Op>> ops = {{"bitmap", Op::Bitmap},
            {"stretch", Op::Stretch}, {"button", Op::Button}, {"stretchButton", Op::StretchButton},
            {"anim", Op::Anim}};
        for (const auto &id : ids)
            for (const auto &op : ops)
                QTest::addRow("%s %s", op.first, id.first) << op.second << id.second;
    }
    void undefinedOrUnknownIdDrawsNothing()
    {
        QFETCH(Op, op);
        QFETCH(qulonglong, id);
        cResourceManager *rm = kit->rm();
        QVERIFY(isBlank(paintInto({100, 50}, [&](QPainter *p) { draw(rm, p, op, id); })));
        // The queries must agree with the drawing: zero size, null images and mask, and one frame
        // for the animation.
        QCOMPARE(rm->GetResourceWidth(id), 0);
        QCOMPARE(rm->GetResourceHeight(id), 0);
        QVERIFY(rm->GetResourceImage(id).isNull());
        QVERIFY(rm->GetResourceBtnImage(id, 1).isNull());
        QVERIFY(rm->GetMaskFromResource(id).isNull());
        QCOMPARE(rm->GetAnimFrameCount(id), 1);
    }

    void unknownFontIdGivesDefaultFont_data()
    {
        QTest::addColumn<int>("id");
        // Font ids are signed, so both ends need a check: too large and below zero.
        QTest::newRow("60") << 60;
        QTest::newRow("-1") << -1;
        QTest::newRow("1000") << 1000;
    }
    void unknownFontIdGivesDefaultFont()
    {
        QFETCH(int, id);
        Font *font = kit->rm()->GetFont(id);
        QVERIFY(font);
        // GetFont() never answers null; an unknown id gets a usable font without a description,
        // whose weight counts as 400.
        QVERIFY(!font->isDescribed());
        QCOMPARE(font->qtWeight(), 400);
        // Drawing text with it neither crashes nor refuses the weight.
        paintInto({60, 20}, [&](QPainter *p) { kit->rm()->ResDrawText(p, 0, 15, "Ab", id); });
        QCOMPARE(font->weight(), QFont::Normal);
    }

    void buttonStateSelectsFrame_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("frame");
        // A button strip holds five frames, 0 to 4. States above 4 show the last one, so state 6
        // gives frame 4, and a negative state gives frame 0.
        for (int s = 0; s <= 6; ++s)
            QTest::addRow("state %d", s) << s << std::min(s, 4);
        QTest::newRow("negative") << -3 << 0;
    }
    void buttonStateSelectsFrame()
    {
        QFETCH(int, state);
        QFETCH(int, frame);
        const int id = SyntheticSkin::WideButton; // 115 x 24: frames 23 wide
        const QImage image = paintInto(
            {200, 50}, [&](QPainter *p) { kit->rm()->ResDrawButton(p, 0, 0, id, state); });
        const QString want = QStringLiteral("%1/%2").arg(id).arg(frame);
        // Frame 4, for example, is cut from columns 92 to 114 of the strip but drawn at 0 to 22.
        // The pixels at both corners must belong to it, and the ones just right of and below it
        // must stay empty.
        QCOMPARE(skinPixel(image, 0, 0), want);
        QCOMPARE(skinPixel(image, 22, 23), want);
        QCOMPARE(skinPixel(image, 23, 0), QStringLiteral("-"));
        QCOMPARE(skinPixel(image, 0, 24), QStringLiteral("-"));
        // The copied image must follow the same state rule as the drawing and hold one frame, not
        // the strip.
        const QImage copy = kit->rm()->GetResourceBtnImage(id, state);
        QCOMPARE(copy.size(), QSize(23, 24));
        QCOMPARE(skinPixel(copy, 11, 11), want);
    }

    void leftoverColumnsAreNeverDrawn()
    {
        // 52 / 5 gives 10 with 2 left over. Frame 4 covers columns 40 to 49, so columns 50 and 51
        // belong to no frame, and dividing by 5.2 or widening the last frame would fail here.
        const int id = SyntheticSkin::UnevenStrip; // 52 wide: frames 10 wide, 2 columns left over
        QCOMPARE(kit->rm()->GetResourceWidth(id), 52);
        const QImage image =
            paintInto({100, 20}, [&](QPainter *p) { kit->rm()->ResDrawButton(p, 0, 0, id, 4); });
        QCOMPARE(skinPixel(image, 9, 0), QStringLiteral("%1/4").arg(id));
        QCOMPARE(skinPixel(image, 10, 0), QStringLiteral("-"));
        const QImage stretched = paintInto(
            {100, 20}, [&](QPainter *p) { kit->rm()->ResStretchButton(p, 0, 0, 40, 20, id, 4); });
        // The frame, 10 wide, is stretched to 40: the far corner still shows frame 4, and nothing
        // spills past the target.
        QCOMPARE(skinPixel(stretched, 39, 19), QStringLiteral("%1/4").arg(id));
        QCOMPARE(skinPixel(stretched, 40, 0), QStringLiteral("-"));
    }

    void animFrames_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("drawn");
        for (int f = 0; f < 8; ++f)
            QTest::addRow("frame %d", f) << f << f;
        // A frame number outside 0 to 7 shows frame 0. It is not wrapped round: 12 modulo 8 would
        // be 4, but 0 is expected.
        QTest::newRow("count") << 8 << 0;
        QTest::newRow("beyond") << 12 << 0;
        QTest::newRow("negative") << -1 << 0;
    }
    void animFrames()
    {
        QFETCH(int, frame);
        QFETCH(int, drawn);
        // Drawn away from the origin to prove that the target position is honoured. The frame is 8
        // wide and starts at x = 2, so columns 2 to 9 are filled, while 1 and 10 stay empty.
        const QImage image = paintInto(
            {100, 20}, [&](QPainter *p) { kit->rm()->ResDrawAnim(p, 2, 3, 195, frame, 8); });
        QCOMPARE(skinPixel(image, 2, 3), QStringLiteral("195/%1").arg(drawn));
        QCOMPARE(skinPixel(image, 9, 10), QStringLiteral("195/%1").arg(drawn));
        QCOMPARE(skinPixel(image, 10, 3), QStringLiteral("-"));
        QCOMPARE(skinPixel(image, 1, 3), QStringLiteral("-"));
    }

    void stretchFillsTarget()
    {
        // The target covers x 10 to 109 and y 5 to 44. A bitmap call takes the whole rectangle,
        // not one frame, so the left end shows part 0 and the right end part 4.
        const QImage image = paintInto(
            {120, 60}, [&](QPainter *p) { kit->rm()->ResStretchBitmap(p, 10, 5, 100, 40, 0); });
        QCOMPARE(skinPixel(image, 10, 5), QStringLiteral("0/0"));
        QCOMPARE(skinPixel(image, 109, 44), QStringLiteral("0/4"));
        QCOMPARE(skinPixel(image, 110, 44), QStringLiteral("-"));
        QCOMPARE(skinPixel(image, 109, 45), QStringLiteral("-"));
    }

    void rectanglePartlyOutsideSheetDrawsItsInside()
    {
        // The size asked for stays 50 x 10, but only the 25 x 5 pixels within the sheet can be
        // drawn. Each part is 10 wide, so the last inside pixel (24, 4) lies in part 2.
        const int id = SyntheticSkin::OutsideSheet; // 50 x 10, half of it beyond the sheet
        QCOMPARE(kit->rm()->GetResourceWidth(id), 50);
        QCOMPARE(kit->rm()->GetResourceHeight(id), 10);
        const QImage image =
            paintInto({100, 40}, [&](QPainter *p) { kit->rm()->ResDrawBitmap(p, 0, 0, id); });
        QCOMPARE(skinPixel(image, 0, 0), QStringLiteral("182/0"));
        QCOMPARE(skinPixel(image, 24, 4), QStringLiteral("182/2"));
        QCOMPARE(skinPixel(image, 25, 0), QStringLiteral("-"));
        QCOMPARE(skinPixel(image, 0, 5), QStringLiteral("-"));
        // Stretching 50 x 10 to 100 x 20 doubles each side, so the inside part fills 50 x 10 of
        // the target. It must not be blown up to the full target to make up for what is cut off.
        const QImage stretched = paintInto(
            {100, 40}, [&](QPainter *p) { kit->rm()->ResStretchBitmap(p, 0, 0, 100, 20, id); });
        QCOMPARE(skinPixel(stretched, 49, 9), QStringLiteral("182/2"));
        QCOMPARE(skinPixel(stretched, 51, 0), QStringLiteral("-"));
        QCOMPARE(skinPixel(stretched, 0, 11), QStringLiteral("-"));
    }

    void maskFollowsTransparency()
    {
        const QBitmap mask = kit->rm()->GetMaskFromResource(261);
        QCOMPARE(mask.size(), QSize(60, 60));
        // As an image the bitmap has one bit per pixel, so pixelIndex() gives 0 or 1.
        const QImage m = mask.toImage();
        // color1 (set bits) lies inside the mask.
        QCOMPARE(m.pixelIndex(0, 0) == 1, false);
        // Two opposite corners are transparent in the sheet and must be left out, while the centre
        // and a pixel on the upper edge stay in.
        QCOMPARE(m.pixelIndex(59, 59) == 1, false);
        QCOMPARE(m.pixelIndex(30, 30) == 1, true);
        QCOMPARE(m.pixelIndex(5, 0) == 1, true);
    }

    void textTakesColourOfSharedFontStatus()
    {
        // GetFont() hands out the manager's own font, not a copy. ResDrawText() takes just the id,
        // so the status set here decides the colour of the text drawn afterwards.
        Font *font = kit->rm()->GetFont(3);
        font->setStatus(1);
        const QImage hover =
            paintInto({120, 40}, [&](QPainter *p) { kit->rm()->ResDrawText(p, 2, 30, "HHH", 3); });
        QVERIFY(hasColour(hover, SyntheticSkin::font(3).colorHover));
        // Finding the hover colour alone would not rule out that some of the text was drawn in the
        // normal one.
        QVERIFY(!hasColour(hover, SyntheticSkin::font(3).colorNormal));
        // The same font is switched back and drawn again, so a colour remembered from the first
        // drawing would show.
        font->setStatus(0);
        const QImage normal =
            paintInto({120, 40}, [&](QPainter *p) { kit->rm()->ResDrawText(p, 2, 30, "HHH", 3); });
        QVERIFY(hasColour(normal, SyntheticSkin::font(3).colorNormal));
        QCOMPARE(font->weight(), QFont::Bold);
    }

    // A skin can fail to give its sheet in two ways: the hook answers with a null image, or there
    // is no hook. Both must end the same.
    void brokenSkin_data()
    {
        QTest::addColumn<bool>("nullSheet");
        QTest::addColumn<bool>("withImageHook");
        QTest::newRow("null sheet") << true << true;
        QTest::newRow("no image entry") << false << false;
    }
    void brokenSkin()
    {
        QFETCH(bool, nullSheet);
        QFETCH(bool, withImageHook);
        SKIN_HOOKS hooks = SyntheticSkin::hooks();
        if (!withImageHook)
            hooks.getResourceImage = nullptr;
        // The switch is static in the synthetic skin, so it is set just for the load and taken
        // back at once, before any check can leave the test early.
        SyntheticSkin::setNullSheet(nullSheet);
        kit->load(hooks);
        SyntheticSkin::setNullSheet(false);
        // Exactly one report is expected, however many things in the skin depend on the sheet.
        QCOMPARE(kit->reports,
            QStringList {QStringLiteral("TEXT_SKIN_SHEET_TITLE|TEXT_SKIN_SHEET_NOT_LOADED")});
        cResourceManager *rm = kit->rm();
        QVERIFY(!rm->hasSheet());
        // The hooks for rectangles and fonts are still there, yet without a sheet nothing of the
        // skin is taken over.
        QCOMPARE(rm->resourceRect(0), QRect(0, 0, 0, 0));
        QCOMPARE(rm->GetResourceWidth(0), 0);
        QVERIFY(!rm->GetFont(0)->isDescribed());
        QVERIFY(isBlank(paintInto({60, 20}, [rm](QPainter *p) {
            rm->ResDrawButton(p, 0, 0, 0, 1);
            rm->ResDrawBitmap(p, 0, 0, 98);
        })));
        QVERIFY(rm->GetResourceImage(98).isNull());
    }

    // Unlike a missing sheet, a missing hook of another kind is no error: its own table keeps the
    // defaults, (0, 0, 0, 0) or one frame, and the other tables are still filled.
    void missingEntriesKeepTheirTables()
    {
        SKIN_HOOKS hooks = SyntheticSkin::hooks();
        hooks.getResourceRect = nullptr;
        hooks.getAnimFrameCount = nullptr;
        kit->load(hooks);
        QVERIFY(kit->reports.isEmpty());
        QCOMPARE(kit->rm()->resourceRect(5), QRect(0, 0, 0, 0));
        QCOMPARE(kit->rm()->GetAnimFrameCount(195), 1);
        QVERIFY(kit->rm()->GetFont(5)->isDescribed());

        // Loads a second time with the opposite gap. Font 5 was described a moment ago and must
        // not be now, so nothing of the previous skin may remain.
        hooks = SyntheticSkin::hooks();
        hooks.getFontDescription = nullptr;
        kit->load(hooks);
        QCOMPARE(kit->rm()->resourceRect(5), SyntheticSkin::rect(5));
        QVERIFY(!kit->rm()->GetFont(5)->isDescribed());
    }

    // --- Font ----------------------------------------------------------------------------------

    void weightScale_data()
    {
        QTest::addColumn<int>("skin");
        QTest::addColumn<int>("qt");
        // Pairs of skin weight and Qt weight. A value between two anchors goes to the nearer one,
        // and values beyond either end take the end anchor.
        const int anchors[9][2] = {{0, 100}, {12, 200}, {25, 300}, {50, 400}, {57, 500}, {63, 600},
            {75, 700}, {81, 800}, {87, 900}};
        for (const auto &a : anchors)
            QTest::addRow("anchor %d", a[0]) << a[0] << a[1];
        // 40 is 10 away from 50 but 15 from 25, so it becomes 400.
        QTest::newRow("40 nearest 50") << 40 << 400;
        QTest::newRow("70 nearest 75") << 70 << 700;
        QTest::newRow("99") << 99 << 900;
        // 6 is equally far from 0 and 12; the lower anchor wins, giving 100.
        QTest::newRow("6 tie goes down") << 6 << 100;
        QTest::newRow("negative") << -5 << 100;
    }
    void weightScale()
    {
        QFETCH(int, skin);
        QFETCH(int, qt);
        QCOMPARE(Font::toQtWeight(skin), qt);
        // The same value must also come out of init(), so the scale is checked both as a function
        // and as the weight a described font really has.
        font_beschreibung d = SyntheticSkin::font(0);
        d.weight = skin;
        Font f;
        f.init(d);
        QCOMPARE(int(f.weight()), qt);
    }

    void undescribedFontWeighsNormal()
    {
        Font f;
        // With no description there is no skin weight to convert, and the result must be 400, not
        // the 100 that a skin weight of 0 would give. A copy stays undescribed as well.
        f.applyWeight();
        QCOMPARE(f.weight(), QFont::Normal);
        Font copy(f);
        QVERIFY(!copy.isDescribed());
        QCOMPARE(copy.qtWeight(), 400);
    }

    void statusSwitchesLook_data()
    {
        // The status set first matters because statuses 4 and 9 change the colour but leave size
        // and underline as they were.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<QString>("colour");
        // Font 4 of the synthetic skin: sizes 14/15/16, underlined in hover and pressed looks.
        QTest::newRow("normal") << 1 << 0 << 14 << false << "normal";
        QTest::newRow("hover") << 0 << 1 << 15 << true << "hover";
        QTest::newRow("pressed") << 0 << 2 << 16 << true << "pressed";
        QTest::newRow("checked") << 0 << 3 << 16 << true << "pressed";
        // Going 1 then 4 keeps the 15 pixels and the underline of the hover look, while going 0
        // then 4 keeps 14 without underline.
        QTest::newRow("disabled keeps hover look") << 1 << 4 << 15 << true << "disabled";
        QTest::newRow("disabled keeps normal look") << 0 << 4 << 14 << false << "disabled";
        // From pressed to the unknown status 9, size 16 and the underline remain, but the colour
        // returns to the normal one.
        QTest::newRow("unknown") << 2 << 9 << 16 << true << "normal";
    }
    void statusSwitchesLook()
    {
        QFETCH(int, before);
        QFETCH(int, status);
        QFETCH(int, pixelSize);
        QFETCH(bool, underline);
        QFETCH(QString, colour);
        const font_beschreibung d = SyntheticSkin::font(4);
        Font f;
        f.init(d);
        f.setStatus(before);
        f.setStatus(status);
        QCOMPARE(f.status(), status);
        QCOMPARE(f.pixelSize(), pixelSize);
        QCOMPARE(f.underline(), underline);
        const QColor want = colour == "normal" ? d.colorNormal
            : colour == "hover"                ? d.colorHover
            : colour == "pressed"              ? d.colorPressed
                                               : d.colorDisabled;
        QCOMPARE(f.GetColor(), want);
    }

    void narrowFamilyRule_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("family_after");
        QTest::addColumn<int>("pixelSize");
        // RotisSansSerif is replaced by Arial Narrow, and a normal size is lowered by 3 once it is
        // above 25: 25 stays, 26 becomes 23. The match is on the whole name, as "Rotis" keeps both
        // name and size; with no family found, Arial is used at full size.
        QTest::newRow("21 kept") << "RotisSansSerif" << 21.0 << "Arial Narrow" << 21;
        QTest::newRow("25 kept") << "RotisSansSerif" << 25.0 << "Arial Narrow" << 25;
        QTest::newRow("26 lowered") << "RotisSansSerif" << 26.0 << "Arial Narrow" << 23;
        QTest::newRow("42 lowered") << "RotisSansSerif" << 42.0 << "Arial Narrow" << 39;
        QTest::newRow("other family") << "Rotis" << 42.0 << "Rotis" << 42;
        QTest::newRow("no family") << "" << 42.0 << "Arial" << 42;
    }
    void narrowFamilyRule()
    {
        QFETCH(QString, family);
        QFETCH(double, size);
        QFETCH(QString, family_after);
        QFETCH(int, pixelSize);
        // Answers for id 4242 alone, so the expected family can come only from the fontId set
        // below. An empty list stands for a font file that gave no family.
        Font::setFamilyLookup([family](int id) {
            return id == 4242 && !family.isEmpty() ? QStringList {family} : QStringList();
        });
        font_beschreibung d = SyntheticSkin::font(0);
        d.fontId = 4242;
        d.sizeNormal = size;
        Font f;
        f.init(d);
        QCOMPARE(f.family(), family_after);
        QCOMPARE(f.pixelSize(), pixelSize);
        // The lowered value is stored in the description itself, not just applied to the QFont;
        // the hover size is left as described.
        QCOMPARE(f.sizeNormal(), double(pixelSize));
        QCOMPARE(f.sizeHover(), d.sizeHover);
        if (family == "RotisSansSerif")
            QCOMPARE(f.families(), QStringList {"Arial Narrow"});
    }

    // Copying applies the narrow rule again to the size already lowered. Each generation loses
    // another 3 pixels: 42 becomes 39 in the font, 36 in its copy and 33 in the copy of that copy.
    // Passing such a font by value therefore changes how large its text is.
    void copyIsLoweredAgain()
    {
        Font::setFamilyLookup([](int) { return QStringList {QStringLiteral("RotisSansSerif")}; });
        font_beschreibung d = SyntheticSkin::font(0);
        d.sizeNormal = 42;
        Font shared;
        shared.init(d);
        QCOMPARE(shared.pixelSize(), 39);
        Font copy(shared);
        QCOMPARE(copy.pixelSize(), 36);
        QCOMPARE(copy.family(), QStringLiteral("Arial Narrow"));
        Font copyOfCopy(copy);
        QCOMPARE(copyOfCopy.pixelSize(), 33);
    }

    void copyKeepsStatusAndDescription()
    {
        Font *shared = kit->rm()->GetFont(5);
        shared->setStatus(1);
        Font copy(*shared);
        // Resetting the shared font after the copy proves that the two are independent: the copy
        // must keep the hover status, size and colour it was taken with.
        shared->setStatus(0);
        QCOMPARE(copy.status(), 1);
        QCOMPARE(copy.pixelSize(), int(SyntheticSkin::font(5).sizeHover));
        QCOMPARE(copy.GetColor(), SyntheticSkin::font(5).colorHover);
        QCOMPARE(copy.capitalization(), QFont::AllUppercase);
        QCOMPARE(copy.descriptionText(), QStringLiteral("synthetic 5"));
        QCOMPARE(copy.family(), QStringLiteral("DejaVu Sans"));
    }
};

VELMORA_TEST_MAIN(ResourceManagerTest)
#include "tst_resourcemanager.moc"

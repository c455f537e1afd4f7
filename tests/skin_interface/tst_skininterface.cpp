// First include on purpose: the shared header must compile on its own.
#include "skin_interface/SkinInterface.h"

#include "RecordingSkinLayout.h"
#include "TestMain.h"

#include <QStringList>
#include <memory>

using RecordingLayout = velmora::test::RecordingSkinLayout;

// A miniature plug-in, defined the way a real one defines its exports.
VELMORA_SKIN_EXPORT QRect getResourceRect(unsigned int resourceId)
{
    // An id below 370 becomes the x of a 10 by 5 rectangle, so 369 gives (369, 0, 10, 5). From 370
    // on, the negative width and height make the rectangle invalid. The bound also keeps the
    // unsigned id within int range for the cast.
    return resourceId < 370 ? QRect(int(resourceId), 0, 10, 5) : QRect(-1, -1, -1, -1);
}
// layoutCallsReachTheView compares these calls one by one and in this order, so a changed value or
// a moved line here needs the same change in its expected list.
VELMORA_SKIN_EXPORT void SetupElements(cSkinLayoutInterface *view)
{
    view->SetDimensionMainWindow(930, 647, 1400, 1800);
    view->AddButton(1, 50, 162, nullptr, true);
    view->AddExtraButton(336, 25, 300, false);
    view->SetEquilizer(39, 101);
    view->SetTimebar(39, 156);
    view->SetVolume(195, 177);
    view->AddLabel(1, 0, true, QRect(38, 58, 200, 20), Qt::AlignLeft);
    view->SetParam(QStringLiteral("MAIN-Pos"), QStringLiteral("0,56"));
}
// Each call allocates a new image that the caller must delete. Its pixels are left uninitialised,
// so a test may rely on its size and format but not on its content.
VELMORA_SKIN_EXPORT QImage *getResourceImage()
{
    return new QImage(4, 4, QImage::Format_ARGB32);
}
VELMORA_SKIN_EXPORT int getAnimFrameCount(int resourceId)
{
    return resourceId == 195 ? 8 : 1;
}
// Sets only the three sizes and the disabled colour; id 2 gives 10 + 2 = 12. The remaining fields
// keep the record's own defaults, which recordsCrossTheBoundary checks.
VELMORA_SKIN_EXPORT font_beschreibung getFontDescription(unsigned int fontId)
{
    font_beschreibung font;
    font.sizeNormal = font.sizeHover = font.sizePressed = 10 + fontId;
    font.colorDisabled = QColor(QStringLiteral("#c4c4c4"));
    return font;
}
VELMORA_SKIN_EXPORT skin_version getVersionInfo()
{
    // The values are matched by position: version, modulId, name.
    return {QStringLiteral("3.03.7"), QStringLiteral("2011011"), QStringLiteral("Test Skin")};
}
// Does nothing when called, but its address fills a slot that isComplete() needs.
VELMORA_SKIN_EXPORT void onSkinButton(int) { }
// Only menu 0 has an entry, and the caller owns it; any other id gives null. The position field is
// not set here, so the test sees its default of 0.
VELMORA_SKIN_EXPORT skinDependNavi *getSkinDependNavi(int menuId)
{
    if (menuId != 0)
        return nullptr;
    auto *navi = new skinDependNavi;
    navi->title = QStringLiteral("Edition");
    navi->group = 4;
    navi->sql = QStringLiteral("select 1 ");
    return navi;
}
VELMORA_SKIN_EXPORT int hasSkinDependProgrammRequest()
{
    return 1;
}

class SkinInterfaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Ties the name list to the table's layout: the total size rules out extra fields or padding,
    // and the addresses of the first and last pointers fix both ends. With 8-byte pointers that is
    // 72 bytes, the last one at offset 64.
    void hookNamesAreInFieldOrder()
    {
        QStringList names;
        for (const char *name : SkinHookNames)
            names << QLatin1String(name);
        QCOMPARE(names,
            (QStringList {QStringLiteral("getResourceRect"), QStringLiteral("SetupElements"),
                QStringLiteral("getResourceImage"), QStringLiteral("getAnimFrameCount"),
                QStringLiteral("getFontDescription"), QStringLiteral("getVersionInfo"),
                QStringLiteral("onSkinButton"), QStringLiteral("getSkinDependNavi"),
                QStringLiteral("hasSkinDependProgrammRequest")}));
        // Nine function pointers and nothing else, in the names' order.
        QCOMPARE(sizeof(SKIN_HOOKS), 9 * sizeof(void (*)()));
        SKIN_HOOKS hooks;
        QCOMPARE(
            static_cast<const void *>(&hooks.getResourceRect), static_cast<const void *>(&hooks));
        QVERIFY(static_cast<const void *>(&hooks.hasSkinDependProgrammRequest) ==
            static_cast<const void *>(
                reinterpret_cast<const char *>(&hooks) + 8 * sizeof(void (*)())));
    }

    void hooksStartEmptyAndNeedAllNine()
    {
        // Declared without an initialiser, so the null pointers checked below must come from the
        // struct's own member defaults.
        SKIN_HOOKS hooks;
        QVERIFY(!hooks.isComplete());
        QVERIFY(
            !hooks.getResourceRect && !hooks.onSkinButton && !hooks.hasSkinDependProgrammRequest);
        hooks = completeHooks();
        QVERIFY(hooks.isComplete());
        // A single gap in an otherwise full table must be enough to make it incomplete.
        hooks.getSkinDependNavi = nullptr;
        QVERIFY(!hooks.isComplete());
    }

    // Runs the plug-in's setup through the function pointer and compares the recorder's text
    // lines. Flags appear as 1 or 0, and the label's closing 1 is the value of Qt::AlignLeft.
    void layoutCallsReachTheView()
    {
        RecordingLayout view;
        SKIN_HOOKS hooks = completeHooks();
        hooks.SetupElements(&view);
        QCOMPARE(view.calls,
            (QStringList {
                QStringLiteral("dim 930 647 1400 1800"),
                QStringLiteral("button 1 50 162 1 1"),
                QStringLiteral("extra 336 25 300 0"),
                QStringLiteral("equaliser 39 101"),
                QStringLiteral("timebar 39 156"),
                QStringLiteral("volume 195 177"),
                QStringLiteral("label 1 0 1 38,58,200,20 1"),
                QStringLiteral("param MAIN-Pos=0,56"),
            }));
    }

    void layoutOperationsAnswerZero()
    {
        RecordingLayout layout;
        // Calling through the interface type uses the signatures a plug-in sees, not those of the
        // recorder.
        cSkinLayoutInterface &view = layout;
        QCOMPARE(view.AddButton(3, 0, 0, nullptr, false), 0);
        QCOMPARE(view.AddExtraButton(336, 0, 0, false), 0);
        QCOMPARE(view.AddLabel(2, 2, false, QRect(), Qt::AlignRight), 0);
        QCOMPARE(view.SetEquilizer(0, 0), 0);
        QCOMPARE(view.SetTimebar(0, 0), 0);
        QCOMPARE(view.SetVolume(0, 0), 0);
    }

    void recordsCrossTheBoundary()
    {
        const SKIN_HOOKS hooks = completeHooks();
        const skin_version version = hooks.getVersionInfo();
        QCOMPARE(version.version, QStringLiteral("3.03.7"));
        QCOMPARE(version.modulId, QStringLiteral("2011011"));
        QCOMPARE(version.name, QStringLiteral("Test Skin"));

        // The hook hands over ownership, so the smart pointer frees the entry even when a later
        // check returns early.
        std::unique_ptr<skinDependNavi> navi(hooks.getSkinDependNavi(0));
        QVERIFY(navi);
        QCOMPARE(navi->position, 0);
        QCOMPARE(navi->group, 4);
        QVERIFY(!hooks.getSkinDependNavi(1));

        const font_beschreibung font = hooks.getFontDescription(2);
        QCOMPARE(font.sizeNormal, 12.0);
        // A colour the plug-in leaves alone arrives invalid, which tells it apart from a chosen
        // one such as the disabled colour below.
        QVERIFY(!font.colorNormal.isValid());
        QCOMPARE(font.colorDisabled, QColor(0xc4, 0xc4, 0xc4));
        QCOMPARE(font.letterSpacing, 100);
        QCOMPARE(font.styleStrategy, 128);
        QCOMPARE(font.capitalization, 0);
        QVERIFY(!font.underline);

        std::unique_ptr<QImage> image(hooks.getResourceImage());
        QVERIFY(image && !image->isNull());
        // 369 is the highest id that still has a rectangle.
        QCOMPARE(hooks.getResourceRect(369), QRect(369, 0, 10, 5));
        QCOMPARE(hooks.getAnimFrameCount(195), 8);
        QCOMPARE(hooks.hasSkinDependProgrammRequest(), 1);
    }

private:
    // Assigning each export to its typed field makes the compiler check the signatures. The table
    // is returned by value, so a test can clear a pointer without affecting the others. A hook
    // added to the struct needs a line here too.
    static SKIN_HOOKS completeHooks()
    {
        SKIN_HOOKS hooks;
        hooks.getResourceRect = &getResourceRect;
        hooks.SetupElements = &SetupElements;
        hooks.getResourceImage = &getResourceImage;
        hooks.getAnimFrameCount = &getAnimFrameCount;
        hooks.getFontDescription = &getFontDescription;
        hooks.getVersionInfo = &getVersionInfo;
        hooks.onSkinButton = &onSkinButton;
        hooks.getSkinDependNavi = &getSkinDependNavi;
        hooks.hasSkinDependProgrammRequest = &hasSkinDependProgrammRequest;
        return hooks;
    }
};

VELMORA_TEST_MAIN(SkinInterfaceTest)
#include "tst_skininterface.moc"

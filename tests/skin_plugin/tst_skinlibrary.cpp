/*
 * Loads the built skin plug-in and several fake ones through SkinLibrary and checks what a load,
 * an unload or a refusal leaves behind. A load returns an empty string on success and the reason
 * otherwise, so the tests compare messages as well as state. Libraries, the resource tree and the
 * environment belong to the whole process, so a test that left a plug-in loaded would disturb
 * those after it. The fakes report through an environment variable which of their entry points
 * were called.
 */
#include "SkinPluginKit.h"
#include "TestMain.h"

#include "skin_interface/SkinLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>

using velmora::test::builtSkinPlugin;
using velmora::test::loadBuiltSkin;

namespace
{

// The variant is the last part of the file name: "old" gives libfakeskin_old.so in the folder set
// at build time.
QString fakeSkin(const char *variant)
{
    return QStringLiteral(VELMORA_FAKE_SKIN_DIR "/libfakeskin_%1.so").arg(QLatin1String(variant));
}

QByteArray fakeCalls()
{
    // Empty when the variable is unset, which is how a row shows that no entry point was called.
    return qgetenv("VELMORA_FAKE_SKIN_CALLS");
}

} // namespace

class SkinLibraryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so calls recorded for one refused plug-in
    // cannot be counted for the next.
    void init() { qunsetenv("VELMORA_FAKE_SKIN_CALLS"); }

    void builtPluginResolvesAllNine()
    {
        SkinLibrary library;
        QVERIFY(loadBuiltSkin(library));
        QVERIFY(library.isLoaded());
        QCOMPARE(QFileInfo(library.fileName()).fileName(), QStringLiteral("liborvikSkin.so"));
        const SKIN_HOOKS &hooks = library.hooks();
        QVERIFY(hooks.getResourceRect && hooks.SetupElements && hooks.getResourceImage &&
            hooks.getAnimFrameCount && hooks.getFontDescription && hooks.getVersionInfo &&
            hooks.onSkinButton && hooks.getSkinDependNavi && hooks.hasSkinDependProgrammRequest);
        QCOMPARE(library.version().version, QStringLiteral("3.03.7"));
        QCOMPARE(library.version().modulId, QStringLiteral("2011011"));
        QCOMPARE(library.version().name, QStringLiteral("radio orvik Vevarero Skin"));
    }

    // Only the nine entry points leave the library; its own functions stay inside.
    void nothingElseIsExported()
    {
        // A plain QLibrary is used because it can look up arbitrary symbol names, past the fixed
        // set of hooks.
        QLibrary library(builtSkinPlugin());
        QVERIFY(library.load());
        for (const char *name : SkinHookNames)
            QVERIFY2(library.resolve(name), name);
        // The resource initialiser is tried under its mangled C++ name and its plain name, since
        // either form would expose it.
        for (const char *inner : {"_Z24qInitResources_orvikSkinv", "_Z20qInitResources_fontsv",
                 "qInitResources_orvikSkin", "SkinInterfaceMajor"})
            QVERIFY2(!library.resolve(inner), inner);
        // The QLibrary destructor does not unload, and the next test begins by requiring that the
        // resource tree is absent.
        library.unload();
    }

    // The resource tree comes and goes with the library.
    void resourcesLiveAsLongAsTheLibrary()
    {
        QVERIFY(!QFile::exists(QStringLiteral(":/channel_scrollbar")));
        {
            SkinLibrary library;
            QVERIFY(loadBuiltSkin(library));
            QVERIFY(QFile::exists(QStringLiteral(":/channel_scrollbar")));
            QVERIFY(QFile::exists(QStringLiteral(":/skin")));
            library.unload();
            QVERIFY(!library.isLoaded());
            // The hooks must be cleared on unload, as they would otherwise point into code that is
            // no longer mapped.
            QVERIFY(!library.hooks().getVersionInfo);
            QVERIFY(!QFile::exists(QStringLiteral(":/channel_scrollbar")));
            // Loading again registers the tree again.
            QVERIFY(loadBuiltSkin(library));
            QVERIFY(QFile::exists(QStringLiteral(":/skin")));
        }
        // No unload was called after the second load, so this holds only if the destructor of
        // SkinLibrary unloads.
        QVERIFY(!QFile::exists(QStringLiteral(":/skin")));
    }

    void refusedPlugins_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QByteArray>("calls");
        // The empty calls column fixes the order of checks: missing entry points are found before
        // the version is asked for.
        QTest::newRow("without onSkinButton")
            << fakeSkin("incomplete") << QStringLiteral("it lacks the entry points onSkinButton")
            << QByteArray();
        QTest::newRow("older interface")
            << fakeSkin("old")
            << QStringLiteral("its version \"2.1.0\" was built for skin interface 2, this program "
                              "uses interface 3")
            << QByteArray("getVersionInfo");
        QTest::newRow("two-part version")
            << fakeSkin("short")
            << QStringLiteral("its version \"3.03\" is not three decimal numbers joined by \".\"")
            << QByteArray("getVersionInfo");
    }
    void refusedPlugins()
    {
        QFETCH(QString, path);
        QFETCH(QString, cause);
        QFETCH(QByteArray, calls);
        // Without this, a fake that was not built would show up as a confusing difference between
        // two messages.
        QVERIFY2(QFile::exists(path), qPrintable(path));
        SkinLibrary library;
        const QString message = library.load(path);
        QCOMPARE(message, QStringLiteral("The skin plug-in %1 is refused: %2").arg(path, cause));
        QVERIFY(!library.isLoaded());
        QVERIFY(library.fileName().isEmpty());
        QVERIFY(!library.hooks().getResourceRect && !library.hooks().getVersionInfo);
        QVERIFY(library.version().version.isEmpty());
        // Nothing but the version was asked of it.
        QCOMPARE(fakeCalls(), calls);
    }

    // A refusal leaves no trace of the plug-in loaded before it.
    void refusalReplacesAnEarlierPlugin()
    {
        SkinLibrary library;
        QVERIFY(loadBuiltSkin(library));
        QVERIFY(!library.load(fakeSkin("old")).isEmpty());
        QVERIFY(!library.isLoaded());
        QVERIFY(!library.hooks().getResourceRect);
        // The tree came from the earlier plug-in, so its absence shows that the refused load also
        // unloaded that one.
        QVERIFY(!QFile::exists(QStringLiteral(":/skin")));
    }

    void missingFileIsReportedWithItsName()
    {
        SkinLibrary library;
        const QString path = QStringLiteral(VELMORA_FAKE_SKIN_DIR "/libno_such_skin.so");
        const QString message = library.load(path);
        // Only the start is compared; what follows the colon is left open and printed on failure.
        QVERIFY2(
            message.startsWith(QStringLiteral("The skin plug-in %1 cannot be loaded: ").arg(path)),
            qPrintable(message));
        QVERIFY(!library.isLoaded());
    }

    void versionForms_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("edition") << QStringLiteral("3.03.7") << true;
        QTest::newRow("large parts") << QStringLiteral("3.120.4711") << true;
        QTest::newRow("other major") << QStringLiteral("4.0.0") << false;
        QTest::newRow("two parts") << QStringLiteral("3.03") << false;
        QTest::newRow("four parts") << QStringLiteral("3.0.0.1") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("letters") << QStringLiteral("3.0.x") << false;
        // QString's number conversion skips leading blanks, so converting " 0" alone would not
        // reject this.
        QTest::newRow("blank inside") << QStringLiteral("3. 0.1") << false;
        // U+0663 is the Arabic-Indic digit three, which QChar::isDigit accepts, so the check has
        // to insist on ASCII digits.
        QTest::newRow("other digits") << QStringLiteral("\u0663.0.1") << false;
    }
    void versionForms()
    {
        QFETCH(QString, version);
        QFETCH(bool, accepted);
        QCOMPARE(SkinLibrary::versionProblem(version).isEmpty(), accepted);
    }

    void theBuiltPluginIsInTheDataFolder()
    {
        QCOMPARE(QFileInfo(builtSkinPlugin()).absolutePath(),
            QFileInfo(QStringLiteral(VELMORA_BUILD_DATA_DIR "/skins")).absoluteFilePath());
        // The program loads it by its library name from there.
        SkinLibrary library;
        // The name has neither the "lib" prefix nor the ".so" suffix, so the loader has to add
        // them.
        QCOMPARE(
            library.load(QStringLiteral(VELMORA_BUILD_DATA_DIR "/skins/orvikSkin")), QString());
    }
};

VELMORA_TEST_MAIN(SkinLibraryTest)
#include "tst_skinlibrary.moc"

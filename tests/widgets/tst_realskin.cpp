/*
 * Loads the built skin plug-in from the build's data directory, hands its hooks to the resource
 * manager singleton and compares what the manager then answers with what the plug-in says itself.
 * Loading and Init run once in initTestCase(), and the tests after it read the shared manager
 * without changing it. Reports raised on the way are gathered in m_reports, so that a later test
 * can demand that there were none.
 */
#include "TestMain.h"

#include "skin_interface/SkinLibrary.h"
#include "widgets/Font.h"
#include "widgets/cResourceManager.h"

#include <QFontInfo>
#include <QTest>
#include <QToolTip>

// The resource manager over the shipped skin plug-in, as the program binds it.
class RealSkinTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Set before Init(), so that a report raised while the skin is read already lands in the
        // list.
        cResourceManager::setReporter([this](const QString &title, const QString &text) {
            m_reports << title + QLatin1Char('|') + text;
        });
        // load() answers with an error text; an empty string means success, and a failure shows
        // that text in the test log.
        QCOMPARE(
            m_library.load(QStringLiteral(VELMORA_BUILD_DATA_DIR "/skins/orvikSkin")), QString());
        cResourceManager::instance()->Init(&m_library.hooks());
    }

    void cleanupTestCase()
    {
        // The manager goes while m_library, whose hooks it was given, is still alive; the reporter
        // is cleared because it captures this.
        cResourceManager::delete_instance();
        cResourceManager::setReporter({});
    }

    void sheetAndEveryRectangleArrive()
    {
        cResourceManager *rm = cResourceManager::instance();
        QVERIFY(rm->hasSheet());
        QVERIFY(m_reports.isEmpty());
        int defined = 0;
        for (int id = 0; id < cResourceManager::ResourceCount; ++id) {
            const QRect r = m_library.hooks().getResourceRect(id);
            // The plug-in answers (-1, -1, -1, -1) for an id it does not define, and the manager
            // must pass on even that value unchanged.
            const bool pluginDefines = r != QRect(-1, -1, -1, -1);
            QCOMPARE(rm->resourceRect(id), r);
            if (pluginDefines)
                ++defined;
        }
        QVERIFY2(defined > 300, qPrintable(QString::number(defined)));
        // The play button draws real pixels from the sheet.
        QVERIFY(!rm->GetResourceImage(1).isNull());
    }

    // Qt's own tooltips look like the skin's: its tooltip font on the skin's grey.
    void qtToolTipsTakeTheSkinsLook()
    {
        const Font *font = cResourceManager::instance()->GetFont(cResourceManager::ToolTipFont);
        QCOMPARE(
            QToolTip::palette().color(QPalette::ToolTipBase), cResourceManager::ToolTipBackground);
        QCOMPARE(QToolTip::palette().color(QPalette::ToolTipText), font->GetColor());
        QCOMPARE(QToolTip::font().family(), font->family());
    }

    void everyFontHasAFamily()
    {
        for (int id = 0; id < cResourceManager::FontCount; ++id) {
            Font *font = cResourceManager::instance()->GetFont(id);
            QVERIFY(font);
            QVERIFY2(!font->family().isEmpty(), qPrintable(QString::number(id)));
        }
    }

    // The extra-bold file belongs to a larger family: its own face must be the one drawn.
    void extraBoldFaceIsDrawnBold()
    {
        // Without this flag the loop would pass without checking anything if no font had the
        // extra-bold family.
        bool seen = false;
        for (int id = 0; id < cResourceManager::FontCount; ++id) {
            Font *font = cResourceManager::instance()->GetFont(id);
            if (!font->family().contains(QStringLiteral("Extrabold"), Qt::CaseInsensitive))
                continue;
            seen = true;
            // family() is just the name asked for; QFontInfo tells which face the font system
            // really matched, so a silent substitute fails here.
            QVERIFY2(QFontInfo(*font).family().contains(
                         QStringLiteral("Extrabold"), Qt::CaseInsensitive),
                qPrintable(QFontInfo(*font).family()));
        }
        QVERIFY(seen);
    }

private:
    SkinLibrary m_library;
    QStringList m_reports;
};

VELMORA_TEST_MAIN(RealSkinTest)
#include "tst_realskin.moc"

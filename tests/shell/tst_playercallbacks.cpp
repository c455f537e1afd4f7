// The main window's answers to what arrives from outside: a configured cloud account asked for
// its figures at start and its lists refreshed after them, and the notices of a podcast that an
// extern command subscribed.

#include "PlayerWindowKit.h"
#include "TestMain.h"

#include "browse/models/FilterManager.h"
#include "recording/cPodcast.h"
#include "shell/Player.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"

#include <QPointer>
#include <QSignalSpy>

using namespace velmora::test;

namespace
{

// Being a QByteArray, it turns the + in front of each scripted body into a joining of bytes; two
// bare string literals could not be added.
const QByteArray kDecl = "<?xml version=\"1.0\"?>";

// The shown popups whose title is the German text of `key`.
QList<PlayerPopup *> popupsTitled(const char *key)
{
    // The key is looked up in the translation context of Player, so it has to be one that class
    // translates.
    const QString title = Player::tr(key);
    QList<PlayerPopup *> found;
    // This list also holds hidden widgets, so the visibility check below keeps a closed popup that
    // still exists from being counted.
    for (QWidget *w : QApplication::allWidgets()) {
        auto *popup = qobject_cast<PlayerPopup *>(w);
        if (popup && popup->isVisible() &&
            popup->titleLabel()->text().compare(title, Qt::CaseInsensitive) == 0)
            found << popup;
    }
    return found;
}

} // namespace

// One window and one scripted service serve all tests here. Qt Test runs the slots in the order
// they are declared, so the start-up requests are checked before any podcast is loaded.
class PlayerCallbacksTest : public QObject
{
    Q_OBJECT

    PlayerWindowKit m_kit;

private Q_SLOTS:
    void initTestCase()
    {
        m_kit.prepare(this);
        // A failed check inside a helper leaves only that helper, so the failure has to be asked
        // for here before going on.
        if (QTest::currentTestFailed())
            return;
        // An account the user configured in an earlier run.
        Database *db = Database::instance();
        // The account and both answers have to be in place before showWindow(), because the
        // requests under test are sent at start.
        QVERIFY(db->SetDBSettingsBool(QStringLiteral("CFG_Internet_use_cloud"), true));
        QVERIFY(db->SetDBSettings(
            QStringLiteral("CFG_Internet_cloud_user"), QStringLiteral("u"), true));
        QVERIFY(db->SetDBSettings(Database::CloudPasswordKey, QStringLiteral("p"), true));
        m_kit.service.onRequest("getCloudSpace",
            ServiceAnswer::xml(kDecl +
                "<getCloudSpaceResp><quota>36000</quota><used>100</used><planned>200</planned>"
                "<status>0</status></getCloudSpaceResp>"));
        m_kit.service.onRequest("getRecordingsList",
            ServiceAnswer::xml(kDecl +
                "<getRecordingsListResp><quota>36000</quota><used>100</used><planned>200"
                "</planned><status>0</status></getRecordingsListResp>"));
        m_kit.showWindow();
    }

    void configuredCloudAccountIsAskedAtStartAndItsListsFollow()
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_kit.service.requests("getCloudSpace").size(), 1, 10000);
        QString quota, used, planned;
        // Each poll reads the figures again through the comma expression and then compares the
        // quota; the outer parentheses keep its commas from splitting the macro's arguments.
        QTRY_VERIFY_WITH_TIMEOUT(
            (Database::instance()->GetCloudStatus(quota, used, planned), quota == "36000"), 10000);
        // Both lists, once each: the later figures of the list answers meet the lists' pause.
        QTRY_COMPARE_WITH_TIMEOUT(m_kit.service.requests("getRecordingsList").size(), 2, 10000);
        // Leaves time for a surplus request: a third one would add an entry to the filters below
        // and fail the comparison.
        QTest::qWait(500);
        QStringList filters;
        // Takes the one character after the eight of the tag, so "<filter>2" yields "2".
        for (const ServiceRequest &r : m_kit.service.requests("getRecordingsList"))
            filters << QString::fromUtf8(r.document.mid(r.document.indexOf("<filter>") + 8, 1));
        // The two lists may be asked for in either order.
        filters.sort();
        QCOMPARE(filters, QStringList({"1", "2"}));
    }

    void podcastSubscribedByCommandIsShown_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("feed read") << true;
        QTest::newRow("feed missing") << false;
    }
    void podcastSubscribedByCommandIsShown()
    {
        QFETCH(bool, readable);
        // Each row has its own path, so the answer scripted for one cannot serve the other.
        const QByteArray path = readable ? "/feed-ok" : "/feed-gone";
        if (readable)
            m_kit.service.onPath(path,
                ServiceAnswer::plain(kDecl +
                        "<rss version=\"2.0\"><channel><title>Neu</title><item><title>Eins"
                        "</title><enclosure url=\"http://127.0.0.1:9/1.mp3\"/></item></channel>"
                        "</rss>",
                    "application/rss+xml"));
        else
            m_kit.service.onPath(path, ServiceAnswer::withStatus(404));
        // As the podcast command hands a feed nobody listed yet to the window.
        QVERIFY(Database::instance()->SetDBSettings(
            QStringLiteral("PODCAST_SETTING"), QStringLiteral("2"), true));
        auto *podcast = new cPodcast;
        podcast->setParent(this);
        // Watching begins before the load, so its outcome cannot be missed.
        m_kit.player->watchNewPodcast(podcast);
        podcast->podcast_status = 1;
        podcast->url = m_kit.service.url(QString::fromLatin1(path));
        podcast->LoadFromUrl();
        const char *shown =
            readable ? "TEXT_POPUP_PODOWN_OK_TITEL" : "TEXT_POPUP_PODCAST_ABO_FAIL_TITEL";
        const char *other =
            readable ? "TEXT_POPUP_PODCAST_ABO_FAIL_TITEL" : "TEXT_POPUP_PODOWN_OK_TITEL";
        QTRY_COMPARE_WITH_TIMEOUT(popupsTitled(shown).size(), 1, 10000);
        // Checked only once the expected popup is up, when the outcome is known.
        QVERIFY(popupsTitled(other).isEmpty());
        if (readable)
            QCOMPARE(FilterManager::instance()->currentGroup(), FilterManager::MyPodcastsGroup);
        // A success popup left open would fail the "feed missing" row, which demands that none is
        // shown.
        for (PlayerPopup *popup : popupsTitled(shown))
            popup->closePopup();
        QTRY_VERIFY(popupsTitled(shown).isEmpty());
    }
};

VELMORA_TEST_MAIN(PlayerCallbacksTest)
#include "tst_playercallbacks.moc"

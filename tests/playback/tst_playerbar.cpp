// The player control reaches no widget: what it shows and asks goes through the installed player
// bar, here one that writes down every call.

#include "HostSlots.h"

#include "../recording/RecordingKit.h"
#include "TestMain.h"

#include "playback/PlayerBar.h"
#include "playback/PlayerControl.h"

#include <QDir>
#include <QRegularExpression>

using namespace velmora::test;

namespace
{

// Every call as one line; answers nothing and plays nothing itself.
class RecordingBar : public PlayerBar
{
public:
    // One line per call, in call order, so a test can check that a call came, that it came last,
    // or that it was the only one.
    QStringList calls;

    void changeSelection(int buttonId, Selection change) override
    {
        // The enum is written as its number: button 184 with the Selection of value 1 gives
        // "selection 184 1".
        calls << QStringLiteral("selection %1 %2").arg(buttonId).arg(int(change));
    }
    void setButtonVisible(int buttonId, bool visible) override
    {
        // arg() takes a bool as an integer, so the line ends in 1 or 0, never in "true" or
        // "false".
        calls << QStringLiteral("button visible %1 %2").arg(buttonId).arg(visible);
    }
    void setLabelText(int labelId, const QString &text) override
    {
        // The text goes in last, so a "%1" inside it stays as it is. An empty text leaves "label 1
        // " with nothing after the space.
        calls << QStringLiteral("label %1 %2").arg(labelId).arg(text);
    }
    void setLabelVisible(int labelId, bool visible) override
    {
        calls << QStringLiteral("label visible %1 %2").arg(labelId).arg(visible);
    }
    void setLabelAnimated(int labelId, bool animated) override
    {
        calls << QStringLiteral("animated %1 %2").arg(labelId).arg(animated);
    }
    void setTimebarEnabled(bool enabled) override
    {
        calls << QStringLiteral("timebar enabled %1").arg(enabled);
    }
    void setTimebarSeeking(bool seeking) override
    {
        calls << QStringLiteral("timebar seeking %1").arg(seeking);
    }
    void resetTimebar() override { calls << QStringLiteral("timebar reset"); }
    void showItemPanel(int id, int type) override
    {
        calls << QStringLiteral("panel %1 %2").arg(id).arg(type);
    }
    void fetchStationAndPlay(int channelId) override
    {
        calls << QStringLiteral("fetch %1").arg(channelId);
    }
    void closeWindow() override { calls << QStringLiteral("close"); }
};

} // namespace

// The tests share one store, one bar and one control, so the control's state carries over from
// test to test; only the recorded calls start afresh.
class PlayerBarTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreInstance> m_store;
    RecordingBar m_bar;
    // Not owned here: the instance is released through delete_instance().
    PlayerControl *m_control = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        m_store = std::make_unique<StoreInstance>();
        // Installed before the control is fetched, so that a call made during its creation would
        // already land in m_bar.
        PlayerBar::install(&m_bar);
        m_control = PlayerControl::instance();
    }

    void cleanupTestCase()
    {
        // The control goes while m_store and m_bar still exist, as both are members that outlive
        // this slot.
        PlayerControl::delete_instance();
        resetModelSlots();
    }

    // QtTest runs this before each test function, which also drops whatever initTestCase()
    // recorded.
    void init() { m_bar.calls.clear(); }

    void stopShowsAStoppedBar()
    {
        m_control->pressButton(PlayerControl::StopButton);
        QCOMPARE(m_control->getStatus(), int(PlayerControl::Stopped));
        // Only the presence of these calls is checked, not their order; a failure names the
        // missing one.
        for (const char *call : {"timebar enabled 0", "timebar seeking 0", "timebar reset",
                 "selection 184 1", "animated 0 0"})
            QVERIFY2(m_bar.calls.contains(QLatin1String(call)), call);
    }

    // A station the store knows without streams: its name and panel are shown, and the window
    // is asked to fetch it.
    void stationWithoutStreamsIsHandedToTheWindow()
    {
        addStation(*m_store, 71, QStringLiteral("Ohne Strom"), {});
        m_control->playChannel(71);
        QVERIFY(m_bar.calls.contains(QStringLiteral("label visible 4 1")));
        QVERIFY(m_bar.calls.contains(QStringLiteral("button visible 3 1")));
        QVERIFY(m_bar.calls.contains(QStringLiteral("panel 71 0")));
        // Needs a visible character right after "label 1 ", so an empty text does not count, and
        // neither does a "label visible 1 1" line.
        QVERIFY(!m_bar.calls.filter(QRegularExpression(QStringLiteral("^label 1 \\S"))).isEmpty());
        // The fetch has to be the last call, after the name and panel are shown.
        QCOMPARE(m_bar.calls.last(), QStringLiteral("fetch 71"));
    }

    void windowButtonsGoToTheBar()
    {
        m_control->pressButton(PlayerControl::CloseButton);
        // Compares the whole list, so any further call to the bar fails the test.
        QCOMPARE(m_bar.calls, QStringList {QStringLiteral("close")});
    }

    // Without an installed bar nothing is shown and every question stays unanswered.
    void plainBarAnswersNothing()
    {
        PlayerBar::install(nullptr);
        PlayerBar *plain = PlayerBar::installed();
        QVERIFY(plain != &m_bar);
        // 0 is neither of the numbers passed with the two answers, 1 and 2.
        QCOMPARE(plain->askQuestion(QStringLiteral("Frage"), QStringLiteral("Text"), 1,
                     QStringLiteral("Ja"), 2, QStringLiteral("Nein")),
            0);
        QVERIFY(
            plain->chooseFiles(QStringLiteral("Dateien"), QDir::tempPath(), QString()).isEmpty());
        QVERIFY(!plain->playAfterSplash());
        // Puts the recorder back for whatever runs after this test.
        PlayerBar::install(&m_bar);
    }
};

VELMORA_TEST_MAIN(PlayerBarTest)
#include "tst_playerbar.moc"

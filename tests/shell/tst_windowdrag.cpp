// Moving the frameless main window with the pointer, in the real window: a drag begins only when
// the pointer moves with the button held after a press on the window's background, and ends with
// the release. A quick tap, or a click on a control or an overlay, leaves the window in place.

#include "PlayerWindowKit.h"
#include "TestMain.h"

#include "playback/PlayerControl.h"

#include "browse/views/PlayerExtraScreen.h"
#include "settings/ConfigWizard.h"
#include "shell/Player.h"
#include "shell/PlayerView.h"
#include "widgets/Button.h"
#include "widgets/Label.h"

#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QWindow>

using namespace velmora::test;

namespace
{
// How far from the window's edge a press counts as the edge (a resize).
constexpr int kEdgeBand = 6;
} // namespace

class WindowDragTest : public QObject
{
    Q_OBJECT

    PlayerWindowKit m_kit;
    Player *m_player = nullptr;
    QList<Qt::Edges> m_drags;
    bool m_windowSystemTakes = true;

    QWindow *window() const { return m_player->windowHandle(); }

    bool isInside(const QPoint &p) const
    {
        return p.x() > kEdgeBand && p.y() > kEdgeBand && p.x() < m_player->width() - kEdgeBand &&
            p.y() < m_player->height() - kEdgeBand &&
            (m_player->mask().isEmpty() || m_player->mask().contains(p));
    }

    // A point (window coordinates) away from the edges where the pointer meets `widget` itself.
    QPoint pointOn(const QWidget *widget) const
    {
        const QRect area(widget->mapTo(m_player, QPoint(0, 0)), widget->size());
        for (int y = area.top() + 2; y < area.bottom(); y += 3) {
            for (int x = area.left() + 2; x < area.right(); x += 3) {
                const QPoint p(x, y);
                if (isInside(p) && m_player->childAt(p) == widget)
                    return p;
            }
        }
        return QPoint(-1, -1);
    }

    // A display text of the player bar.
    QLabel *displayLabel() const
    {
        const QList<QLabel *> labels =
            m_player->mainView->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        for (QLabel *label : labels) {
            if (label->isVisible() && pointOn(label).x() >= 0)
                return label;
        }
        return nullptr;
    }

    // The pointer at `global` (screen coordinates), with the left button held or not.
    void pointerTo(const QPoint &global)
    {
        QTest::mouseMove(window(), window()->mapFromGlobal(global));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_player = m_kit.prepareAndShow(this);
        if (!m_player)
            return;
        m_player->setWindowDrag([this](Qt::Edges edges) {
            m_drags << edges;
            return m_windowSystemTakes;
        });
    }

    void init()
    {
        m_drags.clear();
        m_windowSystemTakes = true;
        if (ConfigWizard *wizard = ConfigWizard::instance())
            wizard->hide();
        m_player->move(100, 100);
    }

    // A touchpad's tap: press and release a few milliseconds apart, the pointer still.
    void quickTapOnTheBackgroundDragsNothing()
    {
        const QPoint p = pointOn(m_player->mainView);
        QVERIFY(p.x() >= 0);
        const QPoint start = m_player->pos();
        QTest::mousePress(window(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, p, 3);
        pointerTo(window()->mapToGlobal(p) + QPoint(60, 40));
        QCOMPARE(m_drags, QList<Qt::Edges>());
        QCOMPARE(m_player->pos(), start);
    }

    void pressThenMoveWithTheButtonHeld_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("drags");
        QTest::newRow("player bar background") << "background" << 1;
        QTest::newRow("player bar display text") << "label" << 0;
        QTest::newRow("browse screen background") << "browse" << 1;
        QTest::newRow("a control") << "button" << 0;
        QTest::newRow("the first-run wizard's link") << "wizard" << 0;
    }
    void pressThenMoveWithTheButtonHeld()
    {
        QFETCH(QString, where);
        QFETCH(int, drags);
        QWidget *target = nullptr;
        QPointer<ConfigWizard> wizard;
        if (where == QLatin1String("background")) {
            target = m_player->mainView;
        } else if (where == QLatin1String("label")) {
            target = displayLabel();
        } else if (where == QLatin1String("browse")) {
            target = m_player->extraScreen;
        } else if (where == QLatin1String("button")) {
            target = m_player->mainView->GetButton(180);
        } else {
            wizard = ConfigWizard::instance();
            if (!wizard) {
                wizard = new ConfigWizard(m_player);
                wizard->resize(380, 270);
                wizard->init();
            }
            wizard->show();
            wizard->raise();
            const QList<Label *> links = wizard->findChildren<Label *>();
            for (Label *link : links) {
                if (link->focusPolicy() == Qt::StrongFocus && pointOn(link).x() >= 0)
                    target = link;
            }
        }
        QVERIFY(target);
        const QPoint p = pointOn(target);
        QVERIFY2(p.x() >= 0, qPrintable(where));
        const QPoint global = window()->mapToGlobal(p);

        QTest::mousePress(window(), Qt::LeftButton, {}, p);
        pointerTo(global + QPoint(2, 1)); // within the drag distance: not yet
        QCOMPARE(m_drags.size(), 0);
        pointerTo(global + QPoint(30, 12));
        pointerTo(global + QPoint(50, 20));
        QTest::mouseRelease(
            window(), Qt::LeftButton, {}, window()->mapFromGlobal(global + QPoint(50, 20)));
        QCOMPARE(m_drags.size(), drags);
        if (drags)
            QCOMPARE(m_drags.first(), Qt::Edges());
        if (wizard)
            wizard->hide();
    }

    void pressAtTheEdgeResizes()
    {
        const QRect view(
            m_player->mainView->mapTo(m_player, QPoint(0, 0)), m_player->mainView->size());
        QPoint p(-1, -1);
        for (int y = view.top() + kEdgeBand; y < view.bottom() - kEdgeBand && p.x() < 0; ++y) {
            const QPoint candidate(1, y);
            if (m_player->childAt(candidate) == m_player->mainView &&
                (m_player->mask().isEmpty() || m_player->mask().contains(candidate)))
                p = candidate;
        }
        if (p.x() < 0)
            QSKIP("the skin's player bar does not reach the window's left edge");
        QTest::mousePress(window(), Qt::LeftButton, {}, p);
        QCOMPARE(m_drags.size(), 0);
        pointerTo(window()->mapToGlobal(p) + QPoint(-30, 0));
        QTest::mouseRelease(window(), Qt::LeftButton, {}, p);
        QCOMPARE(m_drags, QList<Qt::Edges>({Qt::LeftEdge}));
    }

    // The window system takes the drag and, with it, the button's release, which never comes
    // here: the next click still reaches the control under the pointer (the close button used
    // to need several).
    void clickAfterTheWindowSystemTookTheDragReachesTheButton()
    {
        Button *button = m_player->mainView->GetButton(180);
        QVERIFY(button);
        QObject::disconnect(button, &Button::clicked, PlayerControl::instance(), nullptr);
        const auto reconnect = qScopeGuard([button] {
            QObject::connect(button, &Button::clicked, PlayerControl::instance(),
                &PlayerControl::on_btn_pressed);
        });
        QSignalSpy clicked(button, &Button::clicked);
        const QPoint p = pointOn(m_player->mainView);
        QVERIFY(p.x() >= 0);
        const QPoint global = window()->mapToGlobal(p);
        QTest::mousePress(window(), Qt::LeftButton, {}, p);
        pointerTo(global + QPoint(30, 12));
        QCOMPARE(m_drags.size(), 1);
        // No release: the window system had it.
        const QPoint onButton = pointOn(button);
        QVERIFY(onButton.x() >= 0);
        QTest::mouseClick(window(), Qt::LeftButton, {}, onButton);
        QCOMPARE(clicked.count(), 1);
    }

    // Where the window system declines (as the offscreen platform does), the window follows the
    // pointer itself: only while the button is held.
    void windowFollowsOnlyWhileTheButtonIsHeld()
    {
        m_windowSystemTakes = false;
        const QPoint p = pointOn(m_player->mainView);
        QVERIFY(p.x() >= 0);
        const QPoint start = m_player->pos();
        const QPoint global = window()->mapToGlobal(p);
        QTest::mousePress(window(), Qt::LeftButton, {}, p);
        pointerTo(global + QPoint(20, 10));
        pointerTo(global + QPoint(40, 25));
        QTRY_COMPARE(m_player->pos(), start + QPoint(40, 25));
        QTest::mouseRelease(window(), Qt::LeftButton, {}, p);
        pointerTo(global + QPoint(90, 70));
        QTest::qWait(50);
        QCOMPARE(m_player->pos(), start + QPoint(40, 25));
        QCOMPARE(m_drags, QList<Qt::Edges>({Qt::Edges()}));
    }

    // The real hand-over: the offscreen platform declines the window system's move, and the
    // window follows by itself.
    void realWindowSystemPath()
    {
        m_player->setWindowDrag({});
        auto restore = qScopeGuard([this] {
            m_player->setWindowDrag([this](Qt::Edges edges) {
                m_drags << edges;
                return m_windowSystemTakes;
            });
        });
        const QPoint p = pointOn(m_player->mainView);
        QVERIFY(p.x() >= 0);
        const QPoint start = m_player->pos();
        const QPoint global = window()->mapToGlobal(p);
        QTest::mousePress(window(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, p, 3);
        pointerTo(global + QPoint(35, 15));
        QCOMPARE(m_player->pos(), start);
        QTest::mousePress(window(), Qt::LeftButton, {}, window()->mapFromGlobal(global));
        pointerTo(global + QPoint(35, 15));
        QTRY_COMPARE(m_player->pos(), start + QPoint(35, 15));
        QTest::mouseRelease(
            window(), Qt::LeftButton, {}, window()->mapFromGlobal(global + QPoint(35, 15)));
    }
};

VELMORA_TEST_MAIN(WindowDragTest)
#include "tst_windowdrag.moc"

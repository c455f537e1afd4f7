// How the real window reads: the main window as the program builds it, with its hosts, the built
// skin plug-in, its fonts and the German texts. Every text shown in the window's screens, panes,
// menus and dialogs fits where it is shown.
//
// Where each German text is checked:
// - here, walking the real widgets of each screen: the main view, the options pane's menu and
//   every settings page (TEXT_CONFIG_*, TEXT_SETTINGS_*, TEXT_HILFE), the browse screen's menu
//   (TEXT_NAVI_*), its link row and filter pane (TEXT_EXTRA_*, TEXT_FILTER_*, TEXT_SENDER_*,
//   TEXT_PODCAST_*, TEXT_SENDUNGEN_*, TEXT_CLOUD_REFRESH), the rows' action panels and detail
//   pages (TEXT_OPTIONS_*, TEXT_DETAILS_*, TEXT_STATUS_* of the pages) and the item dialogs
//   (TEXT_POPUP_* of their labels, TEXT_STICHWORT, TEXT_GENRE_*, TEXT_CLOUD_LABEL_*);
// - in widgets_textsfit, in the popup that shows them: every message title (TEXT_POPUP_*_TITEL),
//   message text (TEXT_POPUP_*_TEXT) and answer, also as dialog titles, and the first-steps pages
//   and empty-list notes (TEXT_FIRSTSTEPS_*, TEXT_LISTEMPTY_*);
// - by their rule: texts of the scrolling status and station lines (TEXT_STATUS_* of the
//   player, TEXT_PLAYER_READY, TEXT_KBIT), tooltips (TEXT_OPTIONS_TOOL_*, TEXT_BTN_*,
//   TEXT_MAIN_*, TEXT_VOTE_*, TEXT_BROWSER_*), which take the width they need, accessible
//   names (TEXT_*_ACCESSIBLE, TEXT_MENU*), which are never drawn, and the command line's usage.

#include "Gallery.h"
#include "HostSlots.h"
#include "PlayerWindowKit.h"
#include "TestMain.h"

#include "browse/views/AbstractListView.h"
#include "browse/views/BrowseDialogs.h"
#include "browse/views/DetailView.h"
#include "browse/views/NavigationView.h"
#include "browse/views/NavigationViewDelegate.h"
#include "browse/views/PlayerExtraScreen.h"
#include "browse/views/PlayerOptionBrowser.h"
#include "dialogs/AufnahmeEinstellungen.h"
#include "dialogs/CloudStatusBig.h"
#include "dialogs/DialogOpener.h"
#include "dialogs/ManuellAufnahme.h"
#include "dialogs/NewPodcasts.h"
#include "dialogs/NewStation.h"
#include "dialogs/NewWishList.h"
#include "dialogs/RegularRecording.h"
#include "playback/PlayerControl.h"
#include "recording/PowerControl.h"
#include "recording/cSendung.h"
#include "widgets/HoverWidget.h"
#include "widgets/Label.h"
#include "widgets/PopupWidget.h"
#include "widgets/ScrollLabel.h"
#include "widgets/TextButton.h"
#include "widgets/cResourceManager.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTextLayout>
#include <QTreeWidgetItemIterator>
#include <QtMath>

using namespace velmora::test;

namespace
{
constexpr int kStation = 4711;
constexpr int kRecording = 9001;
constexpr int kPodcast = 8001;

QString describe(const QWidget *widget, const QString &text)
{
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), text);
}
} // namespace

class RealWindowLookTest : public QObject
{
    Q_OBJECT

    PlayerWindowKit m_kit;
    QuietPower m_power;
    Player *m_player = nullptr;

    // The texts of the visible labels and text buttons under `root` that do not fit their
    // rectangle, each with the place it was met (`where`). A scrolling label fits by its rule.
    static QStringList cutTexts(QWidget *root, const QString &where)
    {
        QStringList cut;
        for (Label *label : root->findChildren<Label *>()) {
            if (!label->isVisibleTo(root->window()) || label->text().isEmpty() ||
                qobject_cast<ScrollLabel *>(label))
                continue;
            if (!label->textFits())
                cut << where + QStringLiteral(": ") + describe(label, label->text()) +
                        QStringLiteral(" in %1x%2")
                            .arg(label->contentsRect().width())
                            .arg(label->contentsRect().height());
            else if (clipped(label))
                cut << where + QStringLiteral(": ") + describe(label, label->text()) +
                        QStringLiteral(" runs out of its page");
        }
        for (TextButton *button : root->findChildren<TextButton *>()) {
            if (!button->isVisibleTo(root->window()) || button->text().isEmpty() ||
                button->fontId() < 0)
                continue;
            const QFontMetrics metrics(*cResourceManager::instance()->GetFont(button->fontId()));
            if (metrics.horizontalAdvance(button->text()) > button->width() ||
                button->text().endsWith(QChar(0x2026)))
                cut << where + QStringLiteral(": ") + describe(button, button->text());
        }
        return cut;
    }

    // The action names under `root` drawn at less than `smallest` of their skin size: a name
    // shrunk that far next to names at full size is hard to read.
    static QStringList shrunkTexts(QWidget *root, const QString &where, qreal smallest)
    {
        QStringList shrunk;
        for (Label *label : root->findChildren<Label *>()) {
            if (label->isVisibleTo(root->window()) && !label->text().isEmpty() &&
                label->fontScale() < smallest)
                shrunk << where + QStringLiteral(": ") + describe(label, label->text()) +
                        QStringLiteral(" at %1 of its size").arg(label->fontScale());
        }
        return shrunk;
    }

    // The width the text of `label` takes, as the label lays it out.
    static qreal textWidth(const Label *label)
    {
        if (!label->wordWrap())
            return QFontMetricsF(label->font()).horizontalAdvance(label->text());
        QTextLayout layout(label->text(), label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        qreal widest = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(label->contentsRect().width() - std::max(0, label->indent()));
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
        return widest;
    }

    // Whether a page `label` lies on cuts off part of its text (a scrolled page may hide it).
    static bool clipped(const Label *label)
    {
        QRect text = label->rect();
        if (label->textFormat() == Qt::PlainText && (label->alignment() & Qt::AlignLeft))
            text.setWidth(std::min(text.width(),
                label->contentsRect().left() + std::max(0, label->indent()) +
                    qCeil(textWidth(label))));
        for (const QWidget *child = label; child->parentWidget() && !child->isWindow();
             child = child->parentWidget()) {
            const QWidget *parent = child->parentWidget();
            if (qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()))
                return false;
            text.translate(child->pos());
            if (!parent->rect().contains(text))
                return true;
        }
        return false;
    }

    // The rows of `tree` that its painter cannot show whole.
    static QStringList cutRows(NavigationView *tree, const QString &where)
    {
        QStringList cut;
        auto *painter = qobject_cast<NavigationViewDelegate *>(tree->itemDelegate());
        if (!painter)
            return {where + QStringLiteral(": no row painter")};
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QModelIndex index = tree->indexFromItem(*it);
            if (!painter->showsWhole(index, tree->columnWidth(0)))
                cut << where + QStringLiteral(": row \"%1\"").arg((*it)->text(0));
        }
        return cut;
    }

    PlayerExtraScreen *screen() const { return m_player->extraScreen; }

    AbstractListView *showList(int menu, int entry)
    {
        screen()->navigationView->setCurrentNavItem(menu, entry);
        AbstractListView *list = nullptr;
        const auto shown = [&] {
            list = qobject_cast<AbstractListView *>(screen()->currentListView());
            return list && list->isVisible() && list->model() && !screen()->detailArea->isVisible();
        };
        [&] { QTRY_VERIFY_WITH_TIMEOUT(shown(), 10000); }();
        return list;
    }

    // Closes the dialog `dialog` if it is still open.
    static void closeDialog(QWidget *dialog)
    {
        if (dialog)
            dialog->deleteLater();
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_kit.prepareWithHosts(this, &m_power))
            return;
        QVERIFY(PlayerWindowKit::seedListRows(kStation, kRecording, kPodcast));
        Database::instance()->SetDBSettings(
            QStringLiteral("ErsterStart"), QStringLiteral("1"), true);
        m_kit.showWindow();
        if (QTest::currentTestFailed())
            return;
        m_player = m_kit.player;
        PlayerControl::instance()->setUrlOpener([](const QUrl &) {});
        m_player->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_player));
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isExternReady(), 10000);
    }

    void cleanupTestCase() { resetHostSlots(); }

    // The options pane: its menu and each settings page.
    void settingsTextsFit()
    {
        PlayerOptionBrowser *pane = m_player->optionBrowser;
        pane->setOpen(true);
        QTRY_VERIFY(pane->isOpen());
        QStringList cut;
        const QList<QPair<int, int>> pages = {
            {24, 0}, {26, 27}, {26, 28}, {26, 29}, {26, 30}, {26, 31}, {26, 32}, {34, 0}, {38, 0}};
        for (const auto &[menu, entry] : pages) {
            pane->settingsMenu()->setCurrentNavItem(menu, entry);
            QTest::qWait(300);
            const QString where = QStringLiteral("settings %1/%2").arg(menu).arg(entry);
            cut << cutRows(pane->settingsMenu(), where) << cutTexts(pane, where);
            saveToGallery(m_player->grab().toImage(), QStringLiteral("%1_%2").arg(menu).arg(entry));
        }
        pane->setOpen(false);
        cut.removeDuplicates();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // The browse screen: its menu, link row and filter pane for each list, each list's first row
    // panel and its detail page.
    void browseTextsFit()
    {
        m_player->setBrowseScreenShown(true);
        QStringList cut;
        // Every list but the broadcast search, which opens a web page.
        const QList<QPair<int, int>> lists = {{0, 1}, {0, 3}, {0, 2}, {0, 5}, {0, 4}, {18, 19},
            {18, 20}, {18, 21}, {18, 22}, {11, 12}, {11, 14}, {11, 13}, {15, 16}, {15, 17}, {6, 9},
            {6, 7}};
        for (const auto &[menu, entry] : lists) {
            if (!screen()->navigationView->setCurrentNavItem(menu, entry))
                continue;
            QTest::qWait(400);
            const QString where = QStringLiteral("browse %1/%2").arg(menu).arg(entry);
            cut << cutRows(screen()->navigationView, where) << cutTexts(screen(), where);
            saveToGallery(m_player->grab().toImage(), QStringLiteral("%1_%2").arg(menu).arg(entry));
            auto *list = qobject_cast<AbstractListView *>(screen()->currentListView());
            if (!list || !list->model() || list->model()->rowCount() == 0)
                continue;
            // The first row's action panel, opened from its menu button.
            const QRect button = list->menuButtonRect(list->getIndexAt(0));
            const QPoint at = list->viewport()->mapTo(m_player, button.center());
            QTest::mouseMove(m_player->windowHandle(), at - QPoint(60, 0));
            QTest::mouseMove(m_player->windowHandle(), at);
            QTest::mouseClick(m_player->windowHandle(), Qt::LeftButton, {}, at);
            const auto panel = [list] {
                return qobject_cast<HoverWidget *>(list->indexWidget(list->getIndexAt(0)));
            };
            if (QTest::qWaitFor(
                    [&] { return panel() && panel()->geometry() == panel()->openRect(); }, 3000)) {
                cut << cutTexts(panel(), where + QStringLiteral(" row panel"))
                    << shrunkTexts(panel(), where + QStringLiteral(" row panel"), 0.85);
                saveToGallery(
                    panel()->grab().toImage(), QStringLiteral("%1_%2_panel").arg(menu).arg(entry));
            }
            QTest::mouseMove(m_player->windowHandle(), QPoint(2, m_player->height() - 2));
            QVERIFY(QTest::qWaitFor([&] { return !panel(); }, 3000));
            // The first row's detail page.
            screen()->showDetailsBtn(0);
            if (QTest::qWaitFor(
                    [this] {
                        return screen()->currentDetailView() &&
                            screen()->currentDetailView()->isVisible();
                    },
                    5000)) {
                QTest::qWait(500);
                cut << cutTexts(screen()->currentDetailView(), where + QStringLiteral(" page"));
                saveToGallery(screen()->currentDetailView()->grab().toImage(),
                    QStringLiteral("%1_%2_page").arg(menu).arg(entry));
            }
            screen()->showListView();
            QVERIFY(QTest::qWaitFor([this] { return !screen()->detailArea->isVisible(); }, 3000));
        }
        cut.removeDuplicates();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // The item dialogs, as the rows and pages open them.
    void dialogTextsFit()
    {
        QStringList cut;
        QWidget *parent = screen()->popupParent();
        const QList<QPair<QString, std::function<QWidget *()>>> dialogs = {
            {QStringLiteral("newStation"),
                [&]() -> QWidget * { return DialogOpener::newStation(0, parent); }},
            {QStringLiteral("newPodcast"),
                [&]() -> QWidget * { return DialogOpener::newPodcast(0, parent); }},
            {QStringLiteral("manualRecording"),
                [&]() -> QWidget * { return DialogOpener::manualRecording(kStation, 0, parent); }},
            {QStringLiteral("regularRecording"),
                [&]() -> QWidget * {
                    return DialogOpener::regularRecording(kRecording, false, parent);
                }},
            {QStringLiteral("recordingOptions"),
                [&]() -> QWidget * {
                    return DialogOpener::recordingOptions({kRecording}, false, parent);
                }},
            {QStringLiteral("recommend"),
                [&]() -> QWidget * {
                    return DialogOpener::recommend(
                        kStation, RecommendStation::StationRecommend, parent);
                }},
            {QStringLiteral("newWishList"),
                [&]() -> QWidget * {
                    BrowseDialogs::current()->openNewWishList(parent);
                    return m_player->findChild<NewWishList *>();
                }},
            {QStringLiteral("cloudLogin"),
                [&]() -> QWidget * { return CloudStatusBig::openLogin(parent); }},
            {QStringLiteral("newCategory"),
                [&]() -> QWidget * {
                    return DialogOpener::newCategory(
                        kStation, NewCategory::StationCategory, parent);
                }},
        };
        for (const auto &[name, open] : dialogs) {
            QPointer<QWidget> dialog = open();
            QTest::qWait(600);
            QVERIFY2(dialog, qPrintable(name + QStringLiteral(" did not open")));
            cut << cutTexts(dialog, name);
            saveToGallery(dialog->grab().toImage(), name);
            closeDialog(dialog);
        }
        cut.removeDuplicates();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // Tab walks every control of the window; each one that takes the focus draws a mark of it:
    // its picture with the focus differs from its picture without.
    void focusShowsOnEveryControl_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::newRow("window") << false;
        QTest::newRow("own station dialog") << true;
    }
    void focusShowsOnEveryControl()
    {
        QFETCH(bool, dialog);
        m_player->setBrowseScreenShown(true);
        m_player->optionBrowser->setOpen(!dialog);
        QTRY_COMPARE(m_player->optionBrowser->isOpen(), !dialog);
        // The pointer rests where no control is, so no hover look mixes in.
        QTest::mouseMove(m_player->windowHandle(), QPoint(2, m_player->height() - 2));
        m_player->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_player));
        QPointer<QWidget> scope = m_player;
        if (dialog) {
            scope = DialogOpener::newStation(0, screen()->popupParent());
            QTest::qWait(600);
            QVERIFY(scope);
        }
        QList<QWidget *> seen;
        QStringList unmarked;
        for (int step = 0; step < 300 && scope; ++step) {
            QWidget *before = QApplication::focusWidget();
            QTest::keyClick(before ? before : scope.data(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            QPointer<QWidget> focused = QApplication::focusWidget();
            if (!focused || focused == before)
                continue;
            if (seen.contains(focused))
                break;
            seen << focused;
            const QImage marked = focused->grab().toImage();
            focused->clearFocus();
            QCoreApplication::processEvents();
            if (!focused)
                continue;
            const QImage plain = focused->grab().toImage();
            if (marked == plain)
                unmarked << QStringLiteral("%1 \"%2\" at %3,%4")
                                .arg(QString::fromLatin1(focused->metaObject()->className()),
                                    focused->accessibleName())
                                .arg(focused->mapTo(m_player, QPoint()).x())
                                .arg(focused->mapTo(m_player, QPoint()).y());
            else
                saveToGallery(marked, QString::number(seen.size()));
            focused->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
        }
        if (dialog)
            closeDialog(scope);
        m_player->optionBrowser->setOpen(false);
        QVERIFY2(seen.size() > (dialog ? 3 : 10), qPrintable(QString::number(seen.size())));
        QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(QLatin1Char('\n'))));
    }

    // With a dialog open, Tab and Shift+Tab go round its own controls only: the window's
    // buttons behind the veil (minimise, mute) are out of reach until it closes.
    void tabStaysInsideAnOpenDialog_data()
    {
        QTest::addColumn<QString>("dialogName");
        QTest::newRow("own station") << QStringLiteral("newStation");
        QTest::newRow("manual recording") << QStringLiteral("manualRecording");
        QTest::newRow("cloud login") << QStringLiteral("cloudLogin");
    }
    void tabStaysInsideAnOpenDialog()
    {
        QFETCH(QString, dialogName);
        m_player->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_player));
        QWidget *parent = screen()->popupParent();
        QPointer<QWidget> dialog;
        if (dialogName == QLatin1String("newStation"))
            dialog = DialogOpener::newStation(0, parent);
        else if (dialogName == QLatin1String("manualRecording"))
            dialog = DialogOpener::manualRecording(kStation, 0, parent);
        else
            dialog = CloudStatusBig::openLogin(parent);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QList<QWidget *> seen;
        QStringList outside;
        for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
            for (int step = 0; step < 40 && dialog; ++step) {
                QWidget *before = QApplication::focusWidget();
                QTest::keyClick(before ? before : dialog.data(), Qt::Key_Tab, modifier);
                QWidget *focused = QApplication::focusWidget();
                if (!focused)
                    continue;
                if (focused != dialog && !dialog->isAncestorOf(focused))
                    outside << QString::fromLatin1(focused->metaObject()->className()) +
                            QLatin1Char(' ') + focused->accessibleName();
                else if (!seen.contains(focused))
                    seen << focused;
            }
        }
        QVERIFY(dialog);
        closeDialog(dialog);
        outside.removeDuplicates();
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1Char('\n'))));
        // It goes round: more than one control was reached.
        QVERIFY2(seen.size() > 1, qPrintable(QString::number(seen.size())));
    }

    // Plain text is no Tab stop: the status line, the result count and a dialog's title take
    // no focus (the dialog carries its title as its name instead).
    void staticTextsAreNoTabStops()
    {
        m_player->setBrowseScreenShown(true);
        m_player->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_player));
        QPointer<PopupWidget> dialog = DialogOpener::newStation(0, screen()->popupParent());
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->accessibleName().toUpper(), dialog->titleLabel()->text().toUpper());
        QVERIFY(!dialog->titleLabel()->hasFocus());
        closeDialog(dialog);
        QTRY_VERIFY(!dialog);

        static const QRegularExpression count(QStringLiteral("^\\d+ "));
        QStringList plain;
        QList<QWidget *> seen;
        for (int step = 0; step < 300; ++step) {
            QWidget *before = QApplication::focusWidget();
            QTest::keyClick(before ? before : m_player, Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            if (!focused || focused == before)
                continue;
            if (seen.contains(focused))
                break;
            seen << focused;
            auto *label = qobject_cast<QLabel *>(focused);
            if (label &&
                (label->text() == QLatin1String("Bereit") || count.match(label->text()).hasMatch()))
                plain << label->text();
        }
        QVERIFY2(seen.size() > 10, qPrintable(QString::number(seen.size())));
        QVERIFY2(plain.isEmpty(), qPrintable(plain.join(QLatin1Char('\n'))));
    }
};

VELMORA_TEST_MAIN(RealWindowLookTest)
#include "tst_realwindow_look.moc"

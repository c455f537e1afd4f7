// The real window's texts where they stand together or run out of room: the main window as the
// program builds it, with its hosts, the built skin plug-in, its fonts and the German texts.
// Action names beside each other are drawn at one size; outside names that do not fit end in
// "…" with the whole name in their tooltip; an empty list says so.

#include "Gallery.h"
#include "HostSlots.h"
#include "PlayerWindowKit.h"
#include "TestMain.h"

#include "browse/views/DetailView.h"
#include "browse/views/ExtraView.h"
#include "browse/views/NavigationView.h"
#include "browse/views/NavigationViewDelegate.h"
#include "browse/views/PlayerExtraScreen.h"
#include "browse/views/PlayerOptionBrowser.h"
#include "dialogs/CloudStatusBig.h"
#include "playback/PlayerControl.h"
#include "recording/cPodcast.h"
#include "settings/ConfigWizard.h"
#include "widgets/Button.h"
#include "widgets/ComboBox.h"
#include "widgets/FirstHelpPopup.h"
#include "widgets/Font.h"
#include "widgets/HoverWidget.h"
#include "widgets/Label.h"
#include "widgets/LeereListPopup.h"
#include "widgets/LineEdit.h"
#include "widgets/TooltipPopup.h"
#include "widgets/cResourceManager.h"

#include <QHash>
#include <QHelpEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeWidgetItemIterator>

#include <cmath>

using namespace velmora::test;

namespace
{
constexpr int kStation = 4711;
constexpr int kRecording = 9001;
constexpr int kPodcast = 8001;
// The row menus' font, the details icon, and the place of a first-column entry.
constexpr int kRowMenuFont = 40;
constexpr int kDetailsIcon = 147;
constexpr int kLeftColumn = 29;
constexpr int kFirstRow = 5;
// The tab of an episode's compact row panel (a play mark in five looks).
constexpr int kEpisodeTab = 283;

// A station name longer than any row or page has room for, with a word longer than a line.
QString longName()
{
    return QStringLiteral("Testsender Rundfunkanstaltsgemeinschaftsprogrammdirektionsarchiv "
                          "mit einem Namen, der weit über jede Zeile hinaus reicht und weiter");
}
} // namespace

class RealWindowTextsTest : public QObject
{
    Q_OBJECT

    PlayerWindowKit m_kit;
    QuietPower m_power;
    Player *m_player = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_kit.prepareWithHosts(this, &m_power))
            return;
        QVERIFY(PlayerWindowKit::seedListRows(kStation, kRecording, kPodcast));
        QVERIFY(
            PlayerWindowKit::exec(QStringLiteral("update rdb_stations set name = ? where id = ?"),
                {longName(), kStation}));
        Database::instance()->SetDBSettings(
            QStringLiteral("ErsterStart"), QStringLiteral("1"), true);
        m_kit.showWindow();
        if (QTest::currentTestFailed())
            return;
        m_player = m_kit.player;
        PlayerControl::instance()->setUrlOpener([](const QUrl &) {});
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isExternReady(), 10000);
    }

    void cleanupTestCase() { resetHostSlots(); }

    // Every action name of the row menus fits its entry at the skin's size, so the names of one
    // menu are drawn at one size whichever of them stand together.
    void rowMenuNamesShareOneSize_data()
    {
        QTest::addColumn<QString>("key");
        for (const char *key : {"TEXT_OPTIONS_CLOUD", "TEXT_OPTIONS_DELETE", "TEXT_OPTIONS_DET",
                 "TEXT_OPTIONS_DOWNLOAD", "TEXT_OPTIONS_EMPFEHLEN", "TEXT_OPTIONS_FAVADD",
                 "TEXT_OPTIONS_FAVDEL", "TEXT_OPTIONS_HOME", "TEXT_OPTIONS_KATEGORIE",
                 "TEXT_OPTIONS_LISTEN", "TEXT_OPTIONS_OPEN_FOLDER", "TEXT_OPTIONS_PODABO",
                 "TEXT_OPTIONS_PODABO_NO", "TEXT_OPTIONS_POD_DOWNLOAD_ALL", "TEXT_OPTIONS_PROTECT",
                 "TEXT_OPTIONS_PROTECT_OFF", "TEXT_OPTIONS_REC_ONCE", "TEXT_OPTIONS_REC_REGULAR",
                 "TEXT_OPTIONS_REC_STOP", "TEXT_OPTIONS_SETTINGS", "TEXT_OPTIONS_TIMER"})
            QTest::newRow(key) << QString::fromLatin1(key);
    }
    void rowMenuNamesShareOneSize()
    {
        QFETCH(QString, key);
        HoverWidget panel(m_player);
        auto *label = new Label(
            kRowMenuFont, QCoreApplication::translate("RowMenu", qPrintable(key)), &panel);
        panel.init_labels(label, kLeftColumn, kFirstRow, QString(), kDetailsIcon, 5);
        QVERIFY2(label->text() != key, qPrintable(key + QStringLiteral(" has no German text")));
        QVERIFY2(label->fontScale() >= 0.999,
            qPrintable(QStringLiteral("\"%1\" drawn at %2 of its size")
                           .arg(label->text())
                           .arg(label->fontScale())));
    }

    // The options menu's names stand in one column: they are drawn at one size, the skin's.
    void optionsMenuNamesShareOneSize()
    {
        PlayerOptionBrowser *pane = m_player->optionBrowser;
        pane->setOpen(true);
        QTRY_VERIFY(pane->isOpen());
        NavigationView *menu = pane->settingsMenu();
        auto *painter = qobject_cast<NavigationViewDelegate *>(menu->itemDelegate());
        QVERIFY(painter);
        QStringList sizes;
        QSet<int> seen;
        for (int i = 0; i < menu->topLevelItemCount(); ++i) {
            const QModelIndex index = menu->indexFromItem(menu->topLevelItem(i));
            const int px = painter->drawnFont(index, menu->columnWidth(0)).pixelSize();
            seen << px;
            sizes << QStringLiteral("%1: %2 px").arg(menu->topLevelItem(i)->text(0)).arg(px);
        }
        saveToGallery(m_player->grab().toImage());
        pane->setOpen(false);
        QVERIFY2(seen.size() == 1, qPrintable(sizes.join(QStringLiteral(", "))));
        QVERIFY2(*seen.begin() >= menu->topLevelFont()->pixelSize() * 0.9,
            qPrintable(sizes.join(QStringLiteral(", "))));
    }

    // The chart's line tells the day of its last update; before any chart came it counts the
    // stations instead of leaving "Stand:" alone.
    void chartLineShowsItsDate_data()
    {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("line");
        QTest::newRow("chart received")
            << QStringLiteral("20261218093000") << QStringLiteral("Stand: 18.12.");
        QTest::newRow("no chart yet") << QString() << QStringLiteral("0 Sender");
    }
    void chartLineShowsItsDate()
    {
        QFETCH(QString, stamp);
        QFETCH(QString, line);
        Database::instance()->SetDBSettings(QStringLiteral("DB_Topsender_Time"), stamp, true);
        m_player->setBrowseScreenShown(true);
        PlayerExtraScreen *screen = m_player->extraScreen;
        screen->navigationView->setCurrentNavItem(0, 1);
        QTest::qWait(200);
        QVERIFY(screen->navigationView->setCurrentNavItem(0, 2));
        QTRY_COMPARE_WITH_TIMEOUT(ExtraView::instance()->resultCountLabel()->text(), line, 5000);
        saveToGallery(m_player->grab().toImage());
    }

    // Each list the user can open: an empty one shows its empty-list notice or its first
    // steps, never a bare list; a list with rows shows them.
    void emptyListSaysSo_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<int>("entry");
        const QList<QPair<int, int>> lists = {{0, 1}, {0, 3}, {0, 2}, {0, 5}, {0, 4}, {18, 19},
            {18, 20}, {18, 21}, {18, 22}, {11, 12}, {11, 14}, {11, 13}, {15, 16}, {15, 17}, {6, 9},
            {6, 7}};
        for (const auto &[menu, entry] : lists)
            QTest::addRow("%d_%d", menu, entry) << menu << entry;
    }
    void emptyListSaysSo()
    {
        QFETCH(int, menu);
        QFETCH(int, entry);
        m_player->setBrowseScreenShown(true);
        PlayerExtraScreen *screen = m_player->extraScreen;
        if (!screen->navigationView->setCurrentNavItem(menu, entry))
            QSKIP("no such list in this skin");
        const auto settled = [screen] {
            QAbstractItemView *list = screen->currentListView();
            const bool rows =
                list && list->model() && list->model()->rowCount() > 0 && list->isVisible();
            const bool notice = screen->emptyListNotice() && screen->emptyListNotice()->isVisible();
            const bool steps = screen->firstHelpNotice() && screen->firstHelpNotice()->isVisible();
            return rows || notice || steps;
        };
        // A web page (the broadcast search) stands for its list.
        if (!QTest::qWaitFor(settled, 5000) && !screen->currentListView())
            QSKIP("this entry shows no list");
        QTest::qWait(200);
        saveToGallery(m_player->grab().toImage());
        QVERIFY2(settled(), "an empty list shows neither its notice nor its first steps");
        if (LeereListPopup *notice = screen->emptyListNotice()) {
            const QList<Label *> texts = notice->findChildren<Label *>();
            QVERIFY(!texts.isEmpty());
            QVERIFY(!texts.first()->text().isEmpty());
            QVERIFY(!texts.first()->text().startsWith(QLatin1String("TEXT_")));
        }
    }

    // No field's hint is cut: each shows whole in its empty field, on every settings page and
    // in the cloud login.
    void fieldHintsShowWhole()
    {
        PlayerOptionBrowser *pane = m_player->optionBrowser;
        pane->setOpen(true);
        QTRY_VERIFY(pane->isOpen());
        QStringList cut;
        const auto check = [&cut](QWidget *root, const QString &where) {
            for (LineEdit *field : root->findChildren<LineEdit *>()) {
                if (!field->isVisibleTo(root->window()) || field->hintText.isEmpty() ||
                    !field->ownFont())
                    continue;
                const int room = field->width() - 6;
                if (QFontMetrics(*field->ownFont()).horizontalAdvance(field->hintText) > room)
                    cut << QStringLiteral("%1: \"%2\" in %3 px")
                               .arg(where, field->hintText)
                               .arg(room);
            }
        };
        for (const auto &[menu, entry] : QList<QPair<int, int>> {
                 {26, 27}, {26, 28}, {26, 29}, {26, 30}, {26, 31}, {26, 32}, {34, 0}}) {
            pane->settingsMenu()->setCurrentNavItem(menu, entry);
            QTest::qWait(300);
            check(pane, QStringLiteral("settings %1/%2").arg(menu).arg(entry));
            if (menu == 26 && entry == 32)
                saveToGallery(pane->grab().toImage(), QStringLiteral("cloud"));
        }
        pane->setOpen(false);
        QPointer<QWidget> login = CloudStatusBig::openLogin(m_player->extraScreen->popupParent());
        QTest::qWait(600);
        QVERIFY(login);
        check(login, QStringLiteral("cloud login"));
        saveToGallery(login->grab().toImage(), QStringLiteral("login"));
        login->deleteLater();
        QCoreApplication::processEvents();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // Links of pages and popups are drawn in the skin's colour of their label, not underlined
    // in the toolkit's blue.
    void linksTakeTheSkinsColours()
    {
        PlayerOptionBrowser *pane = m_player->optionBrowser;
        pane->setOpen(true);
        QTRY_VERIFY(pane->isOpen());
        pane->settingsMenu()->setCurrentNavItem(26, 32);
        QTest::qWait(300);
        QPointer<QWidget> login = CloudStatusBig::openLogin(m_player->extraScreen->popupParent());
        QTest::qWait(600);
        QVERIFY(login);
        QStringList wrong;
        int links = 0;
        for (QWidget *root : {static_cast<QWidget *>(pane), login.data()}) {
            for (Label *label : root->findChildren<Label *>()) {
                if (!label->isVisibleTo(root->window()) ||
                    !label->text().contains(QLatin1String("<a ")))
                    continue;
                // The label's text laid out as the label lays it out.
                QTextDocument document;
                document.setHtml(label->text());
                const QColor own = label->palette().color(QPalette::WindowText);
                for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
                    for (auto it = block.begin(); !it.atEnd(); ++it) {
                        const QTextCharFormat format = it.fragment().charFormat();
                        if (!format.isAnchor())
                            continue;
                        ++links;
                        if (format.fontUnderline() || format.foreground().color() != own)
                            wrong << QStringLiteral("\"%1\" in %2, underlined %3")
                                         .arg(it.fragment().text(),
                                             format.foreground().color().name())
                                         .arg(format.fontUnderline());
                    }
                }
            }
        }
        saveToGallery(m_player->grab().toImage());
        login->deleteLater();
        pane->setOpen(false);
        QVERIFY(links >= 3);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // A name too long for its page is cut with "…" and shows whole in its tooltip; no text of
    // the page runs out of its room uncut.
    void longNamesOnPagesEndInEllipsis()
    {
        m_player->setBrowseScreenShown(true);
        PlayerExtraScreen *screen = m_player->extraScreen;
        QVERIFY(screen->navigationView->setCurrentNavItem(0, 1));
        QTRY_VERIFY_WITH_TIMEOUT(screen->currentListView() && screen->currentListView()->model() &&
                screen->currentListView()->model()->rowCount() > 0,
            10000);
        // The list switch ends with the list shown: the page opens after it.
        QTest::qWait(500);
        screen->showDetailsBtn(0);
        QTRY_VERIFY_WITH_TIMEOUT(
            screen->currentDetailView() && screen->currentDetailView()->isVisible(), 5000);
        QWidget *page = screen->currentDetailView();
        // The page has grown out of its row once its name shows.
        const auto nameShown = [page] {
            for (Label *label : page->findChildren<Label *>())
                if (label->wholeText() == longName() && label->isVisibleTo(page->window()) &&
                    label->width() > 100)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(nameShown(), 5000);
        QTest::qWait(600);
        saveToGallery(page->grab().toImage());
        QStringList wrong;
        bool nameCut = false;
        for (Label *label : page->findChildren<Label *>()) {
            if (!label->isVisibleTo(page->window()) || label->text().isEmpty())
                continue;
            if (label->isTextCut()) {
                if (!label->text().endsWith(QChar(0x2026)) ||
                    label->toolTip() != label->wholeText())
                    wrong << QStringLiteral("cut without \"…\" or tooltip: ") + label->text();
                nameCut = nameCut || label->wholeText() == longName();
            } else if (!label->textFits()) {
                wrong << QStringLiteral("cut by its room: ") + label->text();
            }
        }
        screen->showListView();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        QVERIFY(nameCut);
    }

    // The recording settings: the boxes stand in one column of one width, and no extension
    // reads "0 Min." at one end and "+0 Min." at the other.
    void recordingSettingsBoxesAlign()
    {
        PlayerOptionBrowser *pane = m_player->optionBrowser;
        pane->setOpen(true);
        QTRY_VERIFY(pane->isOpen());
        pane->settingsMenu()->setCurrentNavItem(26, 29);
        QTest::qWait(300);
        saveToGallery(pane->grab().toImage());
        QList<ComboBox *> boxes;
        for (ComboBox *box : pane->findChildren<ComboBox *>())
            if (box->isVisibleTo(pane->window()))
                boxes << box;
        pane->setOpen(false);
        QVERIFY(boxes.size() >= 5);
        QStringList places;
        QSet<int> lefts, widths;
        for (ComboBox *box : std::as_const(boxes)) {
            const QPoint at = box->mapTo(pane, QPoint());
            lefts << at.x();
            widths << box->width();
            places << QStringLiteral("\"%1\" at %2 width %3")
                          .arg(box->currentText())
                          .arg(at.x())
                          .arg(box->width());
        }
        QVERIFY2(
            lefts.size() == 1 && widths.size() == 1, qPrintable(places.join(QLatin1Char('\n'))));
        QCOMPARE(boxes.at(0)->itemText(0), boxes.at(1)->itemText(0));
    }

    // Nothing to scroll in the filter list: no scroll arrows are drawn.
    void filterArrowsOnlyWhereTheyScroll()
    {
        m_player->setBrowseScreenShown(true);
        PlayerExtraScreen *screen = m_player->extraScreen;
        QVERIFY(screen->navigationView->setCurrentNavItem(0, 1));
        QTest::qWait(400);
        ExtraView *pane = ExtraView::instance();
        QScrollBar *bar = pane->filterTree()->verticalScrollBar();
        saveToGallery(m_player->grab().toImage());
        QCOMPARE(pane->scrollUpButton()->isVisible(), bar->maximum() > 0);
        QCOMPARE(pane->scrollDownButton()->isVisible(), bar->maximum() > 0);
    }

    // Tooltips read at the size of the form texts at least.
    void tooltipsAreReadable()
    {
        const int form = cResourceManager::instance()->GetFont(ComboBox::FormFont)->pixelSize();
        QVERIFY(QToolTip::font().pixelSize() >= form);
        const QFont skinTip = *cResourceManager::instance()->GetFont(cResourceManager::ToolTipFont);
        QVERIFY(skinTip.pixelSize() >= form);
        auto *tip = new TooltipPopup(
            QPoint(100, 100), cResourceManager::ToolTipFont, QStringLiteral("12:30"), m_player);
        tip->show_up();
        QTRY_VERIFY(tip->isVisible());
        saveToGallery(m_player->grab(QRect(80, 80, 140, 60)).toImage());
        QVERIFY(tip->height() >= QFontMetrics(skinTip).height() - 1);
        tip->slotCloseToolTip();
    }

    // The wizard's last step: its text keeps a margin to the wizard's frame.
    void wizardLastStepKeepsItsMargin()
    {
        // As the window opens it at the first start.
        QPointer<ConfigWizard> wizard = new ConfigWizard(m_player);
        wizard->resize(380, 270);
        wizard->init();
        wizard->show();
        QTest::qWait(300);
        while (wizard && wizard->currentPage() + 1 < ConfigWizard::max_page) {
            const int before = wizard->currentPage();
            wizard->slotNext();
            QTest::qWait(200);
            if (!wizard || wizard->currentPage() == before)
                break;
        }
        QVERIFY(wizard);
        QCOMPARE(wizard->currentPage() + 1, ConfigWizard::max_page);
        saveToGallery(wizard->grab().toImage());
        QStringList touching;
        for (Label *label : wizard->findChildren<Label *>()) {
            if (!label->isVisibleTo(wizard) || label->text().isEmpty())
                continue;
            const QRect r(label->mapTo(wizard.data(), QPoint()), label->size());
            if (r.left() < 15 || r.right() > wizard->width() - 15)
                touching << QStringLiteral("%1 at %2..%3 of %4")
                                .arg(label->text().left(30))
                                .arg(r.left())
                                .arg(r.right())
                                .arg(wizard->width());
            if (!label->textFits())
                touching << QStringLiteral("%1 cut").arg(label->text().left(30));
        }
        wizard->deleteLater();
        QCoreApplication::processEvents();
        QVERIFY2(touching.isEmpty(), qPrintable(touching.join(QLatin1Char('\n'))));
    }

    // OPTIONEN | DETAILS | LISTE: the same blank on both sides of every separator.
    void viewLinksAreEvenlySpaced()
    {
        m_player->setBrowseScreenShown(true);
        PlayerExtraScreen *screen = m_player->extraScreen;
        QVERIFY(screen->navigationView->setCurrentNavItem(0, 1));
        QTest::qWait(400);
        // Where each text is drawn, as its label aligns it.
        const auto ink = [](const Label *label) {
            const int width = QFontMetrics(label->font()).horizontalAdvance(label->text());
            const QRect r = label->contentsRect().translated(label->pos());
            const int left = (label->alignment() & Qt::AlignRight) ? r.right() + 1 - width
                : (label->alignment() & Qt::AlignHCenter) ? r.left() + (r.width() - width) / 2
                                                          : r.left();
            return qMakePair(left, left + width);
        };
        QList<Label *> row;
        for (Label *label : {screen->optionsLabel, screen->optionsSeparator, screen->detailLabel,
                 screen->viewSeparator, screen->listLabel})
            if (label && label->isVisible())
                row << label;
        QVERIFY(row.size() >= 3);
        saveToGallery(m_player->grab(QRect(m_player->width() - 260, 0, 260, 40)).toImage());
        QStringList gaps;
        QSet<int> widths;
        for (int i = 1; i < row.size(); ++i) {
            const int gap = ink(row.at(i)).first - ink(row.at(i - 1)).second;
            gaps << QStringLiteral("%1|%2: %3")
                        .arg(row.at(i - 1)->text(), row.at(i)->text())
                        .arg(gap);
            widths << gap;
            QVERIFY2(gap > 0, qPrintable(gaps.join(QStringLiteral(", "))));
        }
        const auto [least, most] = std::minmax_element(widths.cbegin(), widths.cend());
        QVERIFY2(*most - *least <= 1, qPrintable(gaps.join(QStringLiteral(", "))));
    }

    // An episode's compact row panel: its body continues the tab's plain ground, so no part of
    // the tab's red play mark runs through it as a bar.
    void episodePanelBodyIsPlain()
    {
        HoverWidget panel(m_player);
        // As the result lists make an episode's panel, with room for three actions.
        panel.init(QPoint(20, 20), kEpisodeTab, -1, 0);
        int x = panel.frameWidth() + 5;
        for (int i = 0; i < 3; ++i)
            x = panel.add_small_labels(
                new Label(kRowMenuFont, QString(), &panel), x, 3, QString(), kDetailsIcon);
        for (Label *label : panel.labels())
            label->hide();
        panel.show();
        panel.startMe();
        QTRY_COMPARE_WITH_TIMEOUT(panel.geometry(), panel.openRect(), 3000);
        const QImage picture = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
        saveToGallery(picture);
        int red = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int px = panel.frameWidth() + 1; px < picture.width() - 8; ++px) {
                const QColor c = picture.pixelColor(px, y);
                // Red, or the red mark's pale edge.
                if (c.red() - c.green() > 6 && c.red() - c.blue() > 6)
                    ++red;
            }
        QCOMPARE(red, 0);
    }

    // The imprint's credits stand on the page's ground, which their colour stands out from.
    void imprintCreditsReadWell()
    {
        PlayerOptionBrowser *pane = m_player->optionBrowser;
        pane->setOpen(true);
        QTRY_VERIFY(pane->isOpen());
        pane->settingsMenu()->setCurrentNavItem(38, 0);
        QTest::qWait(300);
        const QImage picture = pane->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        saveToGallery(picture);
        Label *credits = nullptr;
        for (Label *label : pane->findChildren<Label *>())
            if (label->isVisibleTo(pane->window()) &&
                label->objectName() == QLatin1String("m_labelImpressThanksDesign"))
                credits = label;
        QVERIFY(credits);
        const QRect area(credits->mapTo(pane, QPoint()), credits->size());
        // The ground: the commonest colour of the credits' place, which must be opaque.
        QHash<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ++counts[picture.pixel(x, y)];
        QRgb ground = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(ground))
                ground = it.key();
        pane->setOpen(false);
        QCOMPARE(qAlpha(ground), 255);
        const auto luminance = [](const QColor &c) {
            const auto channel = [](qreal v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
                0.0722 * channel(c.blueF());
        };
        const qreal a = luminance(QColor(ground));
        const qreal b = luminance(credits->palette().color(QPalette::WindowText));
        const qreal contrast = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
    }

    // A podcast whose stored title is two million characters long (stored before titles were
    // bounded where they arrive) still opens its row and page at once, the title cut with "…".
    void hugeStoredTitleOpensAtOnce()
    {
        cPodcast *podcast = Database::instance()->GetPodcast(kPodcast);
        QVERIFY(podcast);
        const QString before = podcast->titel;
        podcast->titel = QString(2'000'000, QLatin1Char('W'));
        m_player->setBrowseScreenShown(true);
        PlayerExtraScreen *screen = m_player->extraScreen;
        QVERIFY(screen->navigationView->setCurrentNavItem(6, 9));
        QTRY_VERIFY_WITH_TIMEOUT(screen->currentListView() && screen->currentListView()->model() &&
                screen->currentListView()->model()->rowCount() > 0,
            10000);
        QTest::qWait(500);
        screen->currentListView()->viewport()->repaint();
        screen->showDetailsBtn(0);
        QTRY_VERIFY_WITH_TIMEOUT(
            screen->currentDetailView() && screen->currentDetailView()->isVisible(), 5000);
        QWidget *page = screen->currentDetailView();
        const auto nameCut = [page] {
            for (Label *label : page->findChildren<Label *>())
                if (label->isTextCut() && label->wholeText().startsWith(QLatin1String("WWWW")) &&
                    label->isVisibleTo(page->window()))
                    return label->text().size() < 2000 && label->text().endsWith(QChar(0x2026));
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(nameCut(), 5000);
        QTest::qWait(800);
        saveToGallery(page->grab().toImage());
        screen->showListView();
        podcast->titel = before;
    }

    // A list row's name that is drawn cut ends in "…" and shows whole in the row's tooltip.
    void cutRowNameShowsWholeInItsTooltip()
    {
        m_player->setBrowseScreenShown(true);
        PlayerExtraScreen *screen = m_player->extraScreen;
        QVERIFY(screen->navigationView->setCurrentNavItem(0, 1));
        QTRY_VERIFY_WITH_TIMEOUT(screen->currentListView() && screen->currentListView()->model() &&
                screen->currentListView()->model()->rowCount() > 0 &&
                screen->currentListView()->isVisible(),
            10000);
        QTest::qWait(400);
        QAbstractItemView *list = screen->currentListView();
        list->viewport()->repaint();
        saveToGallery(m_player->grab().toImage());
        const QRect row = list->visualRect(list->model()->index(0, 0));
        // The name's line: from 72 pixels in, its baseline 36 pixels down.
        const QPoint at = row.topLeft() + QPoint(110, 31);
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), longName());
        QToolTip::hideText();
    }
};

VELMORA_TEST_MAIN(RealWindowTextsTest)
#include "tst_realwindow_texts.moc"

// The filter tree as the shipped skin plug-in dresses it: the style sheet each list group gets,
// and the rows that FilterDelegate paints in the skin's filter fonts, state by state, checked
// pixel by pixel (ink colour, baselines, wrapped lines, no background of its own).

#include "../../widgets/WidgetTestKit.h"
#include "../models/FakeFilterModel.h"
#include "../models/ModelsTestKit.h"
#include "BrowseViewsTestKit.h"
#include "TestMain.h"

#include "browse/models/FilterModelFactory.h"
#include "browse/views/ExtraView.h"
#include "browse/views/FilterDelegate.h"
#include "browse/views/PlayerExtraScreen.h"
#include "skin_interface/SkinLibrary.h"
#include "widgets/Font.h"
#include "widgets/cResourceManager.h"

#include <QFile>
#include <QPainter>
#include <QStandardItemModel>
#include <QTreeView>

using namespace velmora::test;

namespace
{

// The skin fonts of the filter rows (top-level rows, child rows, the show-all link) and the
// colours the skin gives them: normal, and under the mouse or chosen.
constexpr int kTopFont = 28;
constexpr int kChildFont = 29;
constexpr int kLinkFont = 30;
const QRgb kInk = 0x262526;
const QRgb kLit = 0xda0000;

QString resourceText(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromLatin1(file.readAll());
}

int distance(QRgb a, QRgb b)
{
    return qMax(
        qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
}

// What a painted cell holds: its ink (pixels of at least half cover), their bounds and the
// pixels of another colour.
struct Ink {
    int pixels = 0;
    int strayPixels = 0;
    QRect bounds;
    // The bottom row of ink in each band of `lineHeight` rows, from the top.
    QList<int> lineBottoms;
};

Ink inkOf(const QImage &picture, const QRect &area, QRgb colour, int lineHeight = 0)
{
    Ink ink;
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) < 128)
                continue;
            ++ink.pixels;
            ink.bounds |= QRect(x, y, 1, 1);
            if (distance(p, colour) > 24)
                ++ink.strayPixels;
            if (lineHeight > 0) {
                const int band = (y - area.top()) / lineHeight;
                while (ink.lineBottoms.size() <= band)
                    ink.lineBottoms << -1;
                ink.lineBottoms[band] = qMax(ink.lineBottoms[band], y - area.top());
            }
        }
    }
    return ink;
}

// A grabbed picture laid on white (the tree itself is transparent).
QImage onWhite(const QImage &picture)
{
    QImage image(picture.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, picture);
    painter.end();
    return image;
}

// The pixels of an area that show `colour`.
int pixelsNear(const QImage &image, const QRect &area, QRgb colour)
{
    const QRect inside = area & image.rect();
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (distance(image.pixel(x, y), colour) <= 24)
                ++count;
    return count;
}

// The darkest pixel of an area: the core of its text, whatever the antialiasing left of it.
QRgb darkest(const QImage &image, const QRect &area)
{
    const QRect inside = area & image.rect();
    QRgb found = qRgb(255, 255, 255);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) < qGray(found))
                found = image.pixel(x, y);
    return found;
}

} // namespace

class FilterPainterTest : public QObject
{
    Q_OBJECT

    SkinLibrary m_library;
    std::unique_ptr<StoreInstance> m_store;
    std::unique_ptr<RecordingDialogs> m_dialogs;
    std::unique_ptr<Host> m_host;
    QStandardItemModel m_rows;
    QPointer<QTreeView> m_bareTree;

    static Font *font(int id) { return cResourceManager::instance()->GetFont(id); }

    QStandardItem *row(const QString &text, int fontId)
    {
        auto *item = new QStandardItem(text);
        item->setData(QVariant::fromValue(font(fontId)), Qt::FontRole);
        return item;
    }

    // One cell painted by the filter painter into a transparent picture of the cell's size.
    QImage paintCell(const QModelIndex &index, QStyle::State state)
    {
        auto *painter = static_cast<FilterDelegate *>(m_bareTree->itemDelegate());
        QStyleOptionViewItem option;
        option.initFrom(m_bareTree->viewport());
        option.widget = m_bareTree;
        option.state = QStyle::State_Enabled | state;
        const QSize size = painter->sizeHint(option, index);
        option.rect = QRect(QPoint(0, 0),
            QSize(index.column() == 1 ? m_bareTree->columnWidth(1) : size.width(), size.height()));
        QImage picture(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        painter->paint(&p, option, index);
        p.end();
        return picture;
    }

    QModelIndex cell(const QString &path) const
    {
        const int column = path.endsWith(QLatin1String(":1")) ? 1 : 0;
        const QStringList parts = (column ? path.chopped(2) : path).split(QLatin1Char('/'));
        QModelIndex index = m_rows.index(parts.at(0).toInt(), parts.size() > 1 ? 0 : column);
        if (parts.size() > 1)
            index = m_rows.index(parts.at(1).toInt(), column, index);
        return index;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(
            m_library.load(QStringLiteral(VELMORA_BUILD_DATA_DIR "/skins/orvikSkin")), QString());
        cResourceManager::instance()->Init(&m_library.hooks());
        m_store = std::make_unique<StoreInstance>();
        m_dialogs = std::make_unique<RecordingDialogs>();
        for (FilterManager::Group group : {FilterManager::SearchChannelGroup,
                 FilterManager::MyBroadcastGroup, FilterManager::MyRecordingGroup})
            FilterModelFactory::setMaker(group, [group] { return new FakeFilterModel(group); });
        m_host = std::make_unique<Host>();
        m_host->window->resize(300, 500);

        // The rows the painter is asked for one by one: top-level rows with the show-all link
        // beside them, child rows, and a title too long for one line.
        QStandardItem *genre = row(QStringLiteral("Musik"), kTopFont);
        genre->appendRow(row(QStringLiteral("Rock"), kChildFont));
        genre->appendRow(row(QStringLiteral("Blues"), kChildFont));
        m_rows.appendRow({genre, row(QStringLiteral("ALLE"), kLinkFont)});
        m_rows.appendRow({row(QStringLiteral("Hits"), kTopFont), new QStandardItem});
        m_rows.appendRow({row(QStringLiteral("Kinder und Familie"), kTopFont), new QStandardItem});
        m_bareTree = new QTreeView(m_host->widget());
        m_bareTree->setItemDelegate(new FilterDelegate(m_bareTree));
        m_bareTree->setIndentation(8);
        m_bareTree->setColumnWidth(0, 89);
        m_bareTree->setColumnWidth(1, 22);
        m_bareTree->setModel(&m_rows);
    }

    void cleanupTestCase()
    {
        if (PlayerExtraScreen::exists())
            delete PlayerExtraScreen::instance();
        for (FilterManager::Group group : {FilterManager::SearchChannelGroup,
                 FilterManager::MyBroadcastGroup, FilterManager::MyRecordingGroup})
            FilterModelFactory::setMaker(group, {});
        m_host.reset();
        m_dialogs.reset();
        cResourceManager::delete_instance();
    }

    // The plug-in ships both sheets with the rules the tree's look rests on.
    void pluginShipsBothTreeSheets()
    {
        const QString all = resourceText(QStringLiteral(":/filterview_style"));
        const QString search = resourceText(QStringLiteral(":/filterview_ebenen_style"));
        for (const QString &sheet : {all, search}) {
            QVERIFY(
                sheet.contains(QLatin1String("QAbstractScrollArea { background: transparent; }")));
            QVERIFY(sheet.contains(QLatin1String("QTreeView::item { color: #262526;")));
            QVERIFY(
                sheet.contains(QLatin1String("QTreeView::item:hover, QTreeView::item:hover:active, "
                                             "QTreeView::item:hover:!active { color: #DDA418;")));
        }
        QVERIFY(
            all.contains(QLatin1String("QTreeView::item:selected, QTreeView::item:selected:active, "
                                       "QTreeView::item:selected:!active { color: #DDA418;")));
        // The station search colours only the row under the mouse.
        QVERIFY(!search.contains(QLatin1String(":selected")));
    }

    void eachGroupGetsItsSheet_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("resource");
        QTest::newRow("station search") << int(FilterManager::SearchChannelGroup)
                                        << QStringLiteral(":/filterview_ebenen_style");
        QTest::newRow("own broadcasts")
            << int(FilterManager::MyBroadcastGroup) << QStringLiteral(":/filterview_style");
        QTest::newRow("recordings")
            << int(FilterManager::MyRecordingGroup) << QStringLiteral(":/filterview_style");
    }
    void eachGroupGetsItsSheet()
    {
        QFETCH(int, group);
        QFETCH(QString, resource);
        ExtraView *pane = ExtraView::instance();
        // From a group without a filter model, so that every row is a real switch.
        FilterManager::instance()->setGroup(FilterManager::SkinDependProgramTipBroadcastGroup);
        pane->filterTree()->setStyleSheet(QString());
        pane->showFilterGroup(FilterManager::Group(group));
        QCOMPARE(FilterManager::instance()->currentGroup(), FilterManager::Group(group));
        QVERIFY(!resourceText(resource).isEmpty());
        QCOMPARE(pane->filterTree()->styleSheet(), resourceText(resource));
    }

    void rowStates_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("fontId");
        QTest::addColumn<QRgb>("colour");

        const int none = int(QStyle::State_None);
        const int hover = int(QStyle::State_MouseOver);
        const int chosen = int(QStyle::State_Selected);
        QTest::newRow("category") << "0" << none << kTopFont << kInk;
        QTest::newRow("category under the mouse") << "0" << hover << kTopFont << kLit;
        QTest::newRow("category chosen") << "0" << chosen << kTopFont << kLit;
        QTest::newRow("chosen under the mouse") << "0" << (hover | chosen) << kTopFont << kLit;
        QTest::newRow("child") << "0/0" << none << kChildFont << kInk;
        QTest::newRow("child under the mouse") << "0/1" << hover << kChildFont << kLit;
        QTest::newRow("child chosen") << "0/1" << chosen << kChildFont << kLit;
        QTest::newRow("show-all link") << "0:1" << none << kLinkFont << kInk;
        QTest::newRow("show-all link under the mouse") << "0:1" << hover << kLinkFont << kLit;
    }
    // Each state draws the row's text in its skin colour from the cell's left edge, one line
    // on the baseline the row's font gives, and nothing else: no background of its own.
    void rowStates()
    {
        QFETCH(QString, cell);
        QFETCH(int, state);
        QFETCH(int, fontId);
        QFETCH(QRgb, colour);
        const QModelIndex index = this->cell(cell);
        QVERIFY(index.isValid());
        const QImage picture = paintCell(index, QStyle::State(state));
        saveToGallery(picture);

        QFontMetrics metrics(*font(fontId));
        const Ink ink = inkOf(picture, picture.rect(), colour);
        QVERIFY2(ink.pixels > 10, qPrintable(QString::number(ink.pixels)));
        QCOMPARE(ink.strayPixels, 0);
        // From the left edge, on one line; the show-all link sits two pixels lower.
        QVERIFY2(ink.bounds.left() <= 2, qPrintable(QString::number(ink.bounds.left())));
        const int baseline = metrics.ascent() + (index.column() == 1 ? 3 : 1);
        QVERIFY2(ink.bounds.bottom() <= baseline && ink.bounds.bottom() >= baseline - 2,
            qPrintable(QStringLiteral("ink bottom %1, baseline %2")
                           .arg(ink.bounds.bottom())
                           .arg(baseline)));
        if (index.column() == 0)
            QCOMPARE(picture.height(), metrics.ascent() + 1 + metrics.descent() + 3);
        // The corners stay clear: the tree's style sheet gives the background.
        const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
        for (const QPoint &corner : {QPoint(0, 0), QPoint(picture.width() - 1, 0),
                 QPoint(picture.width() - 1, picture.height() - 1)})
            QCOMPARE(qAlpha(argb.pixel(corner)), 0);
        // A lit row shows the pointing hand over the painter's widget; a plain row takes it back.
        const bool lit = state & (QStyle::State_MouseOver | QStyle::State_Selected);
        QCOMPARE(m_bareTree->testAttribute(Qt::WA_SetCursor), lit);
        if (lit)
            QCOMPARE(m_bareTree->cursor().shape(), Qt::PointingHandCursor);
        // The font is left in the state it painted.
        QCOMPARE(font(fontId)->status(),
            state & QStyle::State_Selected        ? 3
                : state & QStyle::State_MouseOver ? 1
                                                  : 0);
    }

    // A title wider than the tree goes on in a second line, one font height lower; the row is
    // as high as its lines.
    void longTitleWrapsIntoTwoLines()
    {
        const QModelIndex index = cell(QStringLiteral("2"));
        const QImage picture = paintCell(index, QStyle::State_None);
        saveToGallery(picture);
        QFontMetrics metrics(*font(kTopFont));
        const int step = metrics.ascent() + 1;
        QCOMPARE(picture.height(), 2 * step + metrics.descent() + 3);
        const Ink ink = inkOf(picture, picture.rect(), kInk, step);
        QCOMPARE(ink.strayPixels, 0);
        QCOMPARE(ink.lineBottoms.size() >= 2, true);
        QVERIFY(ink.lineBottoms.at(0) >= 0 && ink.lineBottoms.at(1) >= 0);
        // "Kinder und Familie" has no descender; the second line starts at the left edge too.
        QVERIFY2(qAbs(ink.lineBottoms.at(0) - (step - 1)) <= 2,
            qPrintable(QString::number(ink.lineBottoms.at(0))));
        QVERIFY(ink.bounds.right() < picture.width());
    }

    // The pane's tree with the plug-in's sheet: a chosen child in the lit colour, the other
    // rows in the ink colour, children indented by the tree's indentation.
    void treeShowsTheChosenRowLit()
    {
        ExtraView *pane = ExtraView::instance();
        pane->setParent(m_host->widget());
        pane->setGeometry(0, 0, ExtraView::PaneWidth, 400);
        pane->show();
        FilterManager::instance()->setGroup(FilterManager::SkinDependProgramTipBroadcastGroup);
        pane->showFilterGroup(FilterManager::MyBroadcastGroup);
        QTreeView *tree = pane->filterTree();
        QAbstractItemModel *model = tree->model();
        // The model rebuilds its tree once the switch has settled.
        QTest::qWait(50);
        const QModelIndex category = model->index(1, 0);
        QCOMPARE(category.data().toString(), QStringLiteral("category"));
        tree->expand(category);
        const QModelIndex second = model->index(1, 0, category);
        tree->selectionModel()->select(second, QItemSelectionModel::ClearAndSelect);
        QTest::mouseMove(m_host->widget(), QPoint(290, 490));
        QTRY_VERIFY(tree->visualRect(second).isValid());
        // The tree opens the category with an animation (about 250 ms).
        QTest::qWait(500);

        grabWidget(pane, QStringLiteral("pane"));
        const QImage picture = onWhite(grabWidget(tree->viewport()));
        const QRect chosen = tree->visualRect(second);
        const QRect other = tree->visualRect(model->index(0, 0, category));
        const QRect top = tree->visualRect(category);
        QVERIFY(chosen.isValid() && other.isValid() && top.isValid());
        QCOMPARE(other.left() - top.left(), tree->indentation());
        QVERIFY(distance(darkest(picture, chosen), kLit) <= 40);
        QCOMPARE(pixelsNear(picture, chosen, kInk), 0);
        QVERIFY(distance(darkest(picture, other), kInk) <= 40);
        QCOMPARE(pixelsNear(picture, other, kLit), 0);
        QVERIFY(distance(darkest(picture, top), kInk) <= 40);
        // The "all" cell of the narrowed category shows in the link font's ink.
        const QRect link = tree->visualRect(model->index(1, 1));
        QVERIFY(link.isValid());
        QVERIFY2(distance(darkest(picture, link), kInk) <= 40,
            qPrintable(QString::number(darkest(picture, link), 16)));
        QCOMPARE(pixelsNear(picture, link, kLit), 0);
    }
};

VELMORA_TEST_MAIN(FilterPainterTest)
#include "tst_filterpainter.moc"

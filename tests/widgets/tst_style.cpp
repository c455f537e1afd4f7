/*
 * Checks the answers and the painting of ProxyStyle against the style it wraps. Most tests are
 * data-driven: a _data slot fills the rows and the slot of the same name runs once for each of
 * them. The metric and hint tests compare numbers, with the wrapped style's own answer as the
 * expected one where a call must be forwarded. The drawing tests render into small images and
 * compare whole pictures. The navigation tree is registered through static functions, so it is
 * state that outlives a single style object, and the tests that set it also take it back or delete
 * the tree.
 */
#include "Gallery.h"
#include "TestMain.h"

#include "widgets/ProxyStyle.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

using namespace velmora::test;

namespace
{

// Each call starts from the same size and the same fill, so two results can differ only through
// what `draw` painted. A callback that paints nothing therefore gives the reference for "nothing
// was drawn".
QImage paintedBy(const std::function<void(QPainter *)> &draw)
{
    QImage image(60, 30, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    QPainter p(&image);
    draw(&p);
    return image;
}

} // namespace

class StyleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wrapsNamedStyleOrFusion_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("wrapped");
        QTest::newRow("windows") << "windows"
                                 << "windows";
        // A name that no installed style has must still leave a usable base style, and that one is
        // Fusion.
        QTest::newRow("unknown") << "no such style"
                                 << "fusion";
    }
    void wrapsNamedStyleOrFusion()
    {
        QFETCH(QString, name);
        QFETCH(QString, wrapped);
        ProxyStyle style(name);
        QVERIFY(style.baseStyle());
        // Lower case on the left side keeps the comparison independent of how the style
        // capitalises its own name.
        QCOMPARE(style.baseStyle()->name().toLower(), wrapped);
    }

    void pixelMetrics_data()
    {
        QTest::addColumn<int>("metric");
        QTest::addColumn<QString>("widget");
        // Where `forwarded` is true the `answer` column is not looked at: the expected number is
        // asked from the base style at run time, so those rows hold a dummy 0.
        QTest::addColumn<bool>("forwarded");
        QTest::addColumn<int>("answer");
        QTest::newRow("tooltip frame, no widget")
            << int(QStyle::PM_ToolTipLabelFrameWidth) << "none" << false << 0;
        QTest::newRow("tooltip frame, tree")
            << int(QStyle::PM_ToolTipLabelFrameWidth) << "tree" << false << 0;
        // The answer -1 belongs to this one pair of metric and widget. The rows below change
        // either the widget or the metric, and each change alone must bring back the wrapped
        // style's answer.
        QTest::newRow("focus margin, registered tree")
            << int(QStyle::PM_FocusFrameHMargin) << "tree" << false << -1;
        QTest::newRow("focus margin, another tree")
            << int(QStyle::PM_FocusFrameHMargin) << "other" << true << 0;
        QTest::newRow("focus margin, no widget")
            << int(QStyle::PM_FocusFrameHMargin) << "none" << true << 0;
        QTest::newRow("other metric, registered tree")
            << int(QStyle::PM_ScrollBarExtent) << "tree" << true << 0;
    }
    void pixelMetrics()
    {
        QFETCH(int, metric);
        QFETCH(QString, widget);
        QFETCH(bool, forwarded);
        QFETCH(int, answer);
        ProxyStyle style(QStringLiteral("windows"));
        QTreeWidget tree;
        QTreeWidget other;
        ProxyStyle::setNavigationTree(&tree);
        // "none" ends up as a null widget, which the style must accept for every metric asked
        // here.
        const QWidget *w = widget == "tree" ? &tree : widget == "other" ? &other : nullptr;
        const auto m = QStyle::PixelMetric(metric);
        const int got = style.pixelMetric(m, nullptr, w);
        if (forwarded)
            QCOMPARE(got, style.baseStyle()->pixelMetric(m, nullptr, w));
        else
            QCOMPARE(got, answer);
        // The registration is not tied to `style`, so it is withdrawn here while the tree still
        // exists, and the next row starts without one.
        ProxyStyle::setNavigationTree(nullptr);
    }

    void destroyedTreeIsForgotten()
    {
        ProxyStyle style(QStringLiteral("windows"));
        auto *tree = new QTreeWidget;
        ProxyStyle::setNavigationTree(tree);
        QCOMPARE(ProxyStyle::navigationTree(), tree);
        // The tree is deleted without being unregistered first. The getter must then return null
        // rather than the old address.
        delete tree;
        QVERIFY(!ProxyStyle::navigationTree());
    }

    void styleHints_data()
    {
        QTest::addColumn<int>("hint");
        QTest::addColumn<bool>("forwarded");
        QTest::newRow("combo popup frame") << int(QStyle::SH_ComboBox_PopupFrameStyle) << false;
        QTest::newRow("tooltip mask") << int(QStyle::SH_ToolTip_Mask) << false;
        QTest::newRow("other") << int(QStyle::SH_ScrollBar_MiddleClickAbsolutePosition) << true;
    }
    void styleHints()
    {
        QFETCH(int, hint);
        QFETCH(bool, forwarded);
        ProxyStyle style(QStringLiteral("windows"));
        const auto h = QStyle::StyleHint(hint);
        // A suppressed hint answers 0. The other hint is compared with the base style's live
        // answer, so the test does not depend on that value.
        QCOMPARE(style.styleHint(h), forwarded ? style.baseStyle()->styleHint(h) : 0);
    }

    void suppressedPrimitivesDrawNothing_data()
    {
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("focus rect") << int(QStyle::PE_FrameFocusRect) << 0 << false;
        // These state bits describe an open item with children, for which a style normally has a
        // mark to draw. A blank result thus comes from the suppression and not from an empty
        // state.
        QTest::newRow("branch") << int(QStyle::PE_IndicatorBranch)
                                << int(QStyle::State_Children | QStyle::State_Open |
                                       QStyle::State_Item)
                                << false;
        // This row and the next use the same element and differ only in the state bit, which alone
        // decides whether the panel is painted.
        QTest::newRow("tip panel at border")
            << int(QStyle::PE_PanelTipLabel) << int(QStyle::State_FocusAtBorder) << false;
        QTest::newRow("tip panel") << int(QStyle::PE_PanelTipLabel) << 0 << true;
    }
    void suppressedPrimitivesDrawNothing()
    {
        QFETCH(int, element);
        QFETCH(int, state);
        QFETCH(bool, drawn);
        ProxyStyle style(QStringLiteral("windows"));
        QStyleOption option;
        option.rect = QRect(2, 2, 50, 20);
        option.state = QStyle::State(state);
        option.palette = QApplication::palette();
        // Yellow stands out from the green fill of the test image, so a panel that is painted
        // cannot be mistaken for untouched background.
        option.palette.setColor(QPalette::ToolTipBase, Qt::yellow);
        const QImage blank = paintedBy([](QPainter *) {});
        const QImage image = paintedBy([&](QPainter *p) {
            style.drawPrimitive(QStyle::PrimitiveElement(element), &option, p);
        });
        // Any single changed pixel makes the images unequal, so the suppressed rows demand that
        // nothing at all was painted.
        QCOMPARE(image != blank, drawn);
    }

    void selectedItemIsNotDrawn_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::newRow("unselected") << false;
        QTest::newRow("selected") << true;
    }
    void selectedItemIsNotDrawn()
    {
        QFETCH(bool, selected);
        ProxyStyle style(QStringLiteral("windows"));
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 60, 30);
        option.state = QStyle::State_Enabled | QStyle::State_Active;
        if (selected)
            option.state |= QStyle::State_Selected;
        option.features = QStyleOptionViewItem::HasDisplay;
        option.text = QStringLiteral("Item");
        option.palette = QApplication::palette();
        // The blue background guarantees visible pixels for the unselected row, which proves that
        // this option does draw something. Without it a blank picture in the selected row would
        // say little.
        option.backgroundBrush = QBrush(Qt::blue);
        const QImage blank = paintedBy([](QPainter *) {});
        const QImage image =
            paintedBy([&](QPainter *p) { style.drawControl(QStyle::CE_ItemViewItem, &option, p); });
        QCOMPARE(image == blank, selected);
    }

    void focusedButtonShowsNoFocusRectangle_data()
    {
        QTest::addColumn<bool>("proxy");
        // This row is the control: the wrapped style by itself must change its picture on focus,
        // or the proxy's unchanged picture would prove nothing.
        QTest::newRow("wrapped style alone") << false;
        QTest::newRow("application style") << true;
    }
    void focusedButtonShowsNoFocusRectangle()
    {
        QFETCH(bool, proxy);
        // QWidget::setStyle does not take ownership, so the pointer keeps the style. It is
        // declared before the button and is therefore destroyed after it.
        const std::unique_ptr<QStyle> style(proxy
                ? static_cast<QStyle *>(new ProxyStyle(QStringLiteral("windows")))
                : QStyleFactory::create(QStringLiteral("windows")));
        QPushButton button(QStringLiteral("OK"));
        button.setStyle(style.get());
        button.resize(100, 40);
        QStyleOptionButton option;
        // initFrom supplies the palette, font metrics and the like from the button. Rectangle,
        // text and state are then overwritten, so the button's own size of 100 x 40 and its real
        // focus do not reach the picture.
        option.initFrom(&button);
        option.rect = QRect(0, 0, 60, 30);
        option.text = QStringLiteral("OK");
        option.state = QStyle::State_Enabled | QStyle::State_Raised;
        const QImage unfocused = paintedBy(
            [&](QPainter *p) { style->drawControl(QStyle::CE_PushButton, &option, p, &button); });
        // Focus reached by the keyboard, where styles show it.
        option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        // Only the two focus bits have changed since the first picture, so any difference between
        // the images is due to focus.
        const QImage focused = paintedBy(
            [&](QPainter *p) { style->drawControl(QStyle::CE_PushButton, &option, p, &button); });
        // The wrapped style alone draws a focus rectangle; the application style does not.
        QCOMPARE(focused == unfocused, proxy);
    }

    void polishingCreatesNoWidgets()
    {
        ProxyStyle style(QStringLiteral("windows"));
        QTreeWidget tree;
        ProxyStyle::setNavigationTree(&tree);
        QLabel label;
        QLineEdit edit;
        // The count is taken after the tree, label and edit exist. Whatever is added to it later
        // was created by the style calls in the loop.
        const int before = QApplication::allWidgets().size();
        for (QWidget *w : {static_cast<QWidget *>(&tree), static_cast<QWidget *>(&label),
                 static_cast<QWidget *>(&edit)}) {
            style.polish(w);
            // The metric is asked between polish and unpolish because the registered tree gets a
            // special answer for it, and giving that answer must not create a helper widget
            // either.
            style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w);
            style.unpolish(w);
        }
        QCOMPARE(QApplication::allWidgets().size(), before);
        ProxyStyle::setNavigationTree(nullptr);
    }
};

VELMORA_TEST_MAIN(StyleTest)
#include "tst_style.moc"

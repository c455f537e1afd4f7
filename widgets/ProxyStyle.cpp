/*
 * Filters a wrapped style: each override answers a few cases itself and passes the rest to the
 * base class. The one piece of shared state is the registered tree, which pixelMetric() compares
 * with the widget being measured.
 */
#include "ProxyStyle.h"

#include <QStyleFactory>
#include <QStyleOption>

namespace
{

QPointer<QWidget> &treeSlot()
{
    // The guarded pointer turns null when the tree is destroyed, so no dangling address stays
    // behind.
    static QPointer<QWidget> tree;
    return tree;
}

QStyle *createStyle(const QString &name)
{
    // The factory returns null for an unknown name. QProxyStyle takes ownership of the style it is
    // given.
    if (QStyle *style = QStyleFactory::create(name))
        return style;
    return QStyleFactory::create(QStringLiteral("Fusion"));
}

} // namespace

ProxyStyle::ProxyStyle(const QString &styleName)
    : QProxyStyle(createStyle(styleName))
{
}

void ProxyStyle::setNavigationTree(QWidget *tree)
{
    treeSlot() = tree;
}

QWidget *ProxyStyle::navigationTree()
{
    return treeSlot().data();
}

void ProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
    QPainter *painter, const QWidget *widget) const
{
    if (element == PE_FrameFocusRect || element == PE_IndicatorBranch)
        return;
    if (element == PE_PanelTipLabel && option && option->state.testFlag(State_FocusAtBorder))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ProxyStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
    const QWidget *widget) const
{
    if (element == CE_ItemViewItem && option && option->state.testFlag(State_Selected))
        return;
    QProxyStyle::drawControl(element, option, painter, widget);
}

int ProxyStyle::pixelMetric(
    PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_ToolTipLabelFrameWidth)
        return 0;
    // The null check matters: with no tree registered, a call without a widget would otherwise
    // compare null with null and get the tree's margin.
    if (metric == PM_FocusFrameHMargin && widget && widget == treeSlot().data())
        return -1;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int ProxyStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
    QStyleHintReturn *returnData) const
{
    if (hint == SH_ComboBox_PopupFrameStyle || hint == SH_ToolTip_Mask)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

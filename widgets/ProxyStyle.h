#pragma once

#include <QPointer>
#include <QProxyStyle>

// The application's style: the named platform style does the work; focus rectangles, tree
// branch indicators and selected item-view items are not drawn, tooltips get neither frame
// width nor mask, combo-box popups no frame, and the browse screen's navigation tree no focus
// frame margin.
//
// The tree registers itself: looking it up from inside a style call would build the browse
// screen there.
//
// Thread: GUI thread only.
class ProxyStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Wraps the style of that name, Fusion when the toolkit has none of that name.
    explicit ProxyStyle(const QString &styleName);

    static void setNavigationTree(QWidget *tree);
    static QWidget *navigationTree();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr, QStyleHintReturn *returnData = nullptr) const override;
};

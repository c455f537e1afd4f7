#pragma once

#include "browse/views/AbstractViewDelegate.h"

#include <QPixmap>

class QFontMetrics;
class cSendung;

// Paints the 40-pixel rows of the compact recordings list: a nine-piece skinned bar (another
// look while hovered or focused), the selection mark and one line with the title and the part
// ("title | part 2 of 4"), or the start time while the broadcast is being recorded.
//
// Thread: GUI thread only.
class BroadcastDelegateSmall : public AbstractViewDelegate
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 40;

    explicit BroadcastDelegateSmall(QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QList<QRect> smallHoverWidgetRects(const QModelIndex &index) const override;
    int numOpenParts(const QModelIndex &) const override { return 0; }
    int numParts(const QModelIndex &) const override { return 0; }
    bool hasParts(const QModelIndex &) const override { return false; }
    void createBackgroundImage() override;
    void createBackgroundImage(int height);

    // The row's line as painted for a row `width` wide, elided with `metrics`.
    QString lineText(cSendung *sendung, int width, const QFontMetrics &metrics) const;
    // The broadcast of a row (cloud recordings in groups 17 and 18).
    cSendung *lookup(const QModelIndex &index) const;

    QPixmap normalBackground() const { return m_normal; }
    QPixmap hoverBackground() const { return m_hover; }

private:
    QPixmap m_normal;
    QPixmap m_hover;
};

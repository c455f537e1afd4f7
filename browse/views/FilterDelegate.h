#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

class Font;
class QFontMetrics;

// Paints the filter tree's rows in the skin font its model hands over (font role), by the row's
// state (3 selected, 1 under the mouse, 0 else), wrapping long category names at blanks. The
// backgrounds come from the tree's style sheet.
//
// Thread: GUI thread only.
class FilterDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FilterDelegate(QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QStringList wordWrap(QString &text, QFontMetrics &metrics, int width) const;

    // The skin font of a row (font role), null when the model gives none.
    static Font *rowFont(const QModelIndex &index);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

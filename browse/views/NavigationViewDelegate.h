#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

class Font;
class QFontMetrics;

// Paints the rows of a navigation tree in the skin fonts, the main menu's top-level rows on a
// frame of skin strip 99, and wraps long titles over several lines. The first child of a menu
// sits one pixel lower, the last child has 10 pixels of room below it.
//
// Thread: GUI thread only.
class NavigationViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int BackgroundStrip = 99;
    // Where a row's text starts, from the tree's left edge.
    static constexpr int TextLeft = 11;

    NavigationViewDelegate(int type, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QStringList wordWrap(QString &text, QFontMetrics &metrics, int width) const;
    // Whether the row's title shows whole in a tree `width` wide: every line, in the size the row
    // is drawn with, fits beside the text's left inset.
    bool showsWhole(const QModelIndex &index, int width) const;
    // The font the row's title is drawn in, in a tree `width` wide. Rows of one level under one
    // parent share it: the size that fits the widest word among them.
    QFont drawnFont(const QModelIndex &index, int width) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    Font *rowFont(const QModelIndex &index) const;
    // The row font, smaller where a word of `text` is wider than the room beside the inset.
    QFont fittedFont(const QFont &font, const QString &text, int width) const;

    int m_type;
};

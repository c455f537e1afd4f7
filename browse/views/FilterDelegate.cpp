/*
 * Measures and paints the filter tree's rows in the font the model supplies; a row without one is
 * left to QStyledItemDelegate. Both steps break the text through wordWrap(), so the measured
 * height fits the drawn lines as long as both use the same width.
 */
#include "browse/views/FilterDelegate.h"

#include "browse/views/TreeWordWrap.h"
#include "widgets/Font.h"

#include <QPainter>
#include <QTreeView>

namespace
{

QTreeView *treeOf(const QStyleOptionViewItem &option)
{
    // Null when the option carries no widget or one that is no tree; sizeHint() then uses the
    // default size.
    return qobject_cast<QTreeView *>(const_cast<QWidget *>(option.widget));
}

} // namespace

FilterDelegate::FilterDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

Font *FilterDelegate::rowFont(const QModelIndex &index)
{
    // The type must match exactly: a plain QFont in the role also gives null.
    const QVariant value = index.data(Qt::FontRole);
    if (value.metaType() != QMetaType::fromType<Font *>())
        return nullptr;
    return value.value<Font *>();
}

QStringList FilterDelegate::wordWrap(QString &text, QFontMetrics &metrics, int width) const
{
    // Hyphenated words stay whole in the filter tree.
    return TreeWordWrap::wrap(text, metrics, width, false);
}

QSize FilterDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QTreeView *tree = treeOf(option);
    Font *font = rowFont(index);
    if (index.column() == 1 || !tree || !font)
        return QStyledItemDelegate::sizeHint(option, index);
    // With ExtraView's widths (89 and 22) and indentation (8), a spanned top row wraps at 111, a
    // spanned child at 103 and an unspanned child at 81.
    int width = tree->columnWidth(0);
    if (tree->isFirstColumnSpanned(index.row(), index.parent()))
        width += tree->columnWidth(1);
    if (index.parent().isValid())
        width -= tree->indentation();
    QFontMetrics metrics(*font);
    QString text = index.data(Qt::DisplayRole).toString();
    const int lines = int(wordWrap(text, metrics, width).size());
    // With ascent 12 and descent 3, two lines need 2 * 13 + 3 + 3 = 32.
    return QSize(width, lines * (metrics.ascent() + 1) + metrics.descent() + 3);
}

void FilterDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    QWidget *pane = qobject_cast<QWidget *>(parent());
    if (!pane)
        return;
    if (option->state & (QStyle::State_MouseOver | QStyle::State_Selected))
        pane->setCursor(Qt::PointingHandCursor);
    else
        pane->unsetCursor();
}

void FilterDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Font *font = rowFont(index);
    if (!font) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->setRenderHints(
        QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    const int top = option.rect.top();
    const int left = option.rect.left();
    QStyleOptionViewItem prepared(option);
    prepared.font = *font;
    initStyleOption(&prepared, index);

    int status = 0;
    // Being chosen wins over being under the mouse.
    if (option.state & QStyle::State_Selected)
        status = 3;
    else if (option.state & QStyle::State_MouseOver)
        status = 1;
    // The status stays on the font object, so it is set for each row, 0 included, before the
    // colour is read.
    font->setStatus(status);
    painter->setPen(font->GetColor());
    painter->setFont(*font);

    QFontMetrics metrics(*font);
    QString text = prepared.text.trimmed();
    const int width = option.rect.width();
    const int baseline = top + metrics.ascent() + (index.column() == 1 ? 3 : 1);
    TreeWordWrap::drawLines(
        painter, wordWrap(text, metrics, width), metrics, left, baseline, width);
    painter->restore();
}

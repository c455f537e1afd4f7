/*
 * Measures and paints the rows of a navigation tree, working out font and line breaks through the
 * same helpers in both, so that the height sizeHint() asks for suits what paint() draws. rowFont()
 * picks the skin font by level, drawnFont() shrinks it until it suits the siblings as well, and
 * wordWrap() breaks the title for that font. The tree is reached through parent(); without a
 * NavigationView there, measuring and painting fall back to QStyledItemDelegate. The skin font is
 * a shared object whose status paint() changes, so its colour has to be read after the status is
 * set.
 */
#include "browse/views/NavigationViewDelegate.h"

#include "browse/views/NavigationView.h"
#include "browse/views/TreeWordWrap.h"
#include "widgets/Font.h"
#include "widgets/cResourceManager.h"

#include <QPainter>

namespace
{

// The looks of a row, as skin font status and frame of the background strip.
constexpr int kLookNormal = 0;
constexpr int kLookHover = 1;
constexpr int kLookSelected = 3;

bool isFirstChild(const QModelIndex &index)
{
    // Top-level rows have no valid parent and so never count as a child, even in row 0. An only
    // child is first and last at once and gets both additions in sizeHint().
    return index.parent().isValid() && index.row() == 0;
}

bool isLastChild(const QModelIndex &index)
{
    return index.parent().isValid() && !index.sibling(index.row() + 1, 0).isValid();
}

} // namespace

NavigationViewDelegate::NavigationViewDelegate(int type, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_type(type)
{
}

Font *NavigationViewDelegate::rowFont(const QModelIndex &index) const
{
    auto *tree = qobject_cast<NavigationView *>(parent());
    if (!tree)
        return nullptr;
    return index.parent().isValid() ? tree->childFont() : tree->topLevelFont();
}

QStringList NavigationViewDelegate::wordWrap(QString &text, QFontMetrics &metrics, int width) const
{
    return TreeWordWrap::wrap(text, metrics, width, true);
}

// Takes the full tree width and subtracts the inset itself, so callers must not subtract TextLeft
// beforehand.
QFont NavigationViewDelegate::fittedFont(const QFont &font, const QString &text, int width) const
{
    return TreeWordWrap::fitWords(font, text.trimmed(), width - TextLeft, true);
}

QFont NavigationViewDelegate::drawnFont(const QModelIndex &index, int width) const
{
    Font *font = rowFont(index);
    if (!font)
        return QFont();
    // Names that stand in one column are read together: one name that needs a smaller size
    // takes its siblings along rather than standing out.
    QFont shared = *font;
    const QModelIndex parent = index.parent();
    const QAbstractItemModel *model = index.model();
    // Walks the whole level, the row itself included, and keeps the smallest fitted size. With
    // siblings fitted to 12, 10 and 11 pixels, the three are drawn at 10. Since a single title can
    // change the result, the heights of its siblings depend on it too.
    for (int row = 0; model && row < model->rowCount(parent); ++row) {
        const QString text = model->index(row, 0, parent).data(Qt::DisplayRole).toString();
        const QFont fitted = fittedFont(*font, text, width);
        // QFont::pixelSize() is -1 for a font sized in points; without the first test such a font
        // would count as the smallest.
        if (fitted.pixelSize() > 0 && fitted.pixelSize() < shared.pixelSize())
            shared = fitted;
    }
    return shared;
}

bool NavigationViewDelegate::showsWhole(const QModelIndex &index, int width) const
{
    Font *font = rowFont(index);
    if (!font)
        return true;
    QString text = index.data(Qt::DisplayRole).toString().trimmed();
    // Measures with the shared size rather than the row's own fitted one, because that is what
    // paint() uses.
    const QFont fitted = drawnFont(index, width);
    QFontMetrics metrics(fitted);
    for (const QString &line : wordWrap(text, metrics, width - TextLeft))
        if (metrics.horizontalAdvance(line) > width - TextLeft)
            return false;
    return true;
}

QSize NavigationViewDelegate::sizeHint(
    const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    auto *tree = qobject_cast<NavigationView *>(parent());
    Font *font = rowFont(index);
    if (!tree || !font)
        return QStyledItemDelegate::sizeHint(option, index);
    const int width = tree->columnWidth(0);
    const int margin = index.parent().isValid() ? 2 : 4;
    QString text = index.data(Qt::DisplayRole).toString();
    QFontMetrics metrics(drawnFont(index, width));
    const QStringList lines = wordWrap(text, metrics, width - TextLeft);
    // Two lines in a child row with ascent 10 and descent 3 give 2 * 11 + 3 + 2 = 27 pixels; the
    // last child of a menu gets 37. The extra pixel of a first child matches the shift of top in
    // paint().
    int height = int(lines.size()) * (metrics.ascent() + 1) + metrics.descent() + margin;
    if (isFirstChild(index))
        height += 1;
    if (isLastChild(index))
        height += 10;
    return QSize(width, height);
}

void NavigationViewDelegate::initStyleOption(
    QStyleOptionViewItem *option, const QModelIndex &index) const
{
    auto *tree = qobject_cast<NavigationView *>(parent());
    // initFrom() overwrites the option's rectangle and state with those of the tree. It must
    // therefore run before the base class fills in the item's data, and it is why paint() finds
    // the tree's full width in prepared.rect but takes the row's place and state from the
    // untouched option.
    if (tree)
        option->initFrom(tree);
    QStyledItemDelegate::initStyleOption(option, index);
    if (!tree)
        return;
    if (option->state & (QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_Open))
        tree->setCursor(Qt::PointingHandCursor);
    else
        tree->unsetCursor();
}

void NavigationViewDelegate::paint(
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
    const int top = option.rect.top() + (isFirstChild(index) ? 1 : 0);
    const int left = option.rect.left();
    const int backgroundOffset = font->appFontId() == 5 ? 4 : 8;

    QStyleOptionViewItem prepared(option);
    prepared.font = *font;
    initStyleOption(&prepared, index);
    painter->setFont(*font);

    auto *tree = qobject_cast<NavigationView *>(parent());
    int look = kLookNormal;
    const bool expanded = tree && !index.parent().isValid() && tree->isExpanded(index);
    // An open menu looks selected even while the selection is on one of its children. Selection
    // goes before hover, so a selected row does not change under the mouse.
    if ((option.state & QStyle::State_Selected) || expanded)
        look = kLookSelected;
    else if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
        look = kLookHover;
    if (!index.parent().isValid() && m_type == 0)
        cResourceManager::instance()->ResDrawButton(
            painter, left, top + backgroundOffset, BackgroundStrip, look);
    // The look serves as strip frame and as font status alike; the pen colour is fetched only
    // after the status is set.
    font->setStatus(look);
    painter->setPen(font->GetColor());

    // The text runs from its left inset to the tree's right edge; a word too long for that is
    // drawn smaller rather than cut.
    QString text = prepared.text.trimmed();
    const int width = prepared.rect.width();
    const QFont fitted = drawnFont(index, width);
    painter->setFont(fitted);
    QFontMetrics metrics(fitted);
    const QStringList lines = wordWrap(text, metrics, width - TextLeft);
    // A row at the left edge starts at the inset of 11. An indented row starts 4 pixels before its
    // own rectangle, so an indentation of 15 would put it at 11 as well.
    const int x = left == 0 ? TextLeft : left - 4;
    TreeWordWrap::drawLines(
        painter, lines, metrics, x, top + metrics.ascent() + 1, width - TextLeft);
    painter->restore();
}

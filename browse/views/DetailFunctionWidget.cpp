/*
 * Builds clickable action labels and stacks them: flexible space on top, then head actions, then
 * two columns side by side. AddLabel creates, connects and places a label and records it in
 * m_labels, the list Clear works from. AdjustLayouts belongs after the last AddLabel of a fill.
 * Clear empties the columns and removes the labels but keeps the outer structure, so the widget
 * can be filled again.
 */
#include "browse/views/DetailFunctionWidget.h"

#include "widgets/Label.h"
#include "widgets/SkinFrame.h"
#include "widgets/cResourceManager.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QtMath>

namespace
{
constexpr int HeadFont = 57;
constexpr int ColumnFont = 58;
// The icon column all action icons are centred in.
constexpr int IconColumnResource = 262;

void clearLayout(QLayout *layout)
{
    // takeAt gives up ownership, so the item is deleted here. Deleting a layout item leaves its
    // widget alive; the labels are Clear's to remove.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}
} // namespace

DetailFunctionWidget::DetailFunctionWidget(QWidget *parent)
    : QWidget(parent)
{
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(9, 0, 0, 0);
    m_outer->setSpacing(11);
    // Stays item 0 of the outer layout; AddLabel relies on it when it inserts head actions at
    // index 1.
    m_outer->addSpacerItem(new QSpacerItem(1, 10, QSizePolicy::Fixed, QSizePolicy::Expanding));
    m_columns = new QHBoxLayout;
    m_columns->setContentsMargins(2, 0, 0, 0);
    m_columns->setSpacing(0);
    m_left = new QVBoxLayout;
    m_left->setContentsMargins(0, 0, 0, 0);
    m_left->setSpacing(5);
    m_right = new QVBoxLayout;
    m_right->setContentsMargins(0, 0, 0, 0);
    m_right->setSpacing(5);
    m_columns->addLayout(m_left);
    m_columns->addLayout(m_right);
    m_outer->addLayout(m_columns);
    m_outer->addStretch(50);
    setMinimumHeight(110);
}

void DetailFunctionWidget::initializeLabel(Label *label, int resourceId, const QString &toolTip)
{
    label->setHoverEnabled(true);
    // Centres the icon and lets the texts line up whatever the icon's width. With a column of 30
    // and an icon of 21, x is 4 and gap 10, so the text starts at 4 + 21 + 10 = 35, the column
    // plus 5.
    const int x = (SkinFrame::width(IconColumnResource) - SkinFrame::width(resourceId)) / 2;
    const int gap = SkinFrame::width(IconColumnResource) + 5 - SkinFrame::width(resourceId) - x;
    label->setAnim(resourceId, -6, x, gap, 200);
    label->setHandCursor(true);
    label->setFixedHeight(label->getTextHeight());
    if (!toolTip.isEmpty())
        label->setToolTip(toolTip);
}

Label *DetailFunctionWidget::AddLabel(LabelTyp typ, int resourceId, const QString &text,
    const QString &toolTip, const char *slot, QObject *receiver)
{
    auto *label = new Label(typ == Head ? HeadFont : ColumnFont, text, this);
    // String-based connect: `slot` must come from SLOT(), and a wrong name fails only at run time,
    // with a warning.
    if (slot && receiver)
        connect(label, SIGNAL(clicked()), receiver, slot);
    initializeLabel(label, resourceId, toolTip);
    m_labels << label;
    if (typ == Head) {
        // Replaces the centred icon set by initializeLabel: a head action's icon starts at 0, with
        // a gap of 5.
        label->setAnim(resourceId, -1, 0, 5, 200);
        label->setWordWrap(false);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        m_outer->insertWidget(1, label, 0, Qt::AlignLeft);
        return label;
    }
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label, 0, Qt::AlignLeft);
    row->addStretch();
    // One line, as wide as its text; where the two columns are wider than the page, the label
    // gives way and draws its text smaller.
    label->setWordWrap(false);
    // Rounded up, plus 1, so that a fraction of a pixel does not already shrink the text: 80.2
    // with an indent of 25 gives 81 + 25 + 1 = 107.
    const int whole = qCeil(QFontMetricsF(label->font()).horizontalAdvance(label->text())) +
        qMax(0, label->indent()) + 1;
    label->setMaximumWidth(whole);
    // The narrowest width, for the text at its smallest font scale.
    label->setMinimumWidth(qMax(0, label->indent()) + qRound(whole * Label::MinFontScale));
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    label->setFitToSize(true);
    (typ == Left ? m_left : m_right)->addLayout(row);
    return label;
}

void DetailFunctionWidget::AdjustLayouts()
{
    // Compares item counts, not heights, and the stretch is an item too: 3 rows against 1 become 3
    // against 2, so a second call would add another. A label added later would land below the
    // stretch.
    if (m_left->count() > m_right->count())
        m_right->addStretch();
    else if (m_right->count() > m_left->count())
        m_left->addStretch();
}

void DetailFunctionWidget::Clear()
{
    for (Label *label : std::as_const(m_labels)) {
        // Finds head actions only; column labels sit in row layouts, which clearLayout deletes
        // below.
        m_outer->removeWidget(label);
        // Hidden at once, since deleteLater leaves the label alive until control returns to the
        // event loop.
        label->hide();
        // A label may be clearing the page from its own click.
        label->deleteLater();
    }
    m_labels.clear();
    clearLayout(m_left);
    clearLayout(m_right);
}

/*
 * Fills two side-by-side rows, icons first and text second, with widgets made on demand. The lists
 * remember those widgets so that Clear() can delete them and start again with empty rows.
 */
#include "browse/views/DetailStatusWidget.h"

#include "widgets/Font.h"
#include "widgets/Label.h"
#include "widgets/animPicture.h"
#include "widgets/cResourceManager.h"

#include <QHBoxLayout>

namespace
{
constexpr int StatusFont = 55;
constexpr int FrameMs = 120;
} // namespace

DetailStatusWidget::DetailStatusWidget(QWidget *parent)
    : QWidget(parent)
{
    m_main = new QHBoxLayout(this);
    m_main->setContentsMargins(0, 0, 0, 0);
    m_main->setSpacing(5);
    makeRows();
}

void DetailStatusWidget::makeRows()
{
    m_iconRow = new QHBoxLayout;
    m_iconRow->setContentsMargins(0, 0, 0, 0);
    m_iconRow->setSpacing(0);
    m_textRow = new QHBoxLayout;
    m_textRow->setContentsMargins(0, 0, 0, 0);
    m_textRow->setSpacing(0);
    m_main->addLayout(m_iconRow);
    m_main->addLayout(m_textRow);
}

void DetailStatusWidget::AddStatusIcon(int resourceId)
{
    auto *icon = new animPicture(this);
    icon->init(resourceId, FrameMs);
    // Fixed after init(), so that the layout cannot stretch or squeeze the icon.
    icon->setFixedWidth(icon->width());
    m_iconRow->addWidget(icon, 0, Qt::AlignBottom);
    m_icons << icon;
}

void DetailStatusWidget::SetStatusText(QString text)
{
    if (text.isEmpty())
        return;
    // Upper case is applied before escaping: "a & b" becomes "A & B" and then "A &amp;amp; B". The
    // other order would alter the entity names as well.
    if (cResourceManager::instance()->GetFont(StatusFont)->capitalization() == QFont::AllUppercase)
        text = text.toUpper();
    auto *label = new Label(StatusFont, QString(), this);
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<font color=\"#DDA418\">//// </font>") + text.toHtmlEscaped());
    label->setHoverEnabled(false);
    label->setWordWrap(true);
    label->setMinimumHeight(label->getTextHeight());
    m_textRow->addWidget(label);
    m_labels << label;
}

void DetailStatusWidget::Clear()
{
    // Deleting a layout does not delete the widgets in it, as they are children of this widget;
    // hence the separate qDeleteAll calls. makeRows() must follow, because both row pointers
    // dangle until then.
    m_main->removeItem(m_iconRow);
    m_main->removeItem(m_textRow);
    delete m_iconRow;
    delete m_textRow;
    qDeleteAll(m_icons);
    qDeleteAll(m_labels);
    m_icons.clear();
    m_labels.clear();
    makeRows();
}

#include "browse/views/DetailContentWidget.h"

#include "core/HtmlText.h"
#include "core/LogCategories.h"
#include "core/OutsideText.h"
#include "widgets/Label.h"
#include "widgets/RichText.h"
#include "widgets/SeqWidget.h"
#include "widgets/cResourceManager.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace
{
constexpr int NameFont = 49;
constexpr int TextFont = 50;
constexpr int ExtraFont = 51;
constexpr int DividerResource = 258;
// Lines a page's head gives its name before cutting it.
constexpr int NameLines = 3;

void makeTextLabel(Label *label, Qt::Alignment alignment, Qt::FocusPolicy focus)
{
    label->setHoverEnabled(false);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setOpenExternalLinks(false);
    label->setFocusPolicy(focus);
}

QString dashForControlChar(QString text)
{
    // The service writes an en dash as the C1 control character U+0096 (from Windows-1252).
    text.replace(QChar(0x96), QLatin1Char('-'));
    return text;
}
} // namespace

DetailContentWidget::DetailContentWidget(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumWidth(230);
    setMaximumWidth(500);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_mainRow = new QHBoxLayout(this);
    m_mainRow->setContentsMargins(0, 0, 0, 0);
    m_mainRow->setSpacing(0);
    m_textColumn = new QVBoxLayout;
    m_textColumn->setContentsMargins(0, 0, 8, 5);
    m_textColumn->setSpacing(10);
    m_mainRow->addLayout(m_textColumn);

    auto *head = new QWidget(this);
    // The head takes the column's width: a long name wraps and is cut within it.
    head->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    head->setFocusPolicy(Qt::NoFocus);
    m_headRow = new QHBoxLayout(head);
    m_headRow->setContentsMargins(0, 0, 0, 0);
    m_headRow->setSpacing(10);

    m_picture = new Label(head);
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_picture->setFocusPolicy(Qt::NoFocus);
    m_name = new Label(NameFont, QString(), head);
    makeTextLabel(m_name, Qt::AlignLeft | Qt::AlignBottom, Qt::TabFocus);
    // The name is an outside text: shown as the plain text its markup stands for, and a name
    // longer than the head's lines is cut with "…", whole in its tooltip.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setElideWhenCut(true, NameLines);
    m_headRow->addWidget(m_picture, 0, Qt::AlignTop);
    m_headRow->addWidget(m_name, 1);

    m_text = new Label(TextFont, QString(), this);
    makeTextLabel(m_text, Qt::AlignLeft | Qt::AlignTop, Qt::TabFocus);
    m_extra = new Label(ExtraFont, QString(), this);
    makeTextLabel(m_extra, Qt::AlignLeft | Qt::AlignTop, Qt::NoFocus);

    m_textColumn->addWidget(head);
    m_textColumn->addWidget(m_text);
    m_textColumn->addWidget(m_extra);
}

DetailContentWidget::~DetailContentWidget()
{
    // The list lives in the scroll area's viewport, not under this widget.
    delete m_sequence.data();
}

QString DetailContentWidget::safeRichText(const QString &html)
{
    return QStringLiteral("<html><body>") + RichText::safe(html) + QStringLiteral("</body></html>");
}

void DetailContentWidget::SetName(QString name)
{
    name = HtmlText::toPlainText(OutsideText::name(dashForControlChar(name)));
    m_name->setText(name);
    m_name->setAccessibleName(name);
}

void DetailContentWidget::SetContentText(QString text)
{
    text = dashForControlChar(text);
    m_text->setText(safeRichText(text));
    m_text->setAccessibleName(text);
    if (!text.isEmpty())
        m_text->setFocusPolicy(Qt::TabFocus);
}

void DetailContentWidget::SetContentZusatzinfo(const QString &text)
{
    m_extra->setText(text.isEmpty() ? QString() : safeRichText(text));
    m_extra->setAccessibleName(text);
    if (!text.isEmpty())
        m_extra->setFocusPolicy(Qt::TabFocus);
}

void DetailContentWidget::SetBild(const QPixmap &picture)
{
    m_picture->setPixmap(picture);
}

void DetailContentWidget::setSequenceWidget(SeqWidget *list)
{
    // The call may come from a click on one of the old list's own rows.
    if (m_sequence && m_sequence.data() != list)
        m_sequence->deleteLater();
    m_sequence = list;
    qCDebug(lcBrowse) << "DetailContentWidget::setSequenceWidget";
    if (!list)
        return;
    QWidget *area = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    if (!area)
        area = parentWidget();
    list->setParent(area);
    const int areaHeight = area ? area->height() : height();
    list->initialize(QPoint(10, areaHeight - 24), sequenceWidth());
    list->show();
}

void DetailContentWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    cResourceManager::instance()->ResStretchBitmap(
        &painter, width() - 1, 0, 1, height(), DividerResource);
}

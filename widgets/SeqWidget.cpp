/*
 * Builds a header button above a scroll area of rows and moves the whole widget between two
 * rectangles, m_folded and m_unfolded. Added rows raise m_openHeight; the closing null row calls
 * initialize, which computes both rectangles from it. A click on the header then animates from one
 * to the other, and a click on a row reaches slotSetId, which passes the part on to the detail
 * page through ShellLink. Painting picks lit or normal frame images by whether the pointer is over
 * the widget.
 */
#include "SeqWidget.h"

#include "widgets/FocusRing.h"
#include "widgets/SeqZeile.h"
#include "widgets/ShellLink.h"
#include "widgets/SkinFrame.h"
#include "widgets/StretchButton.h"
#include "widgets/WidgetColours.h"
#include "widgets/cResourceManager.h"

#include <QFile>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

SeqWidget::SeqWidget(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    WidgetColours::set(this, Qt::transparent, {QPalette::Window});
    m_open = false;

    // The skin plug-in styles the scroll bar; its resource is text up to the first NUL.
    QFile style(QStringLiteral(":/channel_scrollbar"));
    if (style.open(QIODevice::ReadOnly)) {
        QByteArray text = style.readAll();
        const int nul = text.indexOf('\0');
        if (nul >= 0)
            text.truncate(nul);
        setStyleSheet(QString::fromUtf8(text));
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 4, 5);
    layout->setSpacing(0);
    m_header = new StretchButton(this);
    m_header->SetStretchIds(287, 288, 289, 282);
    m_header->setMaximumHeight(cResourceManager::instance()->GetResourceHeight(287));
    m_header->setMinimumHeight(9);
    connect(m_header, &Button::clicked, this, &SeqWidget::onClickWidget);
    layout->addWidget(m_header, 5);
    auto *inner = new QVBoxLayout();
    inner->setSpacing(0);
    inner->setContentsMargins(0, 5, 3, 5);
    layout->addLayout(inner);

    // Made without a parent; setWidget below hands it to the scroll area, which then owns it.
    m_content = new QWidget();
    m_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_content->setAutoFillBackground(true);
    WidgetColours::set(m_content, QColor(0xfd, 0xf9, 0xed), {QPalette::Window});
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);

    m_scrollArea = new QScrollArea(this);
    FocusRing::attach(m_scrollArea);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidget(m_content);
    // The content follows the width of the view, so the rows need no horizontal scroll bar.
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    inner->addWidget(m_scrollArea);

    m_openHeight = StartHeight;
}

void SeqWidget::initialize(QPoint pos, int width)
{
    m_folded = QRect(pos.x(), pos.y(), width, FoldedHeight);
    // Both rectangles end at the same lower edge: with y 500 and an open height of 150 the
    // unfolded top is 500 + 15 - 150 = 365, and both end at 515. The height is read here, so rows
    // added later need another call.
    m_unfolded = QRect(pos.x(), pos.y() + FoldedHeight - m_openHeight, width, m_openHeight);
    setGeometry(m_folded);
}

void SeqWidget::addContentZeile(SeqZeile *row)
{
    if (row) {
        m_contentLayout->addWidget(row);
        m_rows.append(row);
        // The limit is tested before the row is added, so the height may pass it by part of a row:
        // from 30, rows of 20 grow it to 170 with the seventh, and later rows only scroll. The
        // row's height counts as it is now, so its setText has to come first.
        if (m_openHeight <= GrowLimit)
            m_openHeight += row->height();
        return;
    }
    m_contentLayout->addStretch();
    // The present position is taken as the folded one, so finish the filling while the list is
    // folded.
    initialize(pos(), width());
}

void SeqWidget::clear()
{
    for (SeqZeile *row : qAsConst(m_rows)) {
        m_contentLayout->removeWidget(row);
        // Deleted from the event loop, so a row whose clicked signal led here can still return
        // from its own code.
        row->deleteLater();
    }
    m_rows.clear();
}

void SeqWidget::fold(const QRect &from, const QRect &to)
{
    // The two rectangles differ only in their top edge, so the list grows upwards. The animation
    // deletes itself when it ends, or goes with the widget if that is destroyed first.
    auto *animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(FoldMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SeqWidget::openMe()
{
    // Set before the animation runs: isOpen() tells where the list is heading, and a click during
    // the movement already turns it round.
    m_open = true;
    fold(m_folded, m_unfolded);
}

void SeqWidget::closeMe()
{
    m_open = false;
    fold(m_unfolded, m_folded);
}

void SeqWidget::onClickWidget()
{
    if (m_open)
        closeMe();
    else
        openMe();
}

void SeqWidget::slotSetId(int id)
{
    ShellLink *link = ShellLink::instance();
    if (!link->hasDetailPage())
        return;
    // `id` is only the part; the item comes from the page shown at the time of the click.
    link->showDetailPart(link->currentDetailId(), id);
}

void SeqWidget::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // The frame images depend on underMouse(), so entering and leaving each need a repaint.
    update();
}

void SeqWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    update();
}

void SeqWidget::paintEvent(QPaintEvent *)
{
    const bool hover = underMouse();
    const auto W = [](int id) { return SkinFrame::width(id); };
    const auto H = [](int id) { return SkinFrame::height(id); };
    // Places and sizes below are measured from the normal images even while the lit ones are
    // drawn, so both sets must match in size.
    const auto pick = [hover](int normal, int lit) { return hover ? lit : normal; };
    const int w = width();
    const int h = height();
    QPainter p(this);
    SkinFrame::corner(&p, 0, 0, pick(313, 312));
    SkinFrame::corner(&p, w - W(309), 0, pick(309, 308));
    SkinFrame::corner(&p, 0, h - H(319), pick(319, 318));
    SkinFrame::corner(&p, w - W(315), h - H(315), pick(315, 314));
    SkinFrame::stretch(&p, QRect(W(313), 0, w - W(313) - W(309), H(311)), pick(311, 310));
    SkinFrame::stretch(&p, QRect(W(319), h - H(317), w - W(319) - W(315), H(317)), pick(317, 316));
    SkinFrame::stretch(&p, QRect(0, H(313), W(305), h - H(313) - H(319)), pick(305, 304));
    // In the folded tab the height left between the corners can be 0 or less; SkinFrame::stretch
    // then draws nothing.
    SkinFrame::stretch(&p, QRect(w - W(307), H(309), W(307), h - H(309) - H(315)), pick(307, 306));
    SkinFrame::stretch(&p, QRect(W(305), H(313), w - W(313) - W(309), h - H(313) - H(319)), 303);
}

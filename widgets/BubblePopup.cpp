/*
 * Builds a help bubble completely in its constructor: it picks the host, lays out the label, takes
 * its height from the text, paints the frame once into m_background and shows itself. After that
 * paintEvent() only copies that picture. The caller then positions it with placeGlobal() and ends
 * it with slotClosePopup(), after which the pointer is no longer valid.
 */
#include "BubblePopup.h"

#include "widgets/Label.h"
#include "widgets/OverlayHost.h"
#include "widgets/ShellLink.h"
#include "widgets/SkinFrame.h"
#include "widgets/cResourceManager.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

constexpr int kFirstLookFont = 38;
constexpr int kFont = 39;
// Kind 0 draws its frame from 219 on, every other kind from 228 on.
constexpr int kFirstLookParts = 219;
constexpr int kParts = 228;
constexpr int kCloseDelayMs = 5;

} // namespace

BubblePopup::BubblePopup(int kind, const QString &text, QWidget *parent, int width)
    : QWidget(nullptr)
{
    // The text is inserted as markup, so a "<" or "&" meant literally must arrive escaped.
    m_text = QStringLiteral("<html><body>") + text + QStringLiteral("</body></html>");

    // setParent() hides a widget and sets its window flags, so the parent is settled before show()
    // at the end.
    if (QWidget *host = OverlayHost::of(parent)) {
        setParent(host);
    } else {
        setParent(parent, Qt::Window | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    setAttribute(Qt::WA_DeleteOnClose);

    ShellLink *link = ShellLink::instance();
    // The starting point for onParentWindowMoved(), which works with differences.
    if (QWidget *main = link->mainWindow())
        m_mainWindowPos = main->pos();
    connect(link, &ShellLink::windowMoved, this, &BubblePopup::onParentWindowMoved);

    m_firstLook = kind == 0;
    const int fontId = m_firstLook ? kFirstLookFont : kFont;
    m_font = cResourceManager::instance()->GetFont(fontId);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 9, 11, 11);
    m_label = new Label(fontId, m_text, this);
    m_label->setWordWrap(true);
    // 22 is the left and right margin of 11 each: a width of 260 leaves 238 for the text. It is
    // fixed before sizeHint() is asked, because the wrapped height depends on it.
    m_label->setFixedWidth(width - 22);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop | Qt::AlignVCenter);
    m_label->setTextFormat(Qt::RichText);
    // Links go through our own check, never straight to the desktop with any scheme.
    m_label->setOpenExternalLinks(false);
    m_label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(m_label, &QLabel::linkActivated, this, &OverlayHost::openWebLink);
    layout->addWidget(m_label);
    layout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Fixed, QSizePolicy::Expanding));

    // The 30 covers the margins of 9 and 11 and leaves 10 for spacing and the spacer.
    resize(width, m_label->sizeHint().height() + 30);
    // Needs the final size; a later resize would not redraw the frame.
    createBackgroundImage();
    show();
    raise();
}

void BubblePopup::placeGlobal(const QPoint &globalPos)
{
    // A window of its own takes global coordinates as they are and is not shifted.
    if (isWindow()) {
        move(globalPos);
        return;
    }
    QWidget *host = parentWidget();
    QPoint p = host->mapFromGlobal(globalPos);
    // In a host 800 wide a bubble of 260 asked for x 700 goes to 540. The outer max() wins for a
    // bubble wider than its host, which keeps its left edge visible.
    p.setX(std::max(0, std::min(p.x(), host->width() - width())));
    p.setY(std::max(0, std::min(p.y(), host->height() - height())));
    move(p);
}

void BubblePopup::onParentWindowMoved(QPoint pos)
{
    // A bubble in the window moves with it; only a window of its own follows by hand.
    if (isWindow())
        move(this->pos() + pos - m_mainWindowPos);
    // Kept current in both cases, so the next move adds only the new difference.
    m_mainWindowPos = pos;
}

void BubblePopup::slotClosePopup()
{
    // With the bubble as the timer's context, the call is dropped if the bubble is deleted first.
    QTimer::singleShot(kCloseDelayMs, this, &QWidget::close);
}

void BubblePopup::createBackgroundImage()
{
    // Nine consecutive ids make up a frame, in the order named below: 219 to 227 for kind 0, 228
    // to 236 otherwise.
    const int b = m_firstLook ? kFirstLookParts : kParts;
    const int tl = b, bl = b + 1, tr = b + 2, br = b + 3, left = b + 4, right = b + 5, top = b + 6,
              bottom = b + 7, centre = b + 8;
    const auto W = [](int id) { return SkinFrame::width(id); };
    const auto H = [](int id) { return SkinFrame::height(id); };
    const int w = width();
    const int h = height();
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    SkinFrame::corner(&p, 0, 0, tl);
    SkinFrame::stretch(&p, QRect(W(tl), 0, w - W(tl) - W(tr), H(tl)), top);
    SkinFrame::corner(&p, 0, h - H(bl), bl);
    SkinFrame::stretch(&p, QRect(W(bl), h - H(bottom), w - W(bl) - W(br), H(bottom)), bottom);
    SkinFrame::stretch(&p, QRect(0, H(tl), W(left), h - H(tl) - H(bl)), left);
    SkinFrame::stretch(&p, QRect(w - W(tr), H(tr), W(tr), h - H(tr) - H(br)), right);
    // Starts at the left edge's width but is sized by the top corners, so it meets the right edge
    // exactly when the left edge and the top-left corner are equally wide.
    SkinFrame::stretch(&p, QRect(W(left), H(tl), w - W(tl) - W(tr), h - H(tl) - H(bl)), centre);
    SkinFrame::corner(&p, w - W(br), h - H(br), br);
    SkinFrame::corner(&p, w - W(tr), 0, tr);
    p.end();
    m_background = pixmap;
}

void BubblePopup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
}

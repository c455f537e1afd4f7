/*
 * Builds the panel once, in the constructor: the group picks text and picture, initialize() lays
 * out the labels, and createBackgroundImage() joins the skin pieces into one pixmap. paintEvent()
 * then only copies that pixmap and adds the picture. Later resizes of the browse screen just move
 * the panel, so neither layout nor pixmap is made anew.
 */
#include "FirstHelpPopup.h"

#include "widgets/Label.h"
#include "widgets/OverlayHost.h"
#include "widgets/ShellLink.h"
#include "widgets/SkinFrame.h"
#include "widgets/WidgetColours.h"
#include "widgets/cResourceManager.h"

#include <QPainter>
#include <QTimer>

namespace
{

constexpr int kTitleFont = 45;
constexpr int kBodyFont = 46;
constexpr int kPictureTop = 68;

} // namespace

FirstHelpPopup::FirstHelpPopup(FilterManager::Group group, QWidget *parent)
    : QWidget(parent)
    , m_group(group)
{
    resize(PanelWidth, PanelHeight);
    // close() deletes the panel, so a holder must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    WidgetColours::set(this, Qt::transparent, {QPalette::Window});

    // Text and picture are set before initialize() runs: the text fills the body, and the
    // picture's width decides how wide the body may be.
    m_text = textFor(group);
    picture = pictureFor(group);
    // Picture 0 means no page, not skin resource 0.
    m_pictureWidth = picture ? cResourceManager::instance()->GetResourceWidth(picture) : 0;

    initialize();
    connect(
        ShellLink::instance(), &ShellLink::browseResized, this, &FirstHelpPopup::onParentResize);
}

// Has to name the same groups as pictureFor(): a group with a text but picture 0 would count as
// having no page.
QString FirstHelpPopup::textFor(FilterManager::Group group)
{
    switch (group) {
    case FilterManager::FavoriteChannelGroup:
        return tr("TEXT_FIRSTSTEPS_FAV");
    case FilterManager::MyBroadcastGroup:
        return tr("TEXT_FIRSTSTEPS_SENDUNGEN_MY");
    case FilterManager::NowRunningBroadcastGroup:
        return tr("TEXT_FIRSTSTEPS_SENDUNGEN_NOW");
    case FilterManager::WishListBroadcastGroup:
        return tr("TEXT_FIRSTSTEPS_SENDUNGEN_WISHLIST");
    case FilterManager::MyRecordingGroup:
        return ShellLink::withPlayerName(tr("TEXT_FIRSTSTEPS_RECORD_ALL"));
    case FilterManager::NewRecordingGroup:
        return tr("TEXT_FIRSTSTEPS_RECORD_NEW");
    case FilterManager::PlannedRecordingGroup:
        return tr("TEXT_FIRSTSTEPS_RECORD_TIMER");
    case FilterManager::ProgramTipBroadcastGroup:
    case FilterManager::SearchPodcastsGroup:
    case FilterManager::TopPodcastsGroup:
    case FilterManager::MyPodcastsGroup:
    case FilterManager::WebsearchBroadcastGroup:
        return ShellLink::withPlayerName(tr("TEXT_FIRSTSTEPS_PODCASTS"));
    default:
        return QString();
    }
}

int FirstHelpPopup::pictureFor(FilterManager::Group group)
{
    switch (group) {
    case FilterManager::FavoriteChannelGroup:
        return 286;
    case FilterManager::MyBroadcastGroup:
    case FilterManager::NowRunningBroadcastGroup:
        return 323;
    case FilterManager::WishListBroadcastGroup:
        return 324;
    case FilterManager::MyRecordingGroup:
    case FilterManager::NewRecordingGroup:
        return 321;
    case FilterManager::PlannedRecordingGroup:
        return 322;
    case FilterManager::ProgramTipBroadcastGroup:
    case FilterManager::SearchPodcastsGroup:
    case FilterManager::TopPodcastsGroup:
    case FilterManager::MyPodcastsGroup:
    case FilterManager::WebsearchBroadcastGroup:
        return 325;
    default:
        return 0;
    }
}

void FirstHelpPopup::initialize()
{
    onResize();
    const int w = width();
    const int h = height();

    m_title = new Label(kTitleFont, tr("TEXT_FIRSTSTEPS_TITEL"), this);
    // The title's height depends on its font, and the body's top and height follow from it.
    const int titleHeight = m_title->getTextHeight();
    m_title->setGeometry(19, 14, w - 40, titleHeight);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    m_body = new Label(this);
    m_body->setFont(cResourceManager::instance()->GetFont(kBodyFont));
    m_body->setText(m_text);
    // The body ends 8 pixels before the picture: for a picture 120 wide it spans 22 to 258 (416 -
    // 120 - 60 = 236), and the picture starts at 416 - 120 - 30 = 266. Without a picture the width
    // is 416 - 180 = 236 as well.
    const int bodyWidth = m_pictureWidth < 2 ? w - 180 : w - m_pictureWidth - 60;
    m_body->setGeometry(22, titleHeight + 24, bodyWidth, h - titleHeight - 24);
    m_body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_body->setWordWrap(true);
    // The help texts carry links.
    m_body->setTextFormat(Qt::RichText);
    // QLabel emits linkActivated only while it does not open links itself, so this must stay off
    // for the connection below.
    m_body->setOpenExternalLinks(false);
    m_body->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(m_body, &QLabel::linkActivated, this, &OverlayHost::openWebLink);

    createBackgroundImage();
}

void FirstHelpPopup::onParentResize()
{
    // Each resize starts its own timer, so dragging the window queues several calls; onResize()
    // moves the panel only when its position differs.
    QTimer::singleShot(ResizeDelayMs, this, &FirstHelpPopup::onResize);
}

void FirstHelpPopup::onResize()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    // In a parent of 800 by 600 the panel goes to (800 - 416) / 2 = 192 and (600 - 266) / 2 + 10 =
    // 177.
    const QPoint target((parent->width() - width()) / 2, (parent->height() - height()) / 2 + 10);
    if (pos() != target)
        move(target);
}

void FirstHelpPopup::createBackgroundImage()
{
    const auto W = [](int id) { return SkinFrame::width(id); };
    const auto H = [](int id) { return SkinFrame::height(id); };
    const int w = width();
    const int h = height();
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    SkinFrame::corner(&p, 0, 0, 244);
    SkinFrame::corner(&p, w - W(247), 0, 247);
    SkinFrame::stretch(&p, QRect(W(244), 0, w - W(247) - W(244), H(244)), 250);
    // The side edges fill what the corners leave: with top and bottom corners 20 high, 266 - 20 -
    // 20 = 226 rows.
    SkinFrame::stretch(&p, QRect(0, H(244), W(246), h - H(244) - H(245)), 246);
    SkinFrame::stretch(&p, QRect(w - W(249), H(244), W(249), h - H(244) - H(245)), 249);
    SkinFrame::corner(&p, 0, h - H(245), 245);
    SkinFrame::corner(&p, w - W(247), h - H(245), 248);
    SkinFrame::stretch(&p, QRect(W(245), h - H(251), w - W(245) - W(248), H(251)), 251);
    SkinFrame::stretch(&p, QRect(W(246), H(244), w - W(246) - W(249), h - H(244) - H(245)), 252);
    // Painting has to end before the pixmap is copied into the member.
    p.end();
    m_background = pixmap;
}

void FirstHelpPopup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
    if (picture)
        cResourceManager::instance()->ResDrawBitmap(
            &p, width() - m_pictureWidth - 30, kPictureTop, picture);
}

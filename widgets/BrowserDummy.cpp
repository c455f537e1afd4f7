/*
 * Draws a skinned panel around a web view and slides it between an open position and a narrow
 * strip. Everything drawn hangs on two numbers, m_openTop and m_currentTop: their difference is
 * the count of rows cut from the top of the picture, the mask and the painted area alike. A click
 * starts a slide, each animation step updates m_currentTop and emits MaskChanged(), and the
 * finishing slot brings back the button and, when open, the view. The view factory must be set
 * before a panel is constructed, and init() loads the page afterwards.
 */
#include "BrowserDummy.h"

#include "core/AppConfig.h"
#include "playback/ServiceWebAddress.h"
#include "store/Database.h"
#include "widgets/Button.h"
#include "widgets/PageView.h"
#include "widgets/ShellLink.h"
#include "widgets/cResourceManager.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QUrlQuery>

namespace
{

BrowserDummy::ViewFactory &viewFactory()
{
    // Built on first use, so a factory can be set at any time without depending on the order in
    // which globals are initialised.
    static BrowserDummy::ViewFactory factory;
    return factory;
}

// One piece of the frame: resource `id` at `place`, stretched when the place has a size.
struct FramePiece {
    int maskId;
    int backgroundId;
    QRect place; // an empty size: drawn unscaled at the corner
};

} // namespace

void BrowserDummy::setViewFactory(ViewFactory factory)
{
    viewFactory() = std::move(factory);
}

// The factory is asked once, here; setting another one later does not change an existing panel.
BrowserDummy::BrowserDummy(QWidget *parent)
    : QWidget(parent)
    , m_button(new Button(ToggleButtonId, this))
    , m_view(viewFactory() ? viewFactory()(this) : new QWidget(this))
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    m_button->toggle = true;
    // Selected stands for open, in step with the initial values of m_open and m_standsOpen.
    m_button->setState(ButtonSelected);
    connect(m_button, &QPushButton::clicked, this, &BrowserDummy::slotBrowserButtonClicked);
    connect(this, &BrowserDummy::MaskChanged, this,
        [] { ShellLink::instance()->OnChildMaskChanged(); });
    show();
}

// The toggle's tooltip says what a click does, as its accessible name does.
void BrowserDummy::setToggleText(const QString &text)
{
    m_button->setAccessibleName(text);
    m_button->setToolTip(text);
}

QUrl BrowserDummy::choosePageAddress()
{
    const QUrl configured(AppConfig::instance().browserUrl().trimmed());
    if (PageView::isWebAddress(configured))
        return configured;
    const QUrl fromSkin(ShellLink::instance()->GetParam(QStringLiteral("payURL")).trimmed());
    if (PageView::isWebAddress(fromSkin))
        return fromSkin;
    return QUrl(ServiceWebAddress::base() + QStringLiteral("/partner/velmora/addie_pay"));
}

void BrowserDummy::init()
{
    m_url = choosePageAddress();
    AddChannelIdToUrl();
    // The view may be the plain widget made without a factory, which is no PageView; then there is
    // nothing to load.
    if (auto *page = dynamic_cast<PageView *>(m_view))
        page->loadPage(m_url);
    // A rolled-up panel keeps its view hidden (and so starts no web engine) until it opens.
    if (m_standsOpen)
        m_view->show();
}

void BrowserDummy::AddChannelIdToUrl()
{
    const QString station = QString::number(ShellLink::instance()->currentStationId());
    QList<QPair<QString, QString>> items = QUrlQuery(m_url).queryItems(QUrl::FullyDecoded);
    bool hasChannel = false, hasVersion = false, hasSkin = false;
    // Every channel_id already present is overwritten with the current station, while a
    // player_version or skin_key in the address is kept. At station 7, "channel_id=3&skin_key=a"
    // becomes "channel_id=7&skin_key=a" followed by the stored player_version.
    for (auto &item : items) {
        if (item.first == QLatin1String("channel_id")) {
            item.second = station;
            hasChannel = true;
        } else if (item.first == QLatin1String("player_version")) {
            hasVersion = true;
        } else if (item.first == QLatin1String("skin_key")) {
            hasSkin = true;
        }
    }
    Database *db = Database::instance();
    if (!hasChannel)
        items.append({QStringLiteral("channel_id"), station});
    if (!hasVersion)
        items.append({QStringLiteral("player_version"),
            db->GetDBSettings(QStringLiteral("PlayerVersion"), true)});
    if (!hasSkin)
        items.append(
            {QStringLiteral("skin_key"), db->GetDBSettings(QStringLiteral("SkinId"), true)});
    // Built from decoded values, each encoded exactly once: a value holding "&", "=" or "%"
    // stays one value.
    QStringList parts;
    for (const auto &item : items)
        parts << QString::fromLatin1(
            QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second));
    // The parts are already percent-encoded; strict mode takes them as they are, where the
    // tolerant mode would try to mend them.
    m_url.setQuery(parts.join(QLatin1Char('&')), QUrl::StrictMode);
}

void BrowserDummy::setOpenTop(int top)
{
    // Equal values mean that no rows are cut, so this describes a panel standing open.
    m_openTop = top;
    m_currentTop = top;
}

void BrowserDummy::moveDeltaY(int delta)
{
    // Both tops shift by the same amount, so the visible part stays the same whether the panel is
    // open or rolled up.
    m_openTop += delta;
    m_currentTop += delta;
    move(x(), y() + delta);
}

QPixmap BrowserDummy::getAlphaMask() const
{
    // With the open top at 100 and the current top at -340, 440 rows are cut and a 500 pixel high
    // panel keeps its last 60. A top below the open position would give a negative count, which is
    // taken as 0.
    const int from = std::max(0, visibleFrom());
    return m_mask.copy(0, from, m_mask.width(), m_mask.height() - from);
}

QPixmap BrowserDummy::visiblePicture() const
{
    // During a slide the child widgets are hidden, so the snapshot stands in for frame and page
    // together.
    const QPixmap &picture = m_animating ? m_snapshot : m_background;
    const int from = std::max(0, visibleFrom());
    return picture.copy(0, from, picture.width(), picture.height() - from);
}

void BrowserDummy::slotBrowserButtonClicked()
{
    // Works only as a slot of the toggle button: called directly, sender() is null and nothing
    // happens.
    auto *button = qobject_cast<Button *>(sender());
    if (!button || button->id() != ToggleButtonId)
        return;
    const ButtonState state = button->state();
    // Hover alone rolls the panel up through expandBrowser(), hover with selected rolls it down
    // through collapseBrowser(). Any other state starts no slide, and the unchanged m_open is
    // saved again.
    if (state == ButtonState(ButtonHover)) {
        expandBrowser();
        m_open = false;
    } else if (state == (ButtonHover | ButtonSelected)) {
        collapseBrowser();
        m_open = true;
    }
    // m_open is saved as soon as the slide starts and so names its goal; m_standsOpen becomes true
    // only when the opening slide has ended.
    Database::instance()->SetDBSettings(QStringLiteral("ExtraScreenBrowserExpanded"),
        m_open ? QStringLiteral("true") : QStringLiteral("false"), true);
}

void BrowserDummy::slide(const QRect &target, bool opening)
{
    auto *animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(SlideMs);
    animation->setStartValue(geometry());
    animation->setEndValue(target);
    animation->setEasingCurve(opening ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, &BrowserDummy::slotValueChanged);
    // The end slot depends on the direction: only the one for opening shows the view again. The
    // animation deletes itself when it stops.
    connect(animation, &QAbstractAnimation::finished, this,
        opening ? &BrowserDummy::slotAnimationFinish : &BrowserDummy::slotCloseBrowser);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void BrowserDummy::expandBrowser()
{
    // Taken while button and view are still visible, because DrawChildren leaves out hidden
    // widgets. m_animating must still be false too, or paintEvent() would draw the snapshot being
    // filled instead of the background.
    m_snapshot = QPixmap(size());
    m_snapshot.fill(Qt::transparent);
    render(&m_snapshot, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    m_animating = true;
    m_standsOpen = false;
    m_button->hide();
    m_view->hide();
    // Leaves m_animationY rows showing below the open line: current top 100, m_animationY 60 and
    // height 500 give a top of -340. The sum starts from m_currentTop, so the panel has to be open
    // when this runs.
    slide(QRect(QPoint(m_animationX, m_currentTop + m_animationY - height()), size()), false);
}

// Rolls the panel down with the snapshot that already exists; none is taken here, as the view is
// hidden while rolled up.
void BrowserDummy::collapseBrowser()
{
    m_button->hide();
    m_animating = true;
    m_standsOpen = false;
    // The panel's bottom edge ends at the browse screen's bottom: 600 - 500 gives a top of 100.
    // The picture is uncut at the end when this equals m_openTop.
    slide(
        QRect(QPoint(m_animationX, ShellLink::instance()->browseScreenHeight() - height()), size()),
        true);
}

void BrowserDummy::slotValueChanged(QVariant _value)
{
    // Stored before the repaint and the signal, since the painted part and the mask are both cut
    // by this value.
    m_currentTop = _value.toRect().top();
    update();
    Q_EMIT MaskChanged();
}

void BrowserDummy::slotCloseBrowser()
{
    // From here on the frame picture is drawn again instead of the snapshot. The view stays
    // hidden, as expandBrowser() left it.
    m_animating = false;
    m_button->show();
    setToggleText(tr("TEXT_BROWSER_OEFFNEN"));
    update();
}

void BrowserDummy::slotAnimationFinish()
{
    m_animating = false;
    m_standsOpen = true;
    // Shown only after the last step, so the web view has nothing to draw during the slide.
    m_view->show();
    m_button->show();
    setToggleText(tr("TEXT_BROWSER_SCHLIESSEN"));
    update();
}

// Jumps to either position without a slide, setting by hand what the slides and their end slots
// would set: current top, button state, view and tooltip.
void BrowserDummy::setClosed(bool closed)
{
    if (closed) {
        m_snapshot = QPixmap(size());
        m_snapshot.fill(Qt::transparent);
        m_standsOpen = false;
        m_view->hide();
        // From the open position, so that a second call does not move the panel further up.
        const int top = m_openTop + m_animationY - height();
        m_currentTop = top;
        // Sent before move(): a receiver finds the new shape through m_currentTop, while the
        // widget's own position is still the old one.
        Q_EMIT MaskChanged();
        m_button->setState(ButtonState());
        move(x(), top);
        setToggleText(tr("TEXT_BROWSER_OEFFNEN"));
    } else {
        m_standsOpen = true;
        m_view->show();
        m_currentTop = m_openTop;
        Q_EMIT MaskChanged();
        m_button->setState(ButtonSelected);
        move(x(), m_openTop);
        setToggleText(tr("TEXT_BROWSER_SCHLIESSEN"));
    }
    update();
}

void BrowserDummy::paintEvent(QPaintEvent *)
{
    const QPixmap &picture = m_animating ? m_snapshot : m_background;
    const int from = std::max(0, visibleFrom());
    // Nothing is left to draw when the cut reaches the picture's height.
    if (picture.isNull() || from >= picture.height())
        return;
    QPainter painter(this);
    painter.drawPixmap(
        QPoint(0, from), picture, QRect(0, from, picture.width(), picture.height() - from));
}

void BrowserDummy::resizeEvent(QResizeEvent *event)
{
    // Both pictures are as large as the panel, so each resize builds them anew; the button and the
    // view are placed from the new size as well.
    buildFramePictures();
    m_button->move(
        width() / 2 - cResourceManager::instance()->GetResourceWidth(ToggleButtonId) / 10,
        height() - m_arrowY);
    placeWebView();
    QWidget::resizeEvent(event);
}

void BrowserDummy::buildFramePictures()
{
    const cResourceManager *rm = cResourceManager::instance();
    const int w = width(), h = height();
    const int wL = rm->GetResourceWidth(52), hTop = rm->GetResourceHeight(52);
    const int wR = rm->GetResourceWidth(60), hBottom = rm->GetResourceHeight(53);
    // The middle pieces get what the corners leave: a width of 300 with corners of 20 and 30 gives
    // 250.
    const int midH = h - hTop - hBottom, midW = w - wL - wR;
    const FramePiece pieces[] = {
        {73, 52, QRect(0, 0, 0, 0)},
        {74, 53, QRect(0, h - hBottom, 0, 0)},
        {75, 54, QRect(0, hTop, wL, midH)},
        {81, 60, QRect(w - wR, 0, 0, 0)},
        {82, 61, QRect(w - wR, h - hBottom, 0, 0)},
        {83, 62, QRect(w - wR, hTop, wR, midH)},
        {77, 56, QRect(wL, 0, midW, hTop)},
        {78, 57, QRect(wL, h - hBottom, midW, hBottom)},
        {79, 58, QRect(wL, hTop, midW, midH)},
    };
    m_mask = QPixmap(size());
    m_background = QPixmap(size());
    m_mask.fill(Qt::transparent);
    m_background.fill(Qt::transparent);
    // A panel without area has null pixmaps, on which no painter can start.
    if (m_mask.isNull())
        return;
    QPainter mask(&m_mask);
    QPainter background(&m_background);
    for (const FramePiece &piece : pieces) {
        const QRect &r = piece.place;
        // Both sides 0 marks a corner drawn at its own size. A stretched piece with a negative
        // side is skipped: in a panel 40 wide with corners of 20 and 30, midW is -10 and the top,
        // bottom and centre pieces drop out.
        if (r.width() == 0 && r.height() == 0) {
            rm->ResDrawBitmap(&mask, r.x(), r.y(), piece.maskId);
            rm->ResDrawBitmap(&background, r.x(), r.y(), piece.backgroundId);
        } else if (r.width() > 0 && r.height() > 0) {
            rm->ResStretchBitmap(&mask, r.x(), r.y(), r.width(), r.height(), piece.maskId);
            rm->ResStretchBitmap(
                &background, r.x(), r.y(), r.width(), r.height(), piece.backgroundId);
        }
    }
}

void BrowserDummy::placeWebView()
{
    const ShellLink *shell = ShellLink::instance();
    if (shell->GetParam(QStringLiteral("ADDY-Art")) == QLatin1String("cx-variabel")) {
        const QStringList numbers =
            shell->GetParam(QStringLiteral("ADDY-Layout")).split(QLatin1Char(','));
        // Numbers after the fourth are ignored; fewer than four, or one that is no integer,
        // discards the whole layout.
        if (numbers.size() >= 4) {
            int margins[4];
            bool allNumbers = true;
            for (int i = 0; i < 4; ++i) {
                bool ok = false;
                margins[i] = numbers.at(i).trimmed().toInt(&ok);
                allNumbers = allNumbers && ok;
            }
            if (allNumbers) {
                // The four numbers are the left, top, right and bottom margins. A QRect made from
                // two points includes both, hence the -1: width 800 with margins of 10 spans 10 to
                // 789, which is 780 pixels.
                m_view->setGeometry(QRect(QPoint(margins[0], margins[1]),
                    QPoint(width() - 1 - margins[2], height() - 1 - margins[3])));
                return;
            }
        }
    }
    // Without a usable layout the page fills the panel.
    m_view->setGeometry(rect());
}

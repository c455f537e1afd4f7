/*
 * Opens and closes by moving the whole widget vertically while its painting and mask are cut at
 * one fixed edge of the parent. A click picks the direction from the button's selected state,
 * slide() animates the position, and slotValueChanged() stores the current top, from which arrow,
 * mask and painting are all derived. setClosed() reaches the same end positions without animation.
 * Button and arrow exist from construction, menu and panel only from init(), so the shared helpers
 * check those two for null. Open top and strip height must be set before either end position is
 * used.
 */
#include "browse/views/PlayerOptionBrowser.h"

#include "browse/views/BrowseDialogs.h"
#include "browse/views/DummyTabWidget.h"
#include "browse/views/NavigationView.h"
#include "shell/Player.h"
#include "shell/PlayerView.h"
#include "store/Database.h"
#include "widgets/Button.h"
#include "widgets/animPicture.h"
#include "widgets/cResourceManager.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

namespace
{

// The frame: top, bottom and middle, once visible (196 to 198) and once as shape (199 to 201).
constexpr int kTop = 196;
constexpr int kBottom = 197;
constexpr int kMiddle = 198;
constexpr int kShapeTop = 199;
constexpr int kShapeBottom = 200;
constexpr int kShapeMiddle = 201;

constexpr int kArrowX = 9;

} // namespace

PlayerOptionBrowser::PlayerOptionBrowser(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    const cResourceManager *rm = cResourceManager::instance();
    // Only the top and bottom pictures count towards the height, so at this size the middle has
    // nothing to fill: with heights of 300 and 40 the pane is 340 high and the middle 340 - 300 -
    // 40 = 0.
    resize(
        rm->GetResourceWidth(kTop), rm->GetResourceHeight(kTop) + rm->GetResourceHeight(kBottom));

    m_button = new Button(ToggleButtonId, this);
    m_button->toggle = true;
    // isOpen() reads this state, so an init() with no setClosed() before it leaves menu and panel
    // visible.
    m_button->setState(ButtonSelected);
    setButtonTexts(tr("TEXT_OPTIONEN_OEFFNEN"));
    connect(m_button, &Button::clicked, this, &PlayerOptionBrowser::slotOptionButtonClicked);

    // The main window connects MaskChanged() to its OnChildMaskChanged() when it makes the pane.
    show();

    m_arrow = new animPicture(this);
    m_arrow->init(ArrowStrip, 1000);
    // The mask is set once, from picture 0 of the strip, and stays the same while the arrow
    // animates.
    const QImage arrow = rm->GetResourceBtnImage(ArrowStrip, 0);
    if (!arrow.isNull())
        m_arrow->setMask(QRegion(PlayerView::shapeOf(arrow)));
}

void PlayerOptionBrowser::setButtonTexts(const QString &text)
{
    m_button->setAccessibleName(text);
    m_button->setToolTip(text);
}

void PlayerOptionBrowser::announceButtonTexts(const QString &text)
{
    setButtonTexts(text);
    // Sent after the new name is in place, because a screen reader reacts to the event by asking
    // the button for its name.
    QAccessibleEvent event(m_button, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

QRect PlayerOptionBrowser::openRect() const
{
    return QRect(0, m_openTop, width(), height());
}

// Shifts the open place up until only the strip is left below the open top. With an open top of
// 100, a height of 340 and a strip of 30 the closed top is -210, and the lower edge lies at 130.
QRect PlayerOptionBrowser::closedRect() const
{
    return QRect(0, m_openTop - height() + m_stripHeight, width(), height());
}

bool PlayerOptionBrowser::isOpen() const
{
    return m_button->state().testFlag(ButtonSelected);
}

void PlayerOptionBrowser::setNavigationGeometry(const QRect &rect)
{
    m_navigation = rect;
    if (m_menu)
        m_menu->setGeometry(rect);
}

// To be called once: a second call would build another menu and panel and append them to focusList
// as well. A geometry that arrived through setNavigationGeometry() before this is applied here.
void PlayerOptionBrowser::init()
{
    m_panel = BrowseDialogs::current()->createSettingsPanel(this);
    m_panel->move(92, 18);

    m_menu = new NavigationView(1, this);
    struct Entry {
        int menuId;
        const char *menuTitle;
        int id;
        const char *title;
    };
    // The keys are marked for the catalogue check: a table hides them from it otherwise.
    static const Entry entries[] = {
        {24, QT_TRANSLATE_NOOP("PlayerOptionBrowser", "TEXT_CONFIG_NAVI_EQUALIZER"), 0, ""},
        {26, QT_TRANSLATE_NOOP("PlayerOptionBrowser", "TEXT_CONFIG_NAVI_SETTINGS"), 27,
            QT_TRANSLATE_NOOP("PlayerOptionBrowser", "TEXT_CONFIG_NAVI_SETTINGS_GENERAL")},
        {26, QT_TRANSLATE_NOOP("PlayerOptionBrowser", "TEXT_CONFIG_NAVI_SETTINGS"), 28,
            QT_TRANSLATE_NOOP("PlayerOptionBrowser", "TEXT_CONFIG_NAVI_SETTINGS_STATION")},
        {26, QT_TRANSLATE_NOOP("PlayerOptionBrowser", "TEXT_CONFIG_NAVI_SETTINGS"), 29,
            QT_TRANSLATE_NOOP("PlayerOptionBrowser", "TEXT_CONFIG_NAVI_SETTINGS_RECORD")},
        {26, QT_TRANSLATE_NOOP("PlayerOptionBrowser", "TEXT_CONFIG_NAVI_SETTINGS"), 30,
            QT_TRANSLATE_NOOP("PlayerOptionBrowser", "TEXT_CONFIG_NAVI_SETTINGS_PODCAST")},
        {26, QT_TRANSLATE_NOOP("PlayerOptionBrowser", "TEXT_CONFIG_NAVI_SETTINGS"), 31,
            QT_TRANSLATE_NOOP("PlayerOptionBrowser", "TEXT_CONFIG_NAVI_SETTINGS_INTERNET")},
        {26, QT_TRANSLATE_NOOP("PlayerOptionBrowser", "TEXT_CONFIG_NAVI_SETTINGS"), 32,
            QT_TRANSLATE_NOOP("PlayerOptionBrowser", "TEXT_CONFIG_NAVI_SETTINGS_CLOUD")},
        {34, QT_TRANSLATE_NOOP("PlayerOptionBrowser", "TEXT_CONFIG_NAVI_KONTAKT"), 0, ""},
        {38, QT_TRANSLATE_NOOP("PlayerOptionBrowser", "TEXT_CONFIG_NAVI_KONTAKT_IMPRINT"), 0, ""},
    };
    // An id of 0 marks a menu without a sub-entry, which gets an empty entry title. Rows that
    // share a menuId, such as the six with 26, describe one menu with several entries.
    for (const Entry &e : entries)
        m_menu->addNavItem(tr(e.menuTitle), e.menuId, e.id ? tr(e.title) : QString(), e.id,
            FilterManager::NoGroup);
    if (!m_navigation.isNull())
        m_menu->setGeometry(m_navigation);
    m_menu->setCorrectNavHeight();
    m_menu->setCursor(Qt::PointingHandCursor);

    m_dummy = new DummyTabWidget(m_menu, this);
    m_dummy->show();
    focusList << m_menu << m_panel << m_button << m_dummy;

    // The lambda holds a guarded pointer, so a menu change that arrives after the panel was
    // destroyed does nothing.
    QPointer<QWidget> panel = m_panel;
    connect(m_menu, &NavigationView::menuChanged, this, [panel](int id) {
        if (panel)
            BrowseDialogs::current()->showSettings(panel, id);
    });

    int menu = 26;
    int entry = 27;
    const QString stored =
        Database::instance()->GetDBSettings(QStringLiteral("NavigationViewOption"), true);
    // The place is stored as menu and entry with a bar between them: "26|28" gives menu 26 and
    // entry 28. Fewer than two parts keep the defaults, and text that is no number becomes 0.
    if (!stored.isEmpty()) {
        const QStringList parts = stored.split(QLatin1Char('|'));
        if (parts.size() >= 2) {
            menu = parts.at(0).toInt();
            entry = parts.at(1).toInt();
        }
    }
    // A stored place that names no menu or entry of this tree opens the default.
    if (!m_menu->setCurrentNavItem(menu, entry)) {
        menu = 26;
        entry = 27;
        m_menu->setCurrentNavItem(menu, entry);
    }
    BrowseDialogs::current()->showSettings(m_panel, entry);
    setContentVisible(isOpen());
}

void PlayerOptionBrowser::setContentVisible(bool visible)
{
    if (m_menu)
        m_menu->setVisible(visible);
    if (m_panel)
        m_panel->setVisible(visible);
}

// The value is the button's distance from the pane's lower edge: at a height of 340, a y of 30
// puts the button at 310, centred across the width.
void PlayerOptionBrowser::setAnimationArrowY(int y)
{
    m_arrowY = y;
    createBackgroundImage();
    m_button->move((width() - m_button->width()) / 2, height() - y);
    update();
}

// Builds both pictures at the present size, so it has to run again after the pane is resized. The
// size is at least 1 by 1, which keeps the pixmaps from being null.
void PlayerOptionBrowser::createBackgroundImage()
{
    const cResourceManager *rm = cResourceManager::instance();
    const int w = qMax(1, width()), h = qMax(1, height());
    const int topHeight = rm->GetResourceHeight(kTop);
    const int bottomHeight = rm->GetResourceHeight(kBottom);
    m_background = QPixmap(w, h);
    m_background.fill(Qt::transparent);
    m_shape = QPixmap(w, h);
    m_shape.fill(Qt::transparent);
    {
        // The inner block ends both painters before m_shape is read back as an image below.
        QPainter shape(&m_shape);
        rm->ResDrawBitmap(&shape, 0, 0, kShapeTop);
        rm->ResStretchBitmap(&shape, 0, topHeight, w, h - topHeight - bottomHeight, kShapeMiddle);
        rm->ResDrawBitmap(&shape, 0, h - bottomHeight, kShapeBottom);
        QPainter background(&m_background);
        rm->ResDrawBitmap(&background, 0, 0, kTop);
        rm->ResStretchBitmap(&background, 0, topHeight, w, h - topHeight - bottomHeight, kMiddle);
        rm->ResDrawBitmap(&background, 0, h - bottomHeight, kBottom);
    }
    m_shapeRegion = QRegion(PlayerView::shapeOf(m_shape.toImage()));
    updateMask();
    Q_EMIT MaskChanged();
}

// Cuts the stored shape at the open top. With an open top of 100 and a current top of -210,
// visibleFrom() is 310, so of 340 rows only the last 30 stay in the mask. The bounds keep the cut
// inside the pane.
void PlayerOptionBrowser::updateMask()
{
    const int from = qBound(0, visibleFrom(), height());
    const QRegion shown = m_shapeRegion.intersected(QRect(0, from, width(), height() - from));
    // An empty mask would mean no mask at all: a pane that shows nothing takes no pointer.
    setMask(shown.isEmpty() ? QRegion(0, 0, 1, 1) : shown);
}

QPixmap PlayerOptionBrowser::getAlphaMask() const
{
    const int from = qBound(0, visibleFrom(), m_shape.height());
    return m_shape.copy(0, from, m_shape.width(), m_shape.height() - from);
}

void PlayerOptionBrowser::paintEvent(QPaintEvent *)
{
    // The same offset is used in the widget and in the picture, so the picture moves with the pane
    // and only its upper part is left out.
    const int from = qMax(0, visibleFrom());
    if (m_background.isNull() || from >= m_background.height())
        return;
    QPainter painter(this);
    painter.drawPixmap(QPoint(0, from), m_background,
        QRect(0, from, m_background.width(), m_background.height() - from));
}

// Since visibleFrom() grows by as much as the pane moves up, the arrow stays 2 pixels below the
// open top in the parent while the pane slides past it.
void PlayerOptionBrowser::placeArrow()
{
    m_arrow->move(kArrowX, visibleFrom() + 2);
}

void PlayerOptionBrowser::setClosed(bool closed)
{
    if (m_slide)
        m_slide->stop();
    const QRect target = closed ? closedRect() : openRect();
    // Set before the move, because arrow and mask are computed from this value and not from the
    // widget's real position.
    m_currentTop = target.top();
    placeArrow();
    updateMask();
    // A disabled button keeps its state, and isOpen() then goes on reporting that state.
    if (m_button->isEnabled())
        m_button->setState(closed ? ButtonState() : ButtonState(ButtonSelected));
    move(target.topLeft());
    // After the move: the main window reads the new place with the new shape.
    Q_EMIT MaskChanged();
    setContentVisible(!closed);
    update();
}

// The state is read as the one the click has led to: selected means the pane is now to open.
void PlayerOptionBrowser::slotOptionButtonClicked()
{
    const ButtonState state = m_button->state();
    if (state.testFlag(ButtonDisabled))
        return;
    if (state.testFlag(ButtonSelected))
        expand();
    else
        collapse();
}

void PlayerOptionBrowser::slide(const QRect &target)
{
    // A click during a slide starts the new one from where the pane stands.
    if (m_slide)
        m_slide->stop();
    // Moved by its position: a geometry slide rounds both edges on their own, and the pane's
    // height (its pictures' and its shape's) would change by a pixel on the way.
    auto *animation = new QPropertyAnimation(this, "pos", this);
    // Position and current top change together during the slide, through slotValueChanged().
    // Stopping the slide early does not emit finished(), so an interrupted expand() never reaches
    // slotExpanded().
    animation->setDuration(SlideMs);
    animation->setStartValue(pos());
    animation->setEndValue(target.topLeft());
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(
        animation, &QVariantAnimation::valueChanged, this, &PlayerOptionBrowser::slotValueChanged);

    m_slide = animation;
}

void PlayerOptionBrowser::expand()
{
    slide(openRect());
    connect(m_slide, &QAbstractAnimation::finished, this, &PlayerOptionBrowser::slotExpanded);
    m_slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// The content is hidden by a timer 200 ms into the 600 ms slide, whereas expand() shows it only
// once the slide has finished.
void PlayerOptionBrowser::collapse()
{
    slide(closedRect());
    QTimer::singleShot(HideContentMs, this, &PlayerOptionBrowser::slotCollapsed);
    m_slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void PlayerOptionBrowser::slotValueChanged(const QVariant &value)
{
    // slide() animates a point, so its y is taken; a rectangle is accepted too and gives its top.
    m_currentTop = value.typeId() == QMetaType::QRect ? value.toRect().top() : value.toPoint().y();
    placeArrow();
    updateMask();
    update();
    Q_EMIT MaskChanged();
}

void PlayerOptionBrowser::slotExpanded()
{
    setContentVisible(true);
    announceButtonTexts(tr("TEXT_OPTIONEN_SCHLIESSEN"));
    createTabOrder();
    if (m_menu)
        m_menu->setFocus(Qt::OtherFocusReason);
}

void PlayerOptionBrowser::slotCollapsed()
{
    setContentVisible(false);
    announceButtonTexts(tr("TEXT_OPTIONEN_OEFFNEN"));
    if (Player *player = Player::existing())
        player->createTabOrder();
}

// Links each widget to its successor, so the list's order is the tab order. Null entries are
// dropped first, as setTabOrder() needs two widgets, and a list of one or none links nothing.
void PlayerOptionBrowser::createTabOrder()
{
    focusList.removeAll(nullptr);
    for (int i = 0; i + 1 < focusList.size(); ++i)
        QWidget::setTabOrder(focusList.at(i), focusList.at(i + 1));
}

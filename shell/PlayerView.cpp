/*
 * Builds and holds the main view: skin picture and window shape, buttons, labels, volume, time
 * bar, spectrum display and the action panel of the playing item. Controls are added one by one
 * through the Add and Set methods and registered by id, and the Get methods and SetText find them
 * there. Skin parameters are stored as text and read later for positions, so they have to be set
 * before createBackgroundImage or initHoverWidget uses them. The action panel sits in a holder of
 * its own, and the two are created and removed together.
 */
#include "shell/PlayerView.h"

#include "browse/views/PlayerExtraScreen.h"
#include "dialogs/BroadcastHoverWidget.h"
#include "dialogs/ChannelHoverWidget.h"
#include "dialogs/CloudBroadcastHoverWidget.h"
#include "dialogs/PodcastHoverWidget.h"
#include "playback/PlayerControl.h"
#include "playback/cWavOutput.h"
#include "recording/cPodcast.h"
#include "recording/cSendung.h"
#include "shell/Player.h"
#include "store/Database.h"
#include "widgets/Button.h"
#include "widgets/Label.h"
#include "widgets/ScrollLabel.h"
#include "widgets/ShellLink.h"
#include "widgets/SpectrumAnalyzer.h"
#include "widgets/Timebar.h"
#include "widgets/TooltipPopup.h"
#include "widgets/Volume.h"
#include "widgets/cResourceManager.h"
#include "widgets/followWindow.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

namespace
{
constexpr int kBackgroundResource = 40;
constexpr int kBrowseHiddenCorner = 38;
constexpr int kMaskResource = 41;
constexpr int kTimebarId = 188;
// The action panel: its tab strip, its shape, and the width its holder gives it open.
constexpr int kPanelBackground = HoverWidget::MainPanelBackground;
constexpr int kPanelMask = 237;
constexpr int kPanelWidth = HoverWidget::MaskedOpenWidth;

} // namespace

// Every pixel whose alpha is not 0 belongs to the shape; QImage::createAlphaMask would drop the
// faint edge pixels below its threshold.
QBitmap PlayerView::shapeOf(const QImage &picture)
{
    // The loop reads each line as QRgb values, which fits only a 32-bit layout; the picture may
    // arrive in another format.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QImage bits(argb.size(), QImage::Format_MonoLSB);
    // In a mask, black (index 1) marks what belongs to the shape and white what is cut away. A
    // pixel with alpha 1 sets its bit just as one with alpha 255 does; alpha 0 leaves it at 0.
    bits.setColor(0, qRgb(255, 255, 255));
    bits.setColor(1, qRgb(0, 0, 0));
    bits.fill(0);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 0)
                bits.setPixel(x, y, 1);
    }
    return QBitmap::fromImage(bits);
}
PlayerView::PlayerView(QWidget *parent)
    : QWidget(parent)
{
    // Qt need not clear the area first, since paintEvent draws the picture itself.
    setAttribute(Qt::WA_NoSystemBackground);
}

PlayerView::~PlayerView() = default;

// Gives the untranslated key; the macro only marks it for the translation tools, and setupButton
// translates it. An unknown id gives an empty text, never null, which setupButton relies on when
// it reads the first character.
const char *PlayerView::buttonTextKey(int id)
{
    switch (id) {
    case 1:
        return QT_TRANSLATE_NOOP("PlayerView", "TEXT_BTN_PLAY");
    case 2:
        return QT_TRANSLATE_NOOP("PlayerView", "TEXT_BTN_STOP");
    case 3:
        return QT_TRANSLATE_NOOP("PlayerView", "TEXT_BTN_RECORD");
    case 145:
        return QT_TRANSLATE_NOOP("PlayerView", "TEXT_BTN_MUTE");
    case 180:
        return QT_TRANSLATE_NOOP("PlayerView", "TEXT_MAIN_HELP");
    case 181:
        return QT_TRANSLATE_NOOP("PlayerView", "TEXT_MAIN_MINIMIZE");
    case 182:
        return QT_TRANSLATE_NOOP("PlayerView", "TEXT_MAIN_BROWSE");
    case 183:
        return QT_TRANSLATE_NOOP("PlayerView", "TEXT_MAIN_CLOSE");
    case 184:
        return QT_TRANSLATE_NOOP("PlayerView", "TEXT_BTN_PAUSE");
    case 185:
        return QT_TRANSLATE_NOOP("PlayerView", "TEXT_BTN_BACK");
    case 186:
        return QT_TRANSLATE_NOOP("PlayerView", "TEXT_BTN_FORWARD");
    case 334:
        return QT_TRANSLATE_NOOP("PlayerView", "TEXT_MAIN_PARTNER_SITE");
    case 336:
        return QT_TRANSLATE_NOOP("PlayerView", "TEXT_MAIN_SERVICE_SITE");
    default:
        return "";
    }
}

// The limits apply to the parent, not to this view; without a parent nothing happens.
void PlayerView::SetDimensionMainWindow(int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    window->setMaximumSize(maxWidth, maxHeight);
    window->setMinimumSize(minWidth, minHeight);
}

// The common part of AddButton and AddExtraButton: whichever parent a button has, it reports to
// the player control and is entered in the same table. A second button with the same id takes the
// first one's place in that table.
void PlayerView::setupButton(Button *button, int id, int x, int y, bool toggle)
{
    button->setId(id);
    button->move(x, y);
    // The skin may draw its buttons smaller than their frames, which then overlap: a press goes
    // to the button whose picture is under the pointer.
    button->shapeToArt();
    button->toggle = toggle;
    const char *key = buttonTextKey(id);
    // Without a key the translation is skipped, and the button gets neither tooltip nor accessible
    // name.
    const QString text = *key ? tr(key) : QString();
    button->setToolTip(text);
    button->setAccessibleName(text);
    if (id == 179 || id == 334 || id == 336)
        button->setFocusPolicy(Qt::NoFocus);
    connect(button, &Button::clicked, PlayerControl::instance(), &PlayerControl::on_btn_pressed);
    m_buttons.insert(id, button);
}

int PlayerView::AddButton(int id, int x, int y, void *, bool toggle)
{
    setupButton(new Button(this), id, x, y, toggle);
    return 0;
}

// The button is a child of the browse screen, so x and y count from that screen's corner, yet
// GetButton finds it like the view's own.
int PlayerView::AddExtraButton(int id, int x, int y, bool toggle)
{
    setupButton(new Button(PlayerExtraScreen::instance()), id, x, y, toggle);
    return 0;
}

// Labels 0 and 1 are made as scrolling labels, and 2 to 4 take no keyboard focus. The text starts
// empty and is filled through SetText.
int PlayerView::AddLabel(int id, int fontId, bool hover, QRect rect, Qt::Alignment alignment)
{
    Label *label = (id == 0 || id == 1) ? new ScrollLabel(this) : new Label(this);
    if (id >= 2 && id <= 4)
        label->setFocusPolicy(Qt::NoFocus);
    label->setGeometry(rect);
    label->value = id;
    label->setFont(cResourceManager::instance()->GetFont(fontId));
    label->setHoverEnabled(hover);
    label->setAlignment(alignment);
    label->setText(QString());
    label->setWordWrap(false);
    m_labels.insert(id, label);
    return 0;
}

void PlayerView::SetParam(const QString &key, const QString &value)
{
    m_params.insert(key, value);
}

// Only notes the place. The display is created half a second later by createEquilizer, which reads
// the place then, so the latest call decides it.
int PlayerView::SetEquilizer(int x, int y)
{
    m_equaliserPos = QPoint(x, y);
    QTimer::singleShot(500, this, &PlayerView::createEquilizer);
    return 0;
}

int PlayerView::SetTimebar(int x, int y)
{
    m_timebar = new Timebar(this, Qt::Horizontal);
    m_timebar->move(x, y);
    m_timebar->setRange(0, 1000);
    m_timebar->setValue(0);
    m_timebar->setEnabled(false);
    return 0;
}

int PlayerView::SetVolume(int x, int y)
{
    m_volume = new Volume(this, Qt::Horizontal);
    m_volume->move(x, y);
    m_volume->setRange(0, 100);
    bool ok = false;
    const int stored =
        Database::instance()->GetDBSettings(QStringLiteral("lastVolume"), true).toInt(&ok, 10);
    // The conversion flag decides, not the number: a stored 0 stays silent, while a missing or
    // unreadable setting falls back to the default.
    m_volume->setValue(ok ? stored : PlayerControl::kDefaultVolume);
    // The slider starts at 100, so a stored 100 changes nothing and sends no signal: the
    // speaker gets the starting value here in every case.
    ShellLink::instance()->OnVolumeChanged(m_volume->value());
    return 0;
}

QString PlayerView::GetParam(const QString &key) const
{
    return m_params.value(key);
}

// Reads a comma-separated list. A part that is no number becomes 0 and is not dropped, so later
// numbers keep their places: "12, 7,x" gives 12, 7, 0. An unset parameter gives an empty list,
// where value(0) then also yields 0.
QList<int> PlayerView::GetParamNumbers(const QString &key) const
{
    QList<int> numbers;
    const QString value = GetParam(key);
    if (value.isEmpty())
        return numbers;
    for (const QString &part : value.split(QLatin1Char(','))) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok, 10);
        numbers << (ok ? n : 0);
    }
    return numbers;
}

Button *PlayerView::GetButton(int id) const
{
    // The time bar is no Button, so its id has no button to offer.
    if (id == kTimebarId)
        return nullptr;
    return m_buttons.value(id);
}

Label *PlayerView::GetLabel(int id) const
{
    return m_labels.value(id);
}

void PlayerView::SetText(int id, const QString &text)
{
    Label *label = m_labels.value(id);
    if (!label)
        return;
    label->setText(text);
    label->setAccessibleName(text);
    // Label 1 also names the play button for screen readers: its text is put before the word for
    // play.
    if (id == 1) {
        if (Button *play = m_buttons.value(1))
            play->setAccessibleName(text + QLatin1Char(' ') + tr("TEXT_BTN_PLAY"));
    }
}

// The picture has to be made first, because the view takes its size from it. It starts in the form
// used beside a visible browse screen.
void PlayerView::init()
{
    createBackgroundImage(true);
    resize(m_background.size());
    removeActionPanel();
}

// Makes picture and window shape together, so that the clickable area matches what is drawn. With
// the browse screen hidden, both are cut at the same column and get the same corner.
void PlayerView::createBackgroundImage(bool browseShown)
{
    cResourceManager *resources = cResourceManager::instance();
    QImage background = resources->GetResourceImage(kBackgroundResource)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage mask = resources->GetResourceImage(kMaskResource)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!browseShown && !background.isNull()) {
        const QImage corner = resources->GetResourceImage(kBrowseHiddenCorner);
        if (!corner.isNull()) {
            // The picture reaches under the browse screen; alone, the view ends where that
            // screen begins, in line with the options pane below it, and takes its rounded edge
            // there (replaced pixel for pixel, transparency included, in picture and shape).
            const int end = ownWidthAlone(background.width());
            const auto cutAndRound = [&](QImage &picture) {
                if (picture.isNull())
                    return;
                QPainter painter(&picture);
                // Source mode writes the pixels as they are. With normal blending the transparent
                // fill would change nothing, and the old picture would show through the corner.
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.fillRect(
                    QRect(end, 0, picture.width() - end, picture.height()), Qt::transparent);
                // With a picture 1000 wide, an end of 700 and a corner 20 wide, columns 700 to 999
                // become transparent and the corner covers 680 to 699.
                painter.drawImage(end - corner.width(), 0, corner);
            };
            cutAndRound(background);
            cutAndRound(mask);
        }
    }
    m_background = QPixmap::fromImage(background);
    m_maskPixmap = QPixmap::fromImage(mask);
    // A skin without a mask picture leaves the present shape as it is.
    if (!mask.isNull()) {
        m_maskBitmap = shapeOf(mask);
        setMask(m_maskBitmap);
    }
    update();
}

int PlayerView::ownWidthAlone(int pictureWidth) const
{
    // The browse screen's left edge, in the view's coordinates; a skin without it keeps the
    // whole picture.
    const QList<int> screenPos = GetParamNumbers(QStringLiteral("EXTRA-Pos"));
    const QList<int> ownPos = GetParamNumbers(QStringLiteral("MAIN-Pos"));
    if (screenPos.isEmpty())
        return pictureWidth;
    // For example, EXTRA-Pos starting with 720 and MAIN-Pos starting with 20 give 700. A missing
    // MAIN-Pos counts as 0. A result outside the picture, or at 0 or below, keeps the full width.
    const int end = screenPos.value(0) - ownPos.value(0);
    return end > 0 && end < pictureWidth ? end : pictureWidth;
}

void PlayerView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Copies only the part that needs repainting, from the same place in the picture, as picture
    // and view share their origin.
    painter.drawPixmap(event->rect(), m_background, event->rect());
}

HoverWidget *PlayerView::actionPanel() const
{
    return m_actionPanel;
}

QWidget *PlayerView::actionPanelHolder() const
{
    return m_actionHolder;
}

// Tells whether the present panel can stay for the item about to play, which needs the same id and
// a fitting kind of menu. A live station may keep a broadcast's or podcast's panel, whereas a
// broadcast accepts only its own kind.
bool PlayerView::keepsPanel(int id, int type) const
{
    HoverWidget *panel = m_actionPanel;
    if (!panel || panel->index() != id)
        return false;
    const bool station = qobject_cast<ChannelHoverWidget *>(panel);
    const bool broadcast = qobject_cast<BroadcastHoverWidget *>(panel);
    const bool podcast = qobject_cast<PodcastHoverWidget *>(panel);
    switch (type) {
    case PlayerControl::Live:
    case PlayerControl::StreamAddress:
        return station || podcast || broadcast;
    case PlayerControl::Broadcast:
        return broadcast;
    case PlayerControl::PodcastEpisode:
        return podcast || broadcast;
    default:
        // A cloud recording's state changes while it plays: its menu is always built anew.
        return false;
    }
}

void PlayerView::removeActionPanel()
{
    // The panel's own action may be what plays the next item and replaces it: it goes once that
    // action has returned, and is out of sight and out of reach at once.
    QPointer<followWindow> holder = m_actionHolder;
    QPointer<HoverWidget> panel = m_actionPanel;
    m_actionHolder.clear();
    m_actionPanel.clear();
    if (holder) {
        holder->close();
        holder->deleteLater();
    }
    if (panel) {
        panel->hide();
        panel->deleteLater();
    }
}

// Picks the menu for the kind of item; the caller has to handle null for a type not listed.
HoverWidget *PlayerView::createPanel(int type, int id, QWidget *holder)
{
    switch (type) {
    case PlayerControl::Live:
    case PlayerControl::StreamAddress:
        return new ChannelHoverWidget(id, holder);
    case PlayerControl::Broadcast:
        return new BroadcastHoverWidget(id, holder);
    case PlayerControl::CloudRecording:
        return new CloudBroadcastHoverWidget(id, holder);
    case PlayerControl::PodcastEpisode:
        return new PodcastHoverWidget(id, holder);
    default:
        return nullptr;
    }
}

// Replaces the action panel when another item plays. The present panel is kept if keepsPanel
// allows it, which leaves an open menu undisturbed.
void PlayerView::initHoverWidget(int currentRow, int type)
{
    if (keepsPanel(currentRow, type))
        return;
    const QList<int> anchor = GetParamNumbers(QStringLiteral("MAIN-OptionButtonPos"));
    const int x = anchor.value(0);
    const int y = anchor.value(1);
    removeActionPanel();
    // A stream address is no station of the catalogue: the station menu of nothing.
    const int id = type == PlayerControl::StreamAddress ? 0 : currentRow;

    // Closed, the panel is the holder's right-most frame of its strip (the tab at the skin's
    // place); open, it fills the holder leftwards.
    cResourceManager *resources = cResourceManager::instance();
    // The strip holds five frames side by side, so one frame is a fifth of its width.
    const int w = resources->GetResourceWidth(kPanelBackground) / 5;
    const int h = resources->GetResourceHeight(kPanelBackground);
    auto *holder = new followWindow(this);
    // The holder is placed so that its right-most frame lands on the skin's anchor. With x 900, a
    // frame of 100 and an open width of 400 it starts at 600; the panel's closed place, 300 inside
    // it, is then 900 again.
    holder->move(x + w - kPanelWidth, y);
    holder->setFixedSize(kPanelWidth, h);
    HoverWidget *panel = createPanel(type, id, holder);
    // An unknown type leaves the view without a panel, since the old one is already gone. The
    // holder was never shown or stored, so it can be deleted at once.
    if (!panel) {
        delete holder;
        return;
    }
    holder->init();
    holder->onParentWindowMoved(window()->pos());
    m_actionHolder = holder;
    m_actionPanel = panel;
    panel->init(QPoint(kPanelWidth - w, 0), kPanelBackground, kPanelMask, id);
    panel->show();
    panel->SetRechtsRand(-1, -1);

    holder->show();
    // While the view itself is hidden, the holder must not stay on screen alone.
    holder->setVisible(isVisible());
    activateWindow();
}

// Opens the panel from outside, as Player::OpenMainHover does; its window is made active before
// the opening starts.
void PlayerView::openHoverWidget()
{
    if (!m_actionPanel)
        return;
    m_actionPanel->activateWindow();
    m_actionPanel->startMe();
}

void PlayerView::createEquilizer()
{
    // Tries again every 100 ms until the view is shown, so the display is not built for a hidden
    // view.
    if (!isVisible()) {
        QTimer::singleShot(100, this, &PlayerView::createEquilizer);
        return;
    }
    // A repeated SetEquilizer thus replaces the display instead of adding a second.
    delete spectrumDisplay;
    spectrumDisplay = new SpectrumAnalyzer(this);
    spectrumDisplay->setPos(m_equaliserPos);
    spectrumDisplay->show();
    // Without a main window there is no speaker to attach, and the display stays unconnected.
    if (Player *player = Player::existing())
        spectrumDisplay->attach(player->speaker);
    if (m_actionPanel)
        m_actionPanel->activateWindow();
    // Asked for last, so the view's window and not the panel ends up active.
    activateWindow();
}

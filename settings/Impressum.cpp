/*
 * Lays out fixed texts around a scroll area whose own scroll bars are hidden, so that two arrow
 * buttons stand in for them. A click on an arrow moves the hidden vertical bar by one step, and
 * the bar's signals then switch the arrows on or off. The bar holds the only scroll position; the
 * page keeps no copy that could fall out of step.
 */
#include "settings/Impressum.h"

#include "core/AppConfig.h"
#include "store/Database.h"
#include "widgets/Button.h"
#include "widgets/FocusRing.h"
#include "widgets/Label.h"
#include "widgets/ShellLink.h"

#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace
{

constexpr int kUpButton = 12;
constexpr int kDownButton = 13;
constexpr int kArrowMaxWidth = 113;

Button *makeArrow(int resource, QWidget *parent)
{
    auto *button = new Button(resource, parent);
    button->toggle = false;
    button->setMaximumWidth(kArrowMaxWidth);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

Impressum::Impressum(QWidget *parent)
    : SettingsPage(parent)
{
    ShellLink *link = ShellLink::instance();
    Database *db = Database::instance();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 3);
    layout->setSpacing(0);

    m_info = new Label(11,
        infoText(link->playerName(), AppConfig::instance().value(QStringLiteral("player/edition")),
            db->GetDBSettings(QStringLiteral("PlayerVersion"), true),
            link->GetParam(QStringLiteral("player_display_skin_name")),
            db->GetDBSettings(QStringLiteral("SkinVersion"), true)),
        this);
    m_info->setMinimumHeight(36);
    m_info->setStyleSheet(link->GetParam(QStringLiteral("Impressum-InfoLabel")));
    layout->addWidget(m_info);
    layout->addSpacing(6);
    m_address = new Label(10, tr("TEXT_CONFIG_IMPRINT_ADRESS"), this);
    layout->addWidget(m_address);
    layout->addSpacing(6);

    m_up = makeArrow(kUpButton, this);
    // The column starts at its top, so there is nothing to go up to until the bar's value leaves
    // 0.
    m_up->setEnabled(false);
    layout->addWidget(m_up, 0, Qt::AlignHCenter);

    m_scroll = new QScrollArea(this);
    FocusRing::attach(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hiding the bar does not disable it: its range, value and signals go on working, and the
    // arrows depend on them.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content follows the width of the viewport, which keeps the centred labels in the middle
    // and leaves only the height to scroll.
    m_scroll->setWidgetResizable(true);
    // Without a fill of its own the content shows the page's ground. A translucent background
    // would leave the credits on nothing: on a desktop without compositing, on black.
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget(content);
    inner->setAutoFillBackground(false);
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(0);
    // Gives the label back so that a caller can name it, as two of the calls below do.
    auto addCentred = [inner, innerLayout](int font, const QString &text, int spaceAfter) {
        auto *label = new Label(font, text, inner);
        label->setAlignment(Qt::AlignHCenter);
        innerLayout->addWidget(label);
        innerLayout->addSpacing(spaceAfter);
        return label;
    };
    addCentred(11, tr("TEXT_CONFIG_IMPRINT_THANKS"), 4);
    addCentred(10, tr("TEXT_CONFIG_IMPRINT_THANKS_DEV"), 6);
    addCentred(10, tr("TEXT_CONFIG_IMPRINT_THANKS_DESIGN"), 6)
        ->setObjectName(QStringLiteral("m_labelImpressThanksDesign"));
    addCentred(10, tr("TEXT_CONFIG_IMPRINT_THANKS_TESTER"), 6)
        ->setObjectName(QStringLiteral("m_labelImpressThanksTester"));
    contentLayout->addWidget(inner);
    // The content was made without a parent; the scroll area owns it from here on. Its layout is
    // set before this call because Qt would not show content whose layout came later.
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The stretch of 1 gives the spare height of the page to the credits, while the other rows
    // keep theirs.
    layout->addWidget(m_scroll, 1);

    m_down = makeArrow(kDownButton, this);
    layout->addWidget(m_down, 0, Qt::AlignHCenter);

    m_copyright = new Label(10, tr("TEXT_CONFIG_IMPRINT_COPYRIGHT"), this);
    m_copyright->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_copyright);

    QFile style(QStringLiteral(":/channel_scrollbar"));
    // If the resource cannot be opened, the page gets an empty sheet and is still built.
    setStyleSheet(style.open(QIODevice::ReadOnly) ? QString::fromUtf8(style.readAll()) : QString());

    // Connected only now that both arrows exist, since either bar slot touches both of them.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    connect(m_up, &Button::clicked, this, &Impressum::slotScrollUp);
    connect(m_down, &Button::clicked, this, &Impressum::slotScrollDown);
    connect(bar, &QScrollBar::rangeChanged, this, &Impressum::slotRangeChanged);
    connect(bar, &QScrollBar::valueChanged, this, &Impressum::slotValueChanged);
}

QString Impressum::infoText(const QString &playerName, const QString &edition,
    const QString &playerVersion, const QString &skinName, const QString &skinVersion)
{
    // The blanks belong to the edition word: "Plus" becomes " Plus ", and an empty edition leaves
    // a single blank, so the name before it never runs into the text after it.
    const QString editionWord =
        edition.isEmpty() ? QStringLiteral(" ") : QLatin1Char(' ') + edition + QLatin1Char(' ');
    // One pass over the catalogue text: what is put in is never read for places again.
    return playerName +
        tr("TEXT_CONFIG_IMPRINT_PLAYERINFO").arg(editionWord, playerVersion, skinName, skinVersion);
}

void Impressum::slotScrollUp()
{
    // The bar keeps the step within its range, so a click at the end moves nothing. The arrows are
    // not touched here; slotValueChanged() does that when the value really moves.
    m_scroll->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
}

void Impressum::slotScrollDown()
{
    m_scroll->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void Impressum::slotRangeChanged(int, int maximum)
{
    // A maximum of 0 means that all the text fits and neither arrow has work. With a maximum of
    // 120, value 0 leaves only the down arrow on, value 120 only the up arrow, and 50 both.
    if (maximum != 0) {
        m_down->setEnabled(m_scroll->verticalScrollBar()->value() != maximum);
        m_up->setEnabled(m_scroll->verticalScrollBar()->value() != 0);
    } else {
        m_up->setEnabled(false);
        m_down->setEnabled(false);
    }
}

// Needed beside slotRangeChanged() because scrolling moves the value without changing the range,
// and a resize can change the range without moving the value.
void Impressum::slotValueChanged(int value)
{
    m_up->setEnabled(value != 0);
    m_down->setEnabled(value != m_scroll->verticalScrollBar()->maximum());
}

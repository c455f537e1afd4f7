/*
 * Builds the filter pane and keeps it in step with the FilterManager and the result lists. A
 * switch of group sets the manager first, then the painter of the matching list, the extra widgets
 * and the tree's look, and shows the list view last. Result counts come by signal from the list
 * models and are worded by the group current at that moment. The two buttons drive the tree's
 * hidden vertical scroll bar, whose range and value signals in turn show, enable and disable them.
 * One timer serves both buttons while the mouse rests on them.
 */
#include "browse/views/ExtraView.h"

#include "browse/models/ListModel.h"
#include "browse/views/BroadcastDelegate.h"
#include "browse/views/BrowseDialogs.h"
#include "browse/views/ChannelDelegate.h"
#include "browse/views/FilterDelegate.h"
#include "browse/views/PlayerExtraScreen.h"
#include "browse/views/PodcastsDelegate.h"
#include "store/Database.h"
#include "widgets/Button.h"
#include "widgets/FocusRing.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"
#include "widgets/SkinStyleText.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{

// The pointer clears itself when the pane is destroyed: exists() then says false, and the next
// instance() makes a new pane instead of returning a dead one.
QPointer<ExtraView> exemplar;

constexpr int kSearchFont = 34;
constexpr int kCountFont = 42;
constexpr int kUpStrip = 12;
constexpr int kDownStrip = 13;
// The two columns take 89 + 22 = 111, one less than TreeWidth (112), so neither is cut off; there
// is no horizontal scroll bar to reach a wider row.
constexpr int kColumn0Width = 89;
constexpr int kColumn1Width = 22;

bool inRange(int group, int from, int to)
{
    // Both ends belong to the range.
    return group >= from && group <= to;
}

// Which result list paints a group, -1 for none.
int paintedBy(int group)
{
    // Numbers without a case, such as 2, 9, 11, 13 and 20, give -1, and showFilterGroup() then
    // tells no painter. The ranges in onResultCountChanged() are coarser and do take in 2 and 20,
    // so a new group has to be placed in both.
    switch (group) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return PlayerExtraScreen::Stations;
    case 8:
    case 10:
    case 12:
    case 23:
        return PlayerExtraScreen::Broadcasts;
    case 14:
    case 15:
    case 16:
        return PlayerExtraScreen::Recordings;
    case 17:
    case 18:
        return PlayerExtraScreen::CloudRecordings;
    case 19:
    case 21:
    case 22:
        return PlayerExtraScreen::Podcasts;
    default:
        return -1;
    }
}

// A list's painter learns the group only when it is of the class that paints that list's rows:
// another painter would read the group as one of its own kind.
AbstractViewDelegate *expectedPainter(AbstractViewDelegate *painter, int kind)
{
    // A failed cast gives null, which the caller takes as "do not tell". Broadcasts, recordings
    // and cloud recordings all expect a BroadcastDelegate and share the default branch.
    switch (kind) {
    case PlayerExtraScreen::Stations:
        return qobject_cast<ChannelDelegate *>(painter);
    case PlayerExtraScreen::Podcasts:
        return qobject_cast<PodcastsDelegate *>(painter);
    default:
        return qobject_cast<BroadcastDelegate *>(painter);
    }
}

} // namespace

ExtraView *ExtraView::instance()
{
    if (!exemplar)
        exemplar = new ExtraView(nullptr);
    return exemplar;
}

bool ExtraView::exists()
{
    // Asks without making the pane, which instance() would do.
    return !exemplar.isNull();
}

ExtraView::ExtraView(QWidget *parent)
    : QWidget(parent)
{
    // The exemplar is set only once this constructor has returned, so nothing called from here may
    // ask for instance(): it would begin a second pane.
    FilterManager *manager = FilterManager::instance();

    m_search = new LineEdit(kSearchFont, QString(), this);
    m_search->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_search->setAccessibleName(QStringLiteral("Filter ") + tr("TEXT_FILTER_STICHWORT"));
    m_search->hintText = tr("TEXT_FILTER_STICHWORT");
    // Queued both ways: a typed character reaches the model after its key event, and a text the
    // model sets comes back on a later turn.
    connect(m_search, &QLineEdit::textChanged, manager, &FilterManager::slotLineEditTextChanged,
        Qt::QueuedConnection);
    // A text set by the manager also emits textChanged and goes back to it once. The exchange ends
    // there, because setting an equal text emits nothing.
    connect(manager, &FilterManager::searchStringChanged, m_search, &QLineEdit::setText,
        Qt::QueuedConnection);
    connect(manager, &FilterManager::searchStringError, m_search, &LineEdit::showErrorSignal,
        Qt::QueuedConnection);

    m_tree = new QTreeView(this);
    FocusRing::attach(m_tree);
    m_delegate = new FilterDelegate(this);
    m_tree->setItemDelegate(m_delegate);
    QPalette transparent = m_tree->palette();
    // Each colour group holds its own brush; with only the active one changed, the background
    // would come back when the window loses activation or the tree is disabled.
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        transparent.setBrush(
            QPalette::ColorGroup(group), QPalette::Window, QBrush(Qt::transparent));
    m_tree->setPalette(transparent);
    m_tree->viewport()->setPalette(transparent);
    m_tree->setAutoFillBackground(true);
    m_tree->viewport()->setAutoFillBackground(true);
    m_tree->setFixedWidth(TreeWidth);
    m_tree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->header()->hide();
    m_tree->setRootIsDecorated(false);
    m_tree->setIndentation(8);
    m_tree->setAnimated(true);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is hidden but still does the scrolling: the buttons trigger its steps and follow its
    // signals.
    m_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setWordWrap(true);
    m_tree->setColumnWidth(0, kColumn0Width);
    m_tree->setColumnWidth(1, kColumn1Width);
    m_tree->setAccessibleName(tr("TEXT_FILTER_AUSWAHL"));
    manager->setView(m_tree);

    m_up = new Button(kUpStrip, this);
    m_down = new Button(kDownStrip, this);
    for (Button *button : {m_up, m_down}) {
        button->setEnabled(false);
        // Shown only while the tree has more than its place holds; the place stays.
        QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
        button->hide();
        button->setMaximumWidth(PaneWidth);
        // A click moves one step; resting on the button repeats the step by the timer until the
        // mouse leaves.
        connect(button, &Button::clicked, this, &ExtraView::slotUpDownFilter);
        connect(button, &Button::hoverActionStart, this, &ExtraView::slotDoScrollUpDown);
        connect(button, &Button::leaveSignal, this, &ExtraView::slotStopScrollUpDown);
    }
    // Connected after both buttons are made, since the two slots use them unchecked.
    connect(
        m_tree->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ExtraView::slotRangeChanged);
    connect(
        m_tree->verticalScrollBar(), &QScrollBar::valueChanged, this, &ExtraView::slotValueChanged);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 1);
    m_count = new Label(kCountFont, tr("TEXT_FILTER_STATIONALL"), this);
    // Both calls must return a widget: the results are hidden, laid out and later switched without
    // a check.
    m_cloudStatus = BrowseDialogs::current()->createCloudStatus(this);
    m_webSearchOptions = BrowseDialogs::current()->createWebSearchOptions(this);
    m_cloudStatus->hide();
    m_webSearchOptions->hide();

    layout->addWidget(m_search);
    layout->addWidget(m_up, 0, Qt::AlignHCenter);
    layout->addWidget(m_tree);
    layout->addSpacerItem(new QSpacerItem(1, 2, QSizePolicy::Fixed, QSizePolicy::Fixed));
    layout->addWidget(m_down, 0, Qt::AlignHCenter);
    layout->addSpacing(3);
    layout->addWidget(m_count);
    layout->addWidget(m_cloudStatus);
    layout->addWidget(m_webSearchOptions);

    PlayerExtraScreen *screen = PlayerExtraScreen::instance();
    // Every list reports to the same slot, and the signal carries only the count, not the list it
    // came from. The slot therefore takes the wording from the manager's current group.
    for (int kind = 0; kind < PlayerExtraScreen::ViewCount; ++kind)
        connect(screen->listModel(PlayerExtraScreen::View(kind)), &ListModel::newResultCount, this,
            &ExtraView::onResultCountChanged);
}

ExtraView::~ExtraView() = default;

bool ExtraView::isCloudOnline() const
{
    return BrowseDialogs::current()->isCloudOnline();
}

QString ExtraView::groupedCount(int count)
{
    // The locale is fixed, so the grouping does not follow the system's settings.
    return QLocale(QLocale::German).toString(count);
}

void ExtraView::loadTreeStyle(FilterManager::Group group)
{
    // The station search colours only the row under the mouse; every other group also the
    // chosen row.
    m_tree->setStyleSheet(SkinStyleText::read(group == FilterManager::SearchChannelGroup
            ? QStringLiteral(":/filterview_ebenen_style")
            : QStringLiteral(":/filterview_style")));
}

void ExtraView::showFilterGroup(FilterManager::Group group)
{
    FilterManager *manager = FilterManager::instance();
    // The manager's group is the state compared. NavigationView can report one choice twice, by
    // the click and by its delayed click, and the second report ends here.
    if (group == manager->currentGroup())
        return;
    PlayerExtraScreen *screen = PlayerExtraScreen::instance();
    if (screen->listArea)
        screen->listArea->show();
    // From here on an arriving count is worded for the new group, since onResultCountChanged()
    // asks the manager.
    manager->setGroup(group);
    // Both are hidden first, so that a widget of the group just left does not stay; the new
    // group's own one is shown again below.
    m_cloudStatus->hide();
    m_webSearchOptions->hide();

    const int kind = paintedBy(group);
    if (kind >= 0) {
        // A list whose painter is missing or of another class is passed over.
        if (AbstractViewDelegate *painter = expectedPainter(
                screen->GetItemDelegate(PlayerExtraScreen::ViewDelegates(kind)), kind))
            painter->setGroup(group);
    }
    if (group == FilterManager::WebsearchBroadcastGroup)
        m_webSearchOptions->show();
    if (kind == PlayerExtraScreen::CloudRecordings)
        m_cloudStatus->show();

    loadTreeStyle(group);
    // A header gives newly added columns its default width, so the widths are set again on each
    // switch.
    m_tree->setColumnWidth(0, kColumn0Width);
    m_tree->setColumnWidth(1, kColumn1Width);
    m_tree->show();
    screen->showListView();
}

void ExtraView::onResultCountChanged(int count)
{
    const int group = FilterManager::instance()->currentGroup();
    const QString number = groupedCount(count);
    QString text;
    // The stamp is read for the chart group only. For other groups, and for an empty or malformed
    // stamp, the date is invalid and the branches below word the count.
    const QDateTime chartStamp = group == FilterManager::TopChannelGroup
        ? QDateTime::fromString(
              Database::instance()->GetDBSettings(QStringLiteral("DB_Topsender_Time"), true),
              QStringLiteral("yyyyMMddhhmmss"))
        : QDateTime();
    if (chartStamp.isValid()) {
        text = tr("TEXT_FILTER_TOPDATE %1").arg(chartStamp.toString(QStringLiteral("dd.MM.")));
    } else if (inRange(group, 1, 7)) {
        // Before the first chart has come there is no date to show: "Stand:" would stand
        // alone, so the chart counts its stations as the other station lists do.
        text = tr("%1 TEXT_FILTER_RESULTS_STATION").arg(number);
    } else if (inRange(group, 14, 18)) {
        // Only exactly 1 takes the singular; 0 takes the plural. The cloud groups 17 and 18 count
        // as recordings too.
        text = count == 1 ? tr("%1 TEXT_FILTER_RESULT_RECORD").arg(number)
                          : tr("%1 TEXT_FILTER_RESULTS_RECORD").arg(number);
    } else if (inRange(group, 19, 22)) {
        text = count == 1 ? tr("%1 TEXT_FILTER_RESULT_PODCAST").arg(number)
                          : tr("%1 TEXT_FILTER_RESULTS_PODCAST").arg(number);
    } else {
        // Takes what the ranges leave over: 8 to 13, 23 and also 0.
        text = count == 1 ? tr("%1 TEXT_FILTER_RESULT_BROADCAST").arg(number)
                          : tr("%1 TEXT_FILTER_RESULTS_BROADCAST").arg(number);
    }
    m_count->setText(text);
    // Only a list with entries takes the help and the empty-list popup away; a count of 0 leaves
    // both as they are.
    if (count > 0) {
        PlayerExtraScreen *screen = PlayerExtraScreen::instance();
        screen->hideFirstHelp();
        screen->hideLeereListPopup();
    }
}

void ExtraView::scrollUp()
{
    // The scroll bar keeps the value within its range, so a step at the end changes nothing.
    m_tree->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
}

void ExtraView::scrollDown()
{
    m_tree->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void ExtraView::slotUpDownFilter()
{
    // The direction comes from sender(), so this works only as a slot of the two buttons; a direct
    // call scrolls nothing.
    if (sender() == m_down)
        scrollDown();
    else if (sender() == m_up)
        scrollUp();
}

void ExtraView::slotDoScrollUpDown()
{
    // Drops the direction connected last time. Without it, going from one button to the other
    // would leave both connected, and each tick would step up and down again. It also cuts
    // connections others made through scrollTimer().
    m_scrollTimer.disconnect();
    m_scrollTimer.stop();
    m_scrollTimer.setSingleShot(false);
    m_scrollTimer.start(ScrollRepeatMs);
    if (sender() == m_down)
        connect(&m_scrollTimer, &QTimer::timeout, this, &ExtraView::scrollDown);
    else
        connect(&m_scrollTimer, &QTimer::timeout, this, &ExtraView::scrollUp);
}

void ExtraView::slotStopScrollUpDown()
{
    // The direction stays connected; the next start clears it.
    m_scrollTimer.stop();
}

void ExtraView::slotValueChanged(int value)
{
    const int maximum = m_tree->verticalScrollBar()->maximum();
    m_up->setEnabled(value > 0);
    m_down->setEnabled(value < maximum);
    // At either end further ticks would do nothing. Hovering can still start from an end, because
    // this check runs only once the value has changed.
    if (value <= 0 || value >= maximum)
        m_scrollTimer.stop();
}

void ExtraView::slotRangeChanged(int, int maximum)
{
    m_up->setVisible(maximum != 0);
    m_down->setVisible(maximum != 0);
    if (maximum != 0) {
        // A growing range need not change the value, so slotValueChanged() may not run; the way
        // down is opened here.
        m_down->setEnabled(true);
    } else {
        m_up->setEnabled(false);
        m_down->setEnabled(false);
        // Everything fits, so a hover scroll still running has nothing left to move.
        m_scrollTimer.stop();
    }
}

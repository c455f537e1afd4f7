/*
 * Builds a station's action menu and carries out its clicks. init loads the station, lets the base
 * place the panel and then adds entries according to whether the station is an own one, a
 * favourite and has a homepage. startMe and the favourite toggle both bring the favourite entry up
 * to date through updateFavouriteEntry. Dialogs and the station view are given outsideId() instead
 * of the plain id, and the slots do nothing without a station.
 */
#include "dialogs/ChannelHoverWidget.h"

#include "browse/models/FilterManager.h"
#include "dialogs/DialogOpener.h"
#include "dialogs/RowMenuHost.h"
#include "playback/cChannel.h"
#include "store/Database.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"

#include <QTimer>

namespace
{

constexpr int kFavouriteSymbol = 149;
constexpr int kNotFavouriteSymbol = 148;
constexpr int kFavouritesGroup = 3;
constexpr int kOwnStationType = 1;

} // namespace

ChannelHoverWidget::ChannelHoverWidget(int row, QWidget *parent)
    : RowMenu(parent)
{
    setIndex(row);
}

int ChannelHoverWidget::outsideId() const
{
    if (!m_station)
        return -1;
    // The offset keeps the two kinds of station apart: own station 7 goes out as 1000007,
    // catalogue station 7 stays 7.
    return m_station->GetChannelType() == kOwnStationType
        ? m_station->id + cChannel::OwnStationOffset
        : m_station->id;
}

bool ChannelHoverWidget::isFavourite() const
{
    // Own stations count as favourites without a look at the favourites, which is why init gives
    // them the category entry.
    return m_station &&
        (m_station->GetChannelType() == kOwnStationType || m_station->isInFavorites());
}

void ChannelHoverWidget::init(QPoint position, int a, int b, int stationId)
{
    m_station = Database::instance()->GetChannel(stationId);
    // Runs even when no station was found, so the panel is placed but gets no entries.
    RowMenu::init(position, a, b, stationId);
    if (!m_station)
        return;
    const bool favourite = isFavourite();

    connect(addEntry(tr("TEXT_OPTIONS_DET"), tr("TEXT_OPTIONS_TOOL_DET"), LeftColumn, Row1, 147),
        &Label::clicked, this, &ChannelHoverWidget::slotDetailView);
    // Own stations get no toggle. m_favourite then stays null, which updateFavouriteEntry relies
    // on to leave early.
    if (m_station->GetChannelType() != kOwnStationType) {
        m_favourite = favourite
            ? addEntry(tr("TEXT_OPTIONS_FAVDEL"), tr("TEXT_OPTIONS_TOOL_FAVDEL"), LeftColumn, Row2,
                  kFavouriteSymbol)
            : addEntry(tr("TEXT_OPTIONS_FAVADD"), tr("  TEXT_OPTIONS_TOOL_FAVADD  "), LeftColumn,
                  Row2, kNotFavouriteSymbol);
        connect(m_favourite, &Label::clicked, this, &ChannelHoverWidget::slotToggleFavorites);
    }
    if (favourite)
        connect(addEntry(tr("TEXT_OPTIONS_KATEGORIE"), tr("TEXT_OPTIONS_TOOL_KATEGORIE"),
                    LeftColumn, Row3, 153),
            &Label::clicked, this, &ChannelHoverWidget::slotAddCategory);
    connect(
        addEntry(tr("TEXT_OPTIONS_TIMER"), tr("TEXT_OPTIONS_TOOL_TIMER"), RightColumn, Row1, 151),
        &Label::clicked, this, &ChannelHoverWidget::slotTimer);
    const bool noHome = m_station->GetHomepage().trimmed().isEmpty();
    Label *home = addEntry(tr("TEXT_OPTIONS_HOME"), tr("TEXT_OPTIONS_TOOL_HOME_STATION"),
        RightColumn, Row2, noHome ? NoHomePageSymbol : 155);
    connect(home, &Label::clicked, this, &ChannelHoverWidget::slotOpenWebSite);
    if (noHome)
        keepDisabled(home);
    connect(addEntry(tr("TEXT_OPTIONS_EMPFEHLEN"), tr("TEXT_OPTIONS_TOOL_EMPFEHLEN_STATION"),
                RightColumn, Row3, 154),
        &Label::clicked, this, &ChannelHoverWidget::slotRecommendStation);
}

void ChannelHoverWidget::updateFavouriteEntry()
{
    if (!m_favourite)
        return;
    const bool favourite = isFavourite();
    m_favourite->setText(favourite ? tr("TEXT_OPTIONS_FAVDEL") : tr("TEXT_OPTIONS_FAVADD"));
    m_favourite->setToolTip(
        favourite ? tr("  TEXT_OPTIONS_TOOL_FAVDEL  ") : tr("  TEXT_OPTIONS_TOOL_FAVADD  "));
    const int symbol = favourite ? kFavouriteSymbol : kNotFavouriteSymbol;
    // The symbol is set only when it differs from the one shown, so opening the menu again does
    // not restart an unchanged animation; an entry without an animation gets one.
    if (!m_favourite->animation() || m_favourite->animation()->resourceId() != symbol)
        m_favourite->setAnim(symbol, 0, 5, 5, 200);
    m_favourite->update();
}

void ChannelHoverWidget::startMe()
{
    // Done before the base opens the menu, because the favourite state may have changed elsewhere
    // since init.
    updateFavouriteEntry();
    RowMenu::startMe();
}

void ChannelHoverWidget::slotToggleFavorites()
{
    if (!m_station)
        return;
    m_station->ioFavorites();
    // Comes after ioFavorites, so that the favourites group is updated from the new state.
    FilterManager::instance()->updateModel(FilterManager::Group(kFavouritesGroup));
    // The state is asked again rather than assumed, so the notice tells what the toggle really led
    // to.
    if (isFavourite())
        notice("TEXT_POPUP_FAVADD_OK_TITEL", "TEXT_POPUP_FAVADD_OK_TEXT");
    else
        notice("TEXT_POPUP_FAVDEL_OK_TITEL", "TEXT_POPUP_FAVDEL_OK_TEXT");
    updateFavouriteEntry();
}

void ChannelHoverWidget::slotAddCategory()
{
    if (!m_station)
        return;
    DialogOpener::newCategory(outsideId(), NewCategory::StationCategory, popupParent());
}

void ChannelHoverWidget::slotDetailView()
{
    if (!m_station)
        return;
    RowMenuHost *host = RowMenuHost::instance();
    // Over a list row the index is a row the host can open directly; the main window's menu has to
    // bring up the browse screen first and find the station there.
    if (!isMainHoverWidget()) {
        host->showDetailsBtn(index(), 0);
        return;
    }
    // A zero timer runs only once control is back in the event loop, so the focus is set after the
    // rest of this slot. With `this` as context the call is dropped if the menu is deleted before.
    QTimer::singleShot(0, this, [this] { setFocus(); });
    openBrowseScreen();
    // Without a navigation tree there is nothing to switch, and a station page that is already
    // visible is left as it is.
    if (!host->hasNavigationTree() || host->detailPageVisible(RowMenuHost::ChannelDetail))
        return;
    host->setCurrentNavItem(0, 4);
    host->showDetailsBtnDelayed(host->rowOf(RowMenuHost::StationView, outsideId()), 0);
}

void ChannelHoverWidget::slotOpenWebSite()
{
    if (m_station)
        openHomePage(m_station->GetHomepage());
}

void ChannelHoverWidget::slotRecommendStation()
{
    if (!m_station)
        return;
    // Called before popupParent(), so the dialog's parent is determined after the switch to the
    // browse screen.
    openBrowseScreen();
    DialogOpener::recommend(outsideId(), RecommendStation::StationRecommend, popupParent());
}

void ChannelHoverWidget::slotTimer()
{
    if (!m_station)
        return;
    openBrowseScreen();
    RowMenuHost::instance()->openManualRecording(outsideId(), popupParent());
}

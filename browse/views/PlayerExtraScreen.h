#pragma once

#include "browse/models/BrowseScreenHooks.h"
#include "browse/models/FilterManager.h"
#include "browse/views/DetailView.h"
#include "widgets/FirstHelpPopup.h"
#include "widgets/LeereListPopup.h"
#include "widgets/PlayerPopup.h"

#include <QBitmap>
#include <QImage>
#include <QList>
#include <QModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <memory>

#include <array>
#include <functional>

class AbstractViewDelegate;
class BrowseDetailPageHost;
class BrowseResultListHost;
class DetailPageHost;
class ResultListHost;
class Label;
class ListModel;
class NavigationView;
class QAbstractItemView;
class QHBoxLayout;
struct skinDependNavi;

// The browse screen beside the player: the navigation tree on its left, the filter pane and the
// current result list in its list area, the detail pages over the list area, a row of action
// labels above the list and the notices that stand in for an empty list. It owns the five
// result models, one per list kind, and makes each kind's list, row painter and detail page on
// first use. It is what the list models ask for notices and skin selects (BrowseScreenHooks).
//
// A process-wide singleton: the main window makes it while it loads the skin, places it, and
// calls init().
//
// Thread: GUI thread only.
class PlayerExtraScreen : public QWidget, public BrowseScreenHooks
{
    Q_OBJECT

public:
    enum View { Stations = 0, Broadcasts = 1, Recordings = 2, CloudRecordings = 3, Podcasts = 4 };
    enum ViewDelegates {
        StationsDelegate = 0,
        BroadcastsDelegate = 1,
        RecordingsDelegate = 2,
        CloudRecordingsDelegate = 3,
        PodcastsDelegate = 4,
    };
    static constexpr int ViewCount = 5;
    // Timings of the switches.
    static constexpr int DelayedDetailMs = 500;
    static constexpr int StepMs = 500;
    // The label row's font ids.
    static constexpr int LabelFont = 18;
    static constexpr int ViewLabelFont = 17;

    // Made on the first call, without parent; the main window re-parents it. Never null.
    // Stays lazy: the skin's first view makes it (its buttons go onto the screen) while the
    // window loads the skin, and it goes with the window.
    static PlayerExtraScreen *instance();
    static bool exists();
    ~PlayerExtraScreen() override;

    // Who installs the screen's three ports (the screen as BrowseScreenHooks, its DetailPageHost
    // and its ResultListHost) while it lives: the application's hosts (PlayerHosts). Without one
    // (tests of the screen alone) the screen installs them itself when made and takes them back
    // as it goes.
    class PortInstaller
    {
    public:
        virtual ~PortInstaller() = default;
        // At the end of the screen's construction.
        virtual void screenMade(PlayerExtraScreen *screen) = 0;
        // At the start of its destruction; its hosts still live.
        virtual void screenGoing(PlayerExtraScreen *screen) = 0;
    };
    // Null: the screen installs its ports itself again. The caller keeps ownership.
    static void setPortInstaller(PortInstaller *installer);
    static PortInstaller *portInstaller();
    DetailPageHost *detailPageHost() const;
    ResultListHost *resultListHost() const;

    // Where the layout parameters and the skin's navigation entries come from. By default the
    // main window's view and its skin plug-in; tests hand in their own. Empty functions restore
    // the defaults.
    using ParamSource = std::function<QString(const QString &key)>;
    using SkinNaviSource = std::function<skinDependNavi *(int menuId)>;
    using MaskSource = std::function<QRegion()>;
    static void setParamSource(ParamSource source);
    static void setSkinNaviSource(SkinNaviSource source);
    // What the main view's shape cuts out of the screen's shape, in the screen's coordinates:
    // the part of the main view's rectangle where the view has no shape.
    static void setMaskSource(MaskSource source);

    // Numbers of a comma-separated layout value; a missing or non-numeric part reads as 0, so
    // the list always has `count` entries.
    static QList<int> layoutNumbers(const QString &value, int count);

    void init();

    // The container of the list and detail areas and of the labels; every dialog, popup and
    // notice of the browse area goes over it.
    QWidget *popupParent() { return popupParentWidget ? popupParentWidget.data() : this; }
    // The list view the browse screen shows now; null before the first choice.
    QAbstractItemView *currentListView() const { return m_currentListView; }
    DetailView *currentDetailView() const { return m_currentDetailView; }
    ListModel *currentListModel() const { return m_currentListModel; }
    ListModel *listModel(View kind) const { return m_models[kind]; }
    QAbstractItemView *listView(View kind) const { return m_views[kind]; }
    DetailView *detailPage(View kind) const { return m_pages[kind]; }
    DetailView *incomingDetailPage(View kind) const { return m_incoming[kind]; }
    const QList<skinDependNavi *> &skinEntries() const { return m_skinEntries; }
    FirstHelpPopup *firstHelpNotice() const { return firstHelpPopup; }
    LeereListPopup *emptyListNotice() const { return emptyListPopup; }
    PlayerPopup *podcastUpdateNotice() const { return podcastUpdatePopup; }
    bool isPodcastUpdateStarted() const { return podcastUpdateStarted; }
    int pendingPodcastRequestCount() const { return pendingPodcastRequests; }
    int currentWishListId() const { return currentWishList; }
    // The browser height read from "EXTRA-BrowserSize".
    int browserHeight() const { return m_browserHeight; }
    // Where the screen has shape, in its own coordinates (opaque alpha); rebuilt on resize.
    QImage maskImage;
    QRegion shapeRegion() const { return m_shape; }
    const QPixmap &backgroundPixmap() const { return m_background; }

    QAbstractItemView *GetView(View kind);
    // The row painter of a kind's list (made with the list on first use); null when the list
    // paints its rows otherwise.
    AbstractViewDelegate *GetItemDelegate(ViewDelegates kind);
    // The kind of a list view of this screen, -1 for another widget.
    int kindOf(const QAbstractItemView *view) const;

    void correctDetailSize();
    // Places the view links and their separators along the top right of a `width` wide area.
    void placeViewLabels(int width);
    void animateDetailList(const QModelIndex &index, bool zoomIn);
    void setDetailButtonState();

    // BrowseScreenHooks: what the list models ask of the screen.
    void showFirstHelp(FilterManager::Group group) override;
    void showLeereListPopup(FilterManager::Group group) override;
    void hideLeereListPopup() override;
    QString getSkinDependNaviSelect(FilterManager::Group group) override;
    QString navigationItemText() override;
    QString navigationParentText() override;
    void hideFirstHelp();
    // A window over the browse screen that the first steps must not lie under (the first-run
    // wizard): while it exists they wait, and the shown group's first steps come when it goes.
    void holdFirstHelp(QObject *holder);

    // Members the rest of the program reads.
    NavigationView *navigationView = nullptr;
    QPointer<QWidget> popupParentWidget;
    QPointer<QWidget> listArea;
    QPointer<QWidget> detailArea;
    QHBoxLayout *mainLayout() const { return m_mainLayout; }

    // The action labels.
    Label *addOwnChannel = nullptr;
    Label *refreshCloudLabel = nullptr;
    Label *addOwnPodcasts = nullptr;
    Label *newWishlistLabel = nullptr;
    Label *wishlistLabelsSeparator = nullptr;
    Label *deleteWishlistLabel = nullptr;
    Label *detailLabel = nullptr;
    Label *listLabel = nullptr;
    Label *optionsLabel = nullptr;
    Label *viewSeparator = nullptr;
    Label *optionsSeparator = nullptr;

Q_SIGNALS:
    void resized();

public Q_SLOTS:
    void addStationBtn();
    void refreshCloudBtn(bool automatic_refresh = false);
    void slotAddNewPodcasts();
    void slotAddNewWishlist();
    void slotDeleteWishlist();
    void showDetailsBtn(int row, int part = 0);
    void showDetailsBtnDelayed(int row, int part = 0);
    void slotOnshowDetailsBtn();
    void showListView();
    void showDetailList();
    void showOptionsView();
    void DetailAnimFinished();
    void setGroup(FilterManager::Group group);
    void slotNavMenuChanged(int menuId);
    void OnDownloadProgressPodcast(qint64 bytes);
    void OnDownloadCompletePodcast(int id);
    void OnCompletePodcast(int id);
    void slotDetailAnimFinishForVisble();
    void slotDetailAnimFinish();
    void slotDetailNextClicked();
    void slotDetailBackClicked();
    void slotCurrentWishListIndexChanged(int id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The detail pages' and result lists' host while the screen exists.
    std::unique_ptr<BrowseDetailPageHost> m_detailHost;
    BrowseResultListHost *m_listHost = nullptr;
    explicit PlayerExtraScreen(QWidget *parent = nullptr);

    QString param(const QString &key) const;
    void createBackgroundImage();
    void addSkinEntry(int menuId, const QString &menuTitle);
    void restoreLastMenu();
    Label *makeLabel(int fontId, const QString &text, const QRect &geometry, bool hover);
    // The kind of the current list, -1 when there is none.
    int currentKind() const;
    // Ends a step of `kind`'s detail pages: the incoming page becomes its page.
    void finishStep(int kind);
    void createDetailPage(View kind);
    // Hides the other kinds' detail pages and/or list views.
    void hideOtherKinds(int kind, bool pages, bool views);
    // Shows `kind`'s page for part `part` of the row's item and zooms it in from the row.
    void openPage(View kind, int row, int part);
    DetailView *makePage(View kind);
    void connectPage(DetailView *page);
    // Takes the empty-list notice out of the list area and shows the list again.
    void dropEmptyListNotice();
    void startPodcastUpdate();
    void showPodcastWaitNotice();
    bool cloudPromptDue(FilterManager::Group group) const;
    void slideIncoming(View kind, DetailView *incoming, bool forward);

    std::array<ListModel *, ViewCount> m_models {};
    std::array<QPointer<QAbstractItemView>, ViewCount> m_views {};
    std::array<QPointer<DetailView>, ViewCount> m_pages {};
    std::array<QPointer<DetailView>, ViewCount> m_incoming {};
    QPointer<QAbstractItemView> m_currentListView;
    QPointer<DetailView> m_currentDetailView;
    ListModel *m_currentListModel = nullptr;
    QHBoxLayout *m_display = nullptr;
    QHBoxLayout *m_mainLayout = nullptr;
    QList<skinDependNavi *> m_skinEntries;
    QPixmap m_background;
    QRegion m_shape;
    int m_browserHeight = 0;
    int pendingDetailRow = 0;
    int pendingDetailPart = 0;
    int currentWishList = -1;
    bool podcastUpdateStarted = false;
    QPointer<PlayerPopup> podcastUpdatePopup;
    int pendingPodcastRequests = 0;
    QPointer<FirstHelpPopup> firstHelpPopup;
    QPointer<LeereListPopup> emptyListPopup;
    QPointer<QObject> m_firstHelpHolder;
    FilterManager::Group m_heldFirstHelp = FilterManager::NoGroup;
};

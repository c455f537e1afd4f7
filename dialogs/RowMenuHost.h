#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>

class cSendung;
class QWidget;

// What the row menus need of the browse screen, its lists and detail pages, the main view's
// buttons and the dialogs and play calls that live beside them. The shell installs the real one
// once those exist; until then (and in tests that install a recorder) the default answers "not
// there" and only logs what it was asked to open, so a menu never acts on a missing screen.
//
// It is a QObject so that delayed steps of a menu that may die meanwhile (a list scroll deletes
// it) can use the host as their context.
//
// Thread: GUI thread only.
class RowMenuHost : public QObject
{
    Q_OBJECT

public:
    // The list views of the browse screen by kind.
    enum View { StationView = 0, BroadcastView = 1, RecordingView = 2, CloudView = 3 };
    // The kinds of detail page a main-window menu does not open twice.
    enum DetailKind { BroadcastDetail = 0, ChannelDetail = 1 };
    // The main view's button that opens the browse screen.
    static constexpr int BrowseScreenButton = 182;

    explicit RowMenuHost(QObject *parent = nullptr);
    ~RowMenuHost() override;

    // The installed host, or the default one. A port: the application object's hosts install
    // the window's; nothing is made here.
    static RowMenuHost *instance();
    // Installs `host` (not owned); null brings back the default. A destroyed host is dropped.
    static void install(RowMenuHost *host);

    // --- browse screen ----------------------------------------------------------------------
    virtual bool browseScreenVisible() const;
    // Whether the main view has the button with that id, and pressing it as from a click.
    virtual bool hasMainViewButton(int id) const;
    virtual void pressMainViewButton(int id);
    virtual bool hasNavigationTree() const;
    virtual void setCurrentNavItem(int menuId, int childId);
    // Whether the current detail page is of that kind and visible.
    virtual bool detailPageVisible(DetailKind kind) const;
    // The row of item `id` in the list view of a kind, -1 when it is not listed.
    virtual int rowOf(View view, int id) const;
    // The model index of the row of item `id` in the current list; invalid without one.
    virtual QModelIndex currentListIndexOf(int id) const;
    virtual void showDetailsBtn(int row, int part);
    virtual void showDetailsBtnDelayed(int row, int part);

    // --- dialogs of the recording side ---------------------------------------------------------
    // Plans `item` locally or in the cloud, asking when the settings leave it open.
    virtual void planRecording(cSendung *item, QWidget *popupParent);
    // The repeat-rule dialog for a local broadcast or, with `cloud`, a cloud recording: the two
    // number their items apart, so an id alone does not say which is meant.
    virtual void openRegularRecording(int broadcastId, bool cloud, QWidget *popupParent);
    virtual void openRecordingOptions(const QList<int> &ids, bool group, QWidget *popupParent);
    virtual void openManualRecording(int stationId, QWidget *popupParent);

    // --- playback ----------------------------------------------------------------------------
    // Plays the files in order, starting with file `start`; `item` is the recording they belong
    // to (the player shows it) and `titles` the part title of each file, shown while it plays.
    virtual void playFiles(
        cSendung *item, const QStringList &files, const QStringList &titles, int start);
    // Plays the podcast's episodes from episode `episode` (0 the newest), as its line does.
    virtual void playPodcastEpisode(int podcastId, int episode);
};

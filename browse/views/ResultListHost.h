#pragma once

#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QStringList>

class HoverWidget;
class QWidget;

// What the result lists ask of the rest of the program: the browse screen (detail pages, the
// parent of notices, its resized() announcement), the player (the three play calls) and the row
// action panels. The browse screen installs its own host when it is built; until then, and in
// tests that install a recording fake, the default below answers: no detail page, notices without
// a parent, stations played through PlayerControl, the other play calls only logged, and plain
// HoverWidgets as action panels.
//
// Thread: GUI thread only.
class ResultListHost : public QObject
{
    Q_OBJECT

public:
    // The action panel a list opens over a row's menu button or over an unfolded episode line.
    enum PanelKind {
        ChannelPanel = 0,
        BroadcastPanel = 1,
        CloudBroadcastPanel = 2,
        PodcastPanel = 3,
        BroadcastEpisodePanel = 4,
        CloudBroadcastEpisodePanel = 5,
        PodcastEpisodePanel = 6,
    };
    Q_ENUM(PanelKind)
    // The dynamic property every panel that a list opens carries: its PanelKind.
    static constexpr const char *PanelKindProperty = "velmoraPanelKind";

    explicit ResultListHost(QObject *parent = nullptr);
    ~ResultListHost() override;

    // The installed host, or the default one; never null.
    static ResultListHost *current();
    // Installs `host` (the caller keeps ownership); null restores the default.
    static void install(ResultListHost *host);

    // Opens the detail page of `row` of the current list; part 0 is the row's item, part n its
    // n-th episode.
    virtual void showDetailsBtn(int row, int part);
    // The widget notices of the lists are laid over; null gives them a window of their own.
    virtual QWidget *popupParent();

    virtual void playChannel(int channelId);
    // A recording by id; with files, the play list starting at `start`.
    virtual void playSendung(
        int sendungId, const QStringList &files, const QStringList &titles, int start);
    virtual void playPodcast(int podcastId, int episode);

    // A new, uninitialised panel of `kind` for `row`, with `list` as parent.
    virtual HoverWidget *createPanel(PanelKind kind, int row, QWidget *list);
    // Initialises an episode panel at `pos` for episode `part` of the row at `index`.
    virtual void initEpisodePanel(
        HoverWidget *panel, PanelKind kind, QPoint pos, const QModelIndex &index, int part);

    // The kind a list gave a panel, -1 for a widget that is none.
    static int panelKind(const QWidget *panel);

Q_SIGNALS:
    // The browse screen changed its size: open row panels pull back (or close).
    void resized();
};

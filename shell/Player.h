#pragma once

#include "service/cInternet.h"
#include "shell/ExternCallTarget.h"
#include "shell/ExternCommand.h"
#include "skin_interface/SkinInterface.h"

#include <QDateTime>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class BrowserDummy;
class DbDump;
class ExternCallQueue;
class PlayerExtraScreen;
class PlayerOptionBrowser;
class PlayerView;
class QShortcut;
class SkinLibrary;
class Splash;
class cFileInCloud;
class cWavOutput;
class vlSizeGrip;

// The main window and the program's controller: one frameless, translucent top-level widget
// holding the player bar filled by the skin plug-in, the browse screen, the web side panel and
// the options pane; it drives the start-up phases (init, initStartup, readyToStart,
// playerBereit, AutoPlayLastChannel), binds the skin, paints its colour layer cut to the union
// of its children's shapes, and closes in order: a recording is asked about, and the program
// only quits once every recording file is closed.
//
// Thread: GUI thread only. splashClosed lives in ShellFlags (atomic) for the threads that read it.
class Player : public QWidget, public ExternCallTarget
{
    Q_OBJECT

public:
    // The settings that remember the window's place between runs (enciphered).
    static const QString kPosX;
    static const QString kPosY;
    static const QString kWidth;
    static const QString kHeight;

    // How long closing waits for recordings to end, and how often it looks.
    static constexpr int kCloseCheckMs = 200;
    static constexpr int kCloseBoundMs = 30000;
    // Periodic synchronisation: looked at every hour, run every twelve.
    static constexpr int kPeriodicCheckMs = 3600000;
    static constexpr qint64 kPeriodicRunSecs = 43200;

    // The main window the application object made (PlayerApplication::makeWindow(); without one,
    // in tests, the first call makes it). Stays reached this way: the skin binding and the
    // browse screen's answers reach the window from many places.
    static Player *instance();
    // The main window when it exists, else null (never creates it).
    static Player *existing();
    ~Player() override;

    // Waits `ms` while events keep being processed.
    static void MySleep(int ms);

    // Phase 1. False when no skin plug-in could be bound (the entry then exits with 1).
    bool init();
    bool loadSkin(const QString &name);

    // --- places ------------------------------------------------------------------------------
    // Where a window of `size` goes at start-up, from the stored x and y texts and the usable
    // area of the screen.
    static QPoint initialPosition(
        const QString &storedX, const QString &storedY, const QRect &area, const QSize &size);
    // The usable area of the screen the window is placed in (tests hand in their own).
    void setScreenArea(std::function<QRect()> area) { m_screenArea = std::move(area); }

    // --- frame -------------------------------------------------------------------------------
    void createColorLayer();
    void createBackgroundImage();
    void createTabOrderList();
    void createTabOrder();
    void Restore();
    const QPixmap &colorLayer() const { return m_colorLayer; }
    const QImage &shapeImage() const { return m_shapeImage; }
    const QList<QWidget *> &tabOrderList() const { return m_tabOrderList; }
    bool isBrowseScreenShown() const;
    void setBrowseScreenShown(bool shown);

    // --- recording state ---------------------------------------------------------------------
    bool isRecording() override;
    // The same answer for the keep-awake check of every clock tick: the store is asked again
    // only once its recordings changed or a recording engine came or went.
    bool recordingForKeepAwake();
    // How often recordingForKeepAwake() asked the store (diagnostics, tests).
    int keepAwakeQueries() const { return m_keepAwakeQueries; }
    bool hasProgrammDefined();
    bool hasRecordings();
    void resetAktiveAufnahmen();
    void UpdateChannelOnPlay(int channelId);

    QString GetModus() const { return modus; }
    bool GetUseTimeActive() const;
    void SetUseTimeActive(bool val);
    void addToIndependentChildWidgets(QWidget *widget);
    void removeFromIndependentChildWidgets(QWidget *widget);
    bool isExternReady() const { return externReady; }
    QList<QShortcut *> shortcutList() const { return m_shortcuts; }

    // --- seams for the parts that land later, and for tests ------------------------------------
    // Asks the close question; returns the answer (1 yes, 0 no).
    using CloseAsker = std::function<int(const QString &title, const QString &text)>;
    void setCloseAsker(CloseAsker asker) { m_closeAsker = std::move(asker); }
    // Asks whether a command from outside may run; true for yes (a question popup by default).
    using CommandAsker = std::function<bool(const QString &title, const QString &text)>;
    void setCommandAsker(CommandAsker asker) { m_commandAsker = std::move(asker); }
    // Ends the run (the application's quit by default).
    void setQuit(std::function<void()> quit) { m_quit = std::move(quit); }
    // How long closing waits for recording files at most (tests shorten it).
    void setCloseBoundMs(int ms) { m_closeBoundMs = ms; }
    // Now, for the periodic synchronisation.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // Starts the periodic synchronisation run with the maintenance and planned-timer checks;
    // empty (the default) starts the real ones.
    void setSyncRunStarter(std::function<void()> start) { m_startSyncRun = std::move(start); }
    int syncRunsStarted() const { return m_syncRuns; }
    // Hands a window drag to the window system: a move for no edges, else a resize at them;
    // false when it declines (the window then follows the pointer itself while the button is
    // held). Tests hand in their own to see the calls.
    using WindowDrag = std::function<bool(Qt::Edges edges)>;
    void setWindowDrag(WindowDrag drag) { m_windowDrag = std::move(drag); }

    // Members other parts read.
    PlayerView *mainView = nullptr;
    PlayerExtraScreen *extraScreen = nullptr;
    BrowserDummy *webPanel = nullptr;
    PlayerOptionBrowser *optionBrowser = nullptr;
    SkinLibrary *skinLibrary = nullptr;
    skin_version skinVersion;
    skin_version playerVersion;
    SKIN_HOOKS skinHooks;
    cWavOutput *speaker = nullptr;
    QString playerName;
    QString modus;
    Splash *splash = nullptr;
    QString externCommand;
    bool externReady = false;
    QPointer<cInternet> pendingRequest;
    vlSizeGrip *sizeGrip = nullptr;
    int detailsSendungId = 0;

Q_SIGNALS:
    void windowMoved(QPoint pos);
    void closingApp();
    void setSplashTimer(int seconds);
    void updateReady();
    // The window was shown by readyToStart (once).
    void shownAtStart();

public Q_SLOTS:
    void initSplash();
    void doPlayAfterSplash();
    // Only while the splash is idle: shows the progress of `file`'s download, or without a file
    // the start of a timed recording. The splash then closes without pressing play.
    void showSplashCloudDownload(cFileInCloud *file);
    void MoveFocusToStartPosition();
    void doVersionCheck();
    void OpenMainHover();
    void OnKeyEscape();
    void OnKeyP();
    void OnKeyS();
    void OnKeyR();
    void OnKeyM();
    void FocusToListe();
    void readyToStart();
    void db_updateReady();
    void splash_closed();
    // A command of the command line, a second start, an opened link (Local) or a link in one of
    // the program's web pages (WebPage): queued and carried out in order once the window is ready.
    void OnExternCall(
        const QString &command, ExternCommand::Source source = ExternCommand::Source::Local);
    // A later start of the program handed over its arguments: a command is carried out like one
    // of the command line; without one the window comes to the front, restored when minimised,
    // or, while the start-up still runs, the showing is left to the start-up, which runs exactly
    // once either way.
    void OnLaterStart(const QString &text);
    // Closes the window unless a recording runs (the "SystemToSleep" command).
    void SystemSuspend();
    // Powers the computer off through the login manager (after a recording's countdown).
    int SystemShutdown();
    void AddPlayerToAutostart(bool add);
    bool IsPlayerInAutostart();

    // ExternCallTarget: what the extern commands do with the window.
    bool isReadyForExternCalls() override;
    void raiseWindow() override;
    void emitSplashTimer(int seconds) override;
    void playChannel(int channelId) override;
    bool isPlayPending() override;
    void pressRecordButton() override;
    void playUrl(const QString &url, const QString &title) override;
    void closeWindow() override;
    bool selectNavItem(int menu, int child) override;
    void showPopup(const QString &title, const QString &text, PopupKind kind) override;
    bool confirmCommand(const QString &title, const QString &text) override;
    void showDetails(int sendungId) override;
    // Opens the detail page of detailsSendungId when the current list shows it.
    void switchToDetails();
    void watchNewPodcast(cPodcast *podcast) override;
    QPointer<cInternet> &pendingRequestSlot() override;
    void OnChildMaskChanged();
    void showNormal();
    void initStartup();
    void Minimize();
    void UpdateChannelOnPlayReady(int requestType);
    void TermAfterRecordingClosed();
    void PeriodicalUpdateDB();
    void AutoPlayLastChannel();
    // The cloud storage figures are asked for again (after the cloud settings were saved).
    void OnUpdateCloudStatus();
    // Both cloud lists are asked for when the account has a quota (the figures changed).
    void OnUpdateCloudRecordings();
    // A podcast subscribed by an extern command was read and stored: a notice, the subscribed
    // podcasts shown and their list refreshed. Or its feed could not be read: a notice.
    void OnPodcastInserted();
    void OnPodcastFailed();
    // A stored password could not be read (locked key ring, none answering): said once a run,
    // when the proxy or cloud login that needs it is switched on.
    void OnPasswordUnreadable(const QString &key, bool locked);
    // The dump check has ended: the start-up synchronisation run starts, its version answer
    // leads to doVersionCheck and its end to db_updateReady.
    void startStartupSyncRun();
    // The speaker lost (false) or found again (true) the sound server.
    void onSoundServerChanged(bool available);
    // SIGTERM, SIGINT, SIGHUP: close without the question.
    void terminateBySignal();

protected:
    // Esc is the window's own key: the dialogs, row menus and detail pages inside it carry Esc
    // shortcuts for when they stand alone, and with several matching at once none would fire.
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // The frameless window moves and resizes through the window system: a press near an edge
    // resizes, elsewhere on the window's own background it moves. The drag begins only once
    // the pointer moves with the button held, and ends with the release: a quick tap (a
    // touchpad's) or a click on a control never leaves the window following the pointer.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Overlays (popups, dialog veils, hints) are children of the window: the shape is widened
    // by each one that shows, wherever it lies.
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Player(QWidget *parent = nullptr);
    void playerBereit();
    void startClosing();
    void pressViewButton(int id);
    // A child that is none of the window's panels: an overlay (only when shown, by default).
    bool isOverlay(const QObject *child, bool shownOnly = true) const;
    // The shape is rebuilt once, after the events of this round.
    void scheduleShape();
    QRect screenArea() const;
    int askClose(const QString &title, const QString &text);
    // The stream-scanner mode's status lines and scanner, in place of the maintenance thread.
    void startStreamScanner();
    // The periodic run: synchronisation, maintenance thread, planned-recording timers.
    void startPeriodicRun();
    // Whether a press on `target` (the widget under the pointer) may drag the window: the
    // window's own background, the player bar's and the browse screen's; never a control, a
    // text or an overlay.
    bool isDragHandle(const QWidget *target) const;
    bool startWindowDrag(Qt::Edges edges);
    void endPressTakenByTheWindowSystem(QWindow *window);
    // A minimised window draws nothing: what changes meanwhile (the time, the title, the
    // lists) is drawn once, as it stands, when the window comes back.
    void paintOnlyWhileShown();

    QList<QWidget *> m_tabOrderList;
    QList<QWidget *> m_independentChildWidgets;
    // recordingForKeepAwake()'s answer, with the engines it was taken with; stale once the
    // store announces changed recordings (from any thread).
    std::atomic<bool> m_recordingStale {true};
    bool m_toldPasswordUnreadable = false;
    bool m_recordingKnown = false;
    QList<int> m_recordingEngines;
    int m_keepAwakeQueries = 0;
    QList<QShortcut *> m_shortcuts;
    ExternCallQueue *m_externCalls = nullptr;
    QPixmap m_colorLayer;
    QImage m_shapeImage;
    std::function<QRect()> m_screenArea;
    CloseAsker m_closeAsker;
    CommandAsker m_commandAsker;
    std::function<void()> m_quit;
    std::function<QDateTime()> m_clock;
    std::function<void()> m_startSyncRun;
    DbDump *m_dbDump = nullptr;
    QDateTime m_lastPeriodicRun;
    int m_syncRuns = 0;
    int m_closeChecks = 0;
    int m_closeBoundMs = kCloseBoundMs;
    bool m_closing = false;
    // readyToStart has done its work (shown the window, shortcuts, clock, arming).
    bool m_startupDone = false;
    bool m_closeWithoutQuestion = false;
    bool m_soundNoticeShown = false;
    bool m_restoring = false;
    bool m_shapeScheduled = false;
    WindowDrag m_windowDrag;
    // A press that may become a drag (Armed), the window following the pointer itself
    // (Following), or neither.
    enum class DragState { None, Armed, Following };
    DragState m_dragState = DragState::None;
    Qt::Edges m_dragEdges;
    QPoint m_dragPressGlobal;
    QPoint m_dragWindowStart;
};

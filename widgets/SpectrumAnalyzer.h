#pragma once

#include "widgets/followWindow.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QPointer>

#include <array>

class cOutputDevice;

// The ten-band level display beside the transport controls: 18 columns (bands 1 to 8 two
// columns each, fed in turn, bands 9 and 10 one each) that jump up with every level event the
// speaker posts and fall by 5 % of the height every 100 ms. The speaker posts a level event for
// every chunk it plays (several a second); the display draws at most every MinRepaintMs, and
// not at all while its window is not on screen (minimised, hidden or covered; the fall then
// rests, and is made up for when the display shows again; while the window is minimised or
// hidden the speaker posts no levels at all): each repaint of the skinned window costs far more
// than the levels it shows.
//
// The fall is reckoned by the clock from its start, and one timer wakes the display for
// whatever is due next: a paced repaint or the next step of the fall. While level events keep
// coming, each one shows the steps that have passed as well as the new levels, and the timer
// waits for the next event instead of waking the program in between; once they stop (a pause,
// the end) the steps show one by one every 100 ms. The columns' art is partly
// transparent; rather than have the window paint every layer beneath it for each frame, the
// display keeps a picture of what lies beneath (taken anew whenever a widget beneath paints)
// and paints opaquely over it. The picture is taken between paints, never inside one.
//
// Thread: GUI thread. The speaker posts its events from the engine thread while it holds its
// device lock; attach() and the destructor change the speaker's receiver under that lock, so no
// event is posted to a display that is gone.
class SpectrumAnalyzer : public followWindow
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 18;
    static constexpr int FirstBackgroundId = 101;
    static constexpr int FirstLitId = 119;
    static constexpr int DecayStartMs = 70;
    static constexpr int DecayStepMs = 100;
    static constexpr int DecayStep = 5;
    static constexpr int MinRepaintMs = 40;
    // Level events closer than this carry the fall along; after a longer gap the timer does.
    static constexpr int LevelsGapMs = 150;

    explicit SpectrumAnalyzer(QWidget *parent);
    ~SpectrumAnalyzer() override;

    void setPos(QPoint pos);
    QSize sizeHint() const override;
    bool event(QEvent *event) override;

    // Makes this display the receiver of `speaker`'s level events (null detaches).
    void attach(cOutputDevice *speaker);

    int level(int column) const { return m_levels[size_t(column)]; }
    bool decayRunning() const { return m_decayRunning; }
    // The fall is under way but rests, without a timer, while the display is off screen.
    bool decayResting() const;
    // The process-wide toggle that picks the column of a pair the next values feed.
    static bool columnToggle();
    static void setColumnToggle(bool toggle);

public Q_SLOTS:
    void setLevel(int band1, int band2, int band3, int band4, int band5, int band6, int band7,
        int band8, int band9, int band10);
    void OnTimer();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void detach();
    // Tells the speaker whether to post level events (not while the window is out of sight).
    void setLevelsWanted(bool wanted);
    bool anyLevelAboveZero() const;
    // The last paint drew every column at the height its level gives now.
    bool showsCurrentLevels() const;
    // Takes the steps of the fall that are due by the clock and not yet taken.
    void catchUpDecay();
    // Lowers every column by `fall`; the fall ends once all are down.
    void lower(int fall);
    // update(), paced to MinRepaintMs and skipped while the window is not on screen.
    void scheduleRepaint();
    // Sets the one timer for what is due next, or stops it when nothing is (or off screen).
    void armFrameTimer();
    // Milliseconds from now to the next step of the fall; the fall must be running.
    qint64 msToNextStep() const;
    bool onScreen() const;
    // Watches the widgets beneath (the ancestors) for paints that change the backdrop.
    void watchAncestors();
    // Marks the picture beneath as out of date and has it taken anew after the running paint.
    void backdropChanged();
    void takeBackdrop();

    std::array<int, ColumnCount> m_levels {};
    // The lit height of each column as last drawn, and the display's height then.
    std::array<int, ColumnCount> m_drawn {};
    int m_drawnHeight = 0;
    bool m_drawnValid = false;
    mutable std::array<int, ColumnCount> m_widths {};
    std::array<QImage, ColumnCount> m_lit;
    mutable QPixmap m_background;
    bool m_decayRunning = false;
    // Since when the fall runs (its first step comes DecayStartMs after), and how many of its
    // steps were taken.
    QElapsedTimer m_fallClock;
    qint64 m_stepsTaken = 0;
    // A repaint waits for MinRepaintMs to pass since the last one.
    bool m_repaintPending = false;
    QBasicTimer m_frameTimer;
    QElapsedTimer m_sincePaint;
    QElapsedTimer m_sinceLevels;
    QPixmap m_backdrop;
    bool m_backdropStale = true;
    bool m_backdropPending = false;
    bool m_takingBackdrop = false;
    QList<QPointer<QWidget>> m_watched;
    QPointer<cOutputDevice> m_speaker;
};

#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class Label;
class QProgressBar;

// Sequences start-up and play requests: a countdown in 500 ms steps whose end is announced by
// splash_closed(). init() counts 3000 ms, showMe() ends the sequence 10 ms later, and the
// "splash" command changes the length of a running count. The window is prepared from the skin
// but not shown in these flows; what the program uses is the timing and the signal.
//
// Thread: GUI thread only.
class Splash : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kStepMs = 500;
    static constexpr int kStartMs = 3000;
    static constexpr int kCloseLabelAfterMs = 25000;

    // A parent is ignored: the splash is a window of its own.
    explicit Splash(QWidget *parent = nullptr);

    void init();
    void showMe();
    void SplashStartRecording();

    int durationMs() const { return m_durationMs; }
    int elapsedMs() const { return m_elapsedMs; }
    bool isCounting() const { return m_timer.isActive(); }
    Label *textLabel() const { return m_textLabel; }
    Label *closeLabel() const { return m_closeLabel; }
    QProgressBar *progressBar() const { return m_progress; }

public Q_SLOTS:
    void onDownloadProgress(const QString &prozent);
    void onTimeout();
    void timeInterval(qreal val);
    void timeFinished();
    void onSetSplashTimer(int restzeit);

Q_SIGNALS:
    void splash_closed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void createBackgroundImage();

    QTimer m_timer;
    int m_durationMs = kStartMs;
    int m_elapsedMs = 0;
    QPixmap m_background;
    Label *m_textLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    QPointer<Label> m_closeLabel;
    bool m_closeLabelAllowed = true;
};

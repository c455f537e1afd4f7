#pragma once

#include <QObject>
#include <QPointer>

class cWavOutput;

// The playback controller, as far as the main window drives it today: it is made with the
// speaker, started once the window is shown, plays stations by id through the splash sequence
// and dispatches the window buttons of the player bar (minimise, browse screen, close). The
// channel players, the other play kinds and the remaining buttons join it with the playback
// controller's own work.
//
// Thread: GUI thread only.
class PlayerControl : public QObject
{
    Q_OBJECT

public:
    // What is playing; the action panels are built by it.
    enum playtyp {
        Live = 0,
        Broadcast = 1,
        CloudRecording = 2,
        LocalFile = 3,
        PodcastEpisode = 4,
        StreamAddress = 5,
    };

    // Made on the first call, which hands over the speaker; later calls may pass null.
    static PlayerControl *instance(cWavOutput *speaker = nullptr);
    // Tests and the end of a run.
    static void delete_instance();

    cWavOutput *speaker() const { return m_speaker; }

    // Queues `channelId` (own stations above cChannel::OwnStationOffset) and starts the splash
    // sequence, whose end presses play.
    void playChannel(int channelId);
    // The station queued last, 0 when none.
    int queuedChannel() const { return m_channelId; }
    // How often play went through to a station with stream addresses (tests, diagnostics).
    int playCount() const { return m_playCount; }

public Q_SLOTS:
    void init();
    // Plays the queued station: a catalogue station without stream addresses is refreshed
    // from the service first (the refresh plays it when the addresses came).
    void OnPlayButton();
    // The player-bar buttons: the sender's id says which.
    void on_btn_pressed();

Q_SIGNALS:
    // A station with stream addresses was handed on to be played.
    void channelPlayRequested(int channelId);

private:
    explicit PlayerControl(cWavOutput *speaker);

    cWavOutput *m_speaker = nullptr; // kept for the run by the main window
    int m_channelId = 0;
    int m_playCount = 0;
    bool m_initDone = false;
};

#pragma once

#include <QObject>
#include <QString>

// The options of one recording: shut down afterwards, pre- and post-roll, file format, MP3
// quality and splitting. One object mirrors one row of pdb_recording_settings (or of
// pdb_cloud_recording_settings after setIsCloudRecording()), keyed by sendungen_id: 0 holds the
// program's defaults, a broadcast id that broadcast's options, minus a rule id the rule's
// template.
//
// The stored numbers are indexes into the tables below, in the order of the options dialog.
// In the cloud table the two extension columns hold whole minutes instead.
//
// Thread: an object is used on one thread at a time (a broadcast's own options on the GUI
// thread; the maintenance thread copies templates with objects of its own). Its statements run on
// the calling thread's connection.
class cRecordingSettings : public QObject
{
    Q_OBJECT

public:
    // Pre- and post-roll: 0 none, 1..9 = 60, 120, 180, 240, 300, 600, 900, 1800, 3600 s; any
    // other value counts as none.
    enum OvertimeIndex {
        Overtime0 = 0,
        Overtime1,
        Overtime2,
        Overtime3,
        Overtime4,
        Overtime5,
        Overtime10,
        Overtime15,
        Overtime30,
        Overtime60
    };
    // Every value other than Mp3 records as WAV.
    enum Format { Mp3 = 0, Wav = 1 };
    // MP3 bit rate and sample rate, constant or variable; any other value counts as 0.
    enum Mp3Quality {
        Quality256 = 0,
        Quality256Vbr,
        Quality196,
        Quality196Vbr,
        Quality128,
        Quality128Vbr,
        Quality96,
        Quality96Vbr,
        Quality64,
        Quality64Vbr
    };
    // When a new part file begins: 0 (and below) and 8 on are "no splitting" (a part per
    // 2,000,000,000 bytes), 1..5 by file time, 6 and 7 by file size.
    enum SplitMode {
        SplitNone = 0,
        Split5Min,
        Split10Min,
        Split15Min,
        Split30Min,
        Split60Min,
        Split700MiB,
        Split800MiB
    };

    struct Mp3Parameters {
        int bitrateKbit;
        int sampleRate; // 44000, not 44100, as the writer has always been given
        bool variableBitrate;
    };
    struct SplitLimit {
        bool byTime; // the limit is whole seconds of file time, else bytes of file size
        qint64 limit;
    };

    cRecordingSettings();
    // Options holding the values of `defaults` without a statement: for the many records of one
    // guide answer, which read the defaults row once.
    explicit cRecordingSettings(const cRecordingSettings *defaults);

    int sendungen_id = 0;
    int runterfahren = 0; // not 0: shut the computer down afterwards
    int anfang_verlaengern = 0;
    int ende_verlaengern = 0;
    int aufnahme_format = 0;
    int format_setting = 0;
    int schneiden = 0;
    // A row for this key (not 0) was found by the last Load, or the object was saved.
    bool m_exists = false;
    QString m_table;

    // Reads row `id` of m_table; a missing row keeps the values (a new object's defaults).
    void Load(int id);
    void setIsCloudRecording();
    // Inserts the row, or updates it when the key exists. Whether a statement stored it.
    bool Save();

    static int overtimeSeconds(int index);
    static Mp3Parameters mp3Parameters(int formatSetting);
    static SplitLimit splitLimit(int splitMode);
    // The largest part of a file that is not split, in bytes (decimal, not 2 GiB).
    static constexpr qint64 NoSplitBytes = 2000000000;
};

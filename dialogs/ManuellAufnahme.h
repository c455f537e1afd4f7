#pragma once

#include "widgets/PopupWidget.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QTime>

class ComboBox;
class Label;
class LineEdit;
class cSendung;

// The manual timer: the user names a station's recording, its genre, day and from-till time;
// accepting stores it as a broadcast without guide identity (sendung_id 0) and plans it locally
// or in the cloud by the one rule (RecordingPlanner, connected form). The same dialog edits such
// a recording (setSendungId after init()): its new values are stored at once and a planned one is
// armed again, whatever the planning then ends in. A recording that runs is never interrupted:
// its name, genre and end change (the clock stops it at the new end), while a new station or
// beginning is refused with a notice.
//
// Times are local wall-clock times of the typed day: a time that the spring change skips is
// refused, one that the autumn change repeats is its first occurrence; an end not after the start
// lies on the next day. "Now" is the recording clock's (ServiceClock).
//
// Thread: GUI thread only.
class ManuellAufnahme : public PopupWidget
{
    Q_OBJECT

public:
    static constexpr int CaptionFont = 32;
    static constexpr int FieldFont = 34;
    static constexpr int ErrorFont = 35;
    static constexpr int NoticeSeconds = 3;

    ManuellAufnahme(int stationId, QWidget *parent);
    ~ManuellAufnahme() override;

    void init() override;
    void setSendungId(int itemId);

    QString getHeaderText() override;
    QString getFootText() override;
    void setContentWidget(QWidget *content) override;

    // The local date-time of a typed day and time: invalid when the day or time is, or when the
    // clock skips that time; the first occurrence of a repeated time.
    static QDateTime localDateTime(const QDate &date, const QTime &time);

    int stationId() const { return m_stationId; }
    cSendung *item() const { return m_item; }
    LineEdit *nameField() const { return m_name; }
    ComboBox *genreBox() const { return m_genre; }
    ComboBox *dayBox() const { return m_day; }
    ComboBox *monthBox() const { return m_month; }
    ComboBox *yearBox() const { return m_year; }
    LineEdit *fromHour() const { return m_fromHour; }
    LineEdit *fromMinute() const { return m_fromMinute; }
    LineEdit *tillHour() const { return m_tillHour; }
    LineEdit *tillMinute() const { return m_tillMinute; }
    Label *timeCaption() const { return m_timeCaption; }
    Label *fromCaption() const { return m_fromCaption; }
    Label *tillCaption() const { return m_tillCaption; }

public Q_SLOTS:
    void onOk() override;
    void lineedit_text_changed();
    void lineedit_text_focus_lost();

private:
    // Logged, then the dialog goes right after its creator has shown it.
    void dropDialog(const QString &reason);
    // Accepting while the edited recording runs: see the class comment.
    void editRunning(const QDateTime &start, const QDateTime &end, const QString &name, int genre);
    LineEdit *makeTimeField(const QString &pattern, QWidget *parent);
    // The typed date; invalid for a day the month lacks or a year outside the list.
    QDate typedDate() const;
    static QTime typedTime(const LineEdit *hour, const LineEdit *minute);
    void markInput(bool startValid, bool endValid);
    int genreId() const;

    int m_stationId;
    QPointer<cSendung> m_item;
    bool m_dropped = false;
    bool m_editing = false;
    LineEdit *m_name = nullptr;
    ComboBox *m_genre = nullptr;
    ComboBox *m_day = nullptr;
    ComboBox *m_month = nullptr;
    ComboBox *m_year = nullptr;
    LineEdit *m_fromHour = nullptr;
    LineEdit *m_fromMinute = nullptr;
    LineEdit *m_tillHour = nullptr;
    LineEdit *m_tillMinute = nullptr;
    Label *m_timeCaption = nullptr;
    Label *m_fromCaption = nullptr;
    Label *m_tillCaption = nullptr;
};

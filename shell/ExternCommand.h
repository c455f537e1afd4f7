#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// One extern command text ("vlradio|channelid|1234") as it arrived from the command line, a
// second launch, an opened link or a link in one of the program's web pages: split into its
// fields, its command word found, and every argument checked before anything acts on it.
//
// Every field is outside input. Arguments are trimmed; ids must be plain decimals in range;
// addresses must be http or https and of bounded length; titles lose control characters and
// are capped; times must be exactly 14 digits naming a real local time. A command that fails a
// check is refused as a whole (refusal() says why) and nothing of it is carried out.
//
// Thread: a value; any thread.
class ExternCommand
{
public:
    enum class Source {
        Local, // the command line, a second launch, a link the desktop opened
        WebPage, // a link clicked in one of the program's web pages
    };

    // In the order the command words are tried.
    enum class Kind {
        None, // no command: only the window is raised
        Splash,
        ChannelId,
        RecordChannel,
        Timer,
        Podcast,
        CustomUrl,
        StreamId,
        AddToFav,
        Quit,
        SystemToSleep,
    };

    static constexpr int MaxAddressLength = 2048;
    static constexpr int MaxTitleLength = 200;
    static constexpr int MaxLoggedBytes = 1024;
    // The longest recording a timer command may plan.
    static constexpr qint64 MaxTimerSeconds = 7 * 86400;

    static ExternCommand parse(const QString &text, Source source);

    Kind kind() const { return m_kind; }
    Source source() const { return m_source; }
    // The text with its encoded separators turned into "|".
    const QString &text() const { return m_text; }
    const QStringList &fields() const { return m_fields; }
    // Empty when the command may be carried out; otherwise why it was refused.
    const QString &refusal() const { return m_refusal; }
    bool isRefused() const { return !m_refusal.isEmpty(); }

    // The checked arguments of the command's kind.
    int id() const { return m_id; } // station, stream row, or the timer's station
    int seconds() const { return m_seconds; } // splash
    const QString &address() const { return m_address; } // CUSTOMURL, podcast
    // CUSTOMURL's display title, the timer's title as given (not yet decoded).
    const QString &title() const { return m_title; }
    // The timer's times; an end before the start has been moved to the next day.
    const QDateTime &start() const { return m_start; }
    const QDateTime &end() const { return m_end; }
    QString startText() const;
    QString endText() const;

    // The text as a log line may hold it: addresses without user name, password and query
    // values, at most MaxLoggedBytes of UTF-8, control characters replaced, so a hostile command
    // can neither flood nor forge the log, and no secret of an address gets into it.
    static QString loggable(const QString &text);
    // A title for display and storage: control characters removed, at most MaxTitleLength.
    static QString cleanTitle(const QString &text);
    // "yyyyMMddHHmmss" read as local time; invalid unless the text is exactly such a time.
    static QDateTime readTime(const QString &text);

private:
    bool takeId(const QString &field);
    bool takeAddress(const QString &field);
    bool takeTime(const QString &field, QDateTime *into);
    void refuse(const QString &why) { m_refusal = why; }

    Kind m_kind = Kind::None;
    Source m_source = Source::Local;
    QString m_text;
    QStringList m_fields;
    QString m_refusal;
    int m_id = 0;
    int m_seconds = 0;
    QString m_address;
    QString m_title;
    QDateTime m_start;
    QDateTime m_end;
};

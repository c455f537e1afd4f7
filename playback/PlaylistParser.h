#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

// Reads the playlists radio stations hand out instead of a stream: ASX (one tag per line or all
// on one line), the ASX reference form ("[Reference]", Ref1=...), PLS ("[playlist]", File1=...)
// and M3U (anything else: every line that is not a comment and is an address or a path). An
// HTML page, or any other answer without such lines, yields nothing.
//
// Every entry is trimmed and decoded like an address typed into the player (Url_Decode: a few
// escapes undone, "+" as a blank, cut at the first ";", emptied when it holds an unsafe escape).
// An entry without a scheme is resolved against the playlist's own address, as other players do.
//
// Threads: plain functions on values; any thread.
class PlaylistParser
{
public:
    // What a playlist body says as text: Latin-1 up to the first zero byte; a body that opens
    // with a UTF-8 byte-order mark declares UTF-8, so the mark is dropped and the rest read so.
    static QString decodeBody(const QByteArray &body);

    // The entries of a playlist text, in order. `base` is the address the playlist came from;
    // when it is empty or relative, entries are left as they stand.
    static QStringList parse(const QString &text, const QUrl &base = QUrl());

private:
    static bool parseAsx(QStringList lines, QStringList *raw);
    static bool parseKeyed(
        const QStringList &lines, const QString &header, const QString &key, QStringList *raw);
    static void parseM3u(const QStringList &lines, QStringList *raw);
    // An M3U line that can be an entry: an address ("http://…", "www.…") or a path.
    static bool isAddressOrPath(const QString &line);
    static QString resolve(const QString &entry, const QUrl &base);
};

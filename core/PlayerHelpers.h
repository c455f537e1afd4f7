#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <functional>

// Where the program's files go and the small text and date conversions every part uses. The
// main window's `Player` forwards to these; the timer helper uses them without a window.
//
// Threads: every operation may run on any thread. The settings accessors are swapped under a
// lock and called outside it.
class PlayerHelpers
{
    // Visible texts belong to the main window's translation context.
    Q_DECLARE_TR_FUNCTIONS(Player)

public:
    enum PathType {
        UserDataPath = 0, // the user data folder: database, cookies, exports, dumps
        PodcastPath = 1, // setting PODCAST_ORDNER, by default <organisation>/Podcasts/
        RecordingPath = 2, // setting AUFNAHME_ORDNER, by default <organisation>/Aufnahmen/
        SkinPath = 3, // where the active skin plug-in is kept: <user data>/skins/
        DataPath = 4, // the installed data folder with the shipped files and skins/
    };

    // Plain (not enciphered) access to the settings store, registered by the store when it opens.
    using SettingsGetter = std::function<QString(const QString &key)>;
    using SettingsSetter = std::function<void(const QString &key, const QString &value)>;
    static void setSettingsAccess(SettingsGetter get, SettingsSetter set);
    static void clearSettingsAccess();

    // The folder of the given kind, ending with "/", created when missing (the outcome of the
    // creation is not checked: a caller meets it when it writes). Kind 0 is named by the player
    // name of the installation settings unless one is given.
    static QString getPath(int kind);
    static QString getPath(int kind, const QString &playerName);
    // $XDG_DATA_HOME (or ~/.local/share) + "/velmora GmbH", without a trailing separator.
    static QString organisationFolder();
    // The folder kinds 1 and 2 fall back to when their setting is empty, ending with "/"; not
    // created, and the setting is left as it is (an empty text for the other kinds).
    static QString defaultFolder(int kind);

    static QString getStringTime(const QDateTime &dateTime);
    static QDateTime getQDateTime(const QString &text);
    static QString prepareTime(const QString &text);
    static QString prepareDetailTime(const QString &text);
    static QString prepareDate(const QString &text);

    static QString unicodeToString(const QString &text);
    static QString makeCanonicalFileName(const QString &text);
    static QString Url_Decode(const QString &text);

    // Longest result of makeCanonicalFileName, in bytes, so suffixes and extensions still fit a
    // file system's 255.
    static constexpr int MaxFileNameBytes = 200;
};

#pragma once

#include <QString>

class cPodcastFolge;

// Where downloaded episodes go and how they are removed again. Names are built from the
// episode's texts in file-name form only, so no address part (query, token, "/", "..") ever
// reaches the disk; removals touch regular files below the podcasts folder and nothing else.
//
// Thread: GUI thread (the reservations are not locked).
class PodcastFiles
{
public:
    static constexpr int MaxNumberedNames = 999;

    // The episode's planned path without extension: podcasts folder, the podcast's title (when
    // the podcast is known) as a folder, and the episode's title, else its day, else the stem of
    // its address's last path segment, each in file-name form. The folder is created.
    static QString episodeStem(const cPodcastFolge &folge);
    // ".ext" from the last path segment of the address when it ends in 1 to 5 letters or digits
    // after a dot, else the MIME type's usual suffix, else ".mp3".
    static QString extension(const QString &address, const QString &mimeType);
    // Candidate `n` for a stem: n 0 is stem + extension, 1 to 999 insert the number in three
    // digits before the extension.
    static QString candidate(const QString &stem, const QString &extension, int n);
    // The first candidate from `n` on that no file has and no running move has taken, reserved
    // until release(); empty when the numbers are used up.
    static QString reserveFreeName(const QString &stem, const QString &extension, int *n);
    static void release(const QString &name);

    // Removes `path` when it is a regular file below the podcasts folder. True when it is gone
    // afterwards (removed, or it was not there); false when it is still there (refused or the
    // removal failed).
    static bool removeEpisodeFile(const QString &path);
};

/*
 * Plans the path of a downloaded episode, hands out a file name nobody else uses, and deletes
 * episode files under strict conditions. A download combines episodeStem() and extension(), passes
 * both to reserveFreeName(), and gives the name back through release(). The reservations live in
 * one process-wide set, beside the check of what is on disk.
 */
#include "recording/PodcastFiles.h"

#include "core/LogCategories.h"
#include "core/PlayerHelpers.h"
#include "recording/PodcastQuestions.h"
#include "recording/cPodcast.h"
#include "recording/cPodcastFolge.h"
#include "recording/fs_maintenance.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QtDebug>

namespace
{

// Covers the time between choosing a name and the file appearing on disk, when a check of the disk
// alone would hand out the same name twice.
QSet<QString> &reservedNames()
{
    static QSet<QString> names;
    return names;
}

bool isPlainSuffix(const QString &suffix)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
    return plain.match(suffix).hasMatch();
}

// The query is not part of the path: "/feed/ep1.mp3?x=1" gives "ep1.mp3". Without a slash
// lastIndexOf() is -1, so mid(0) keeps the whole path.
QString lastPathSegment(const QString &address)
{
    const QUrl url(address, QUrl::TolerantMode);
    const QString path = url.path(QUrl::FullyDecoded);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QString PodcastFiles::episodeStem(const cPodcastFolge &folge)
{
    QString folder;
    if (cPodcast *podcast = Database::instance()->GetPodcast(folge.podcast_id))
        folder = PlayerHelpers::makeCanonicalFileName(podcast->titel);

    QString base = folge.titel;
    if (base.trimmed().isEmpty())
        base = folge.datum;
    if (base.trimmed().isEmpty()) {
        const QString segment = lastPathSegment(folge.enclosure_url);
        // Only a dot after the first character cuts: "ep1.mp3" gives "ep1", while ".mp3" stays
        // whole instead of becoming empty.
        const int dot = segment.lastIndexOf(QLatin1Char('.'));
        base = dot > 0 ? segment.left(dot) : segment;
    }
    // The joins below add no separator after the root, so they rely on it ending in a slash.
    const QString root = PlayerHelpers::getPath(PlayerHelpers::PodcastPath);
    QString directory = root;
    if (!folder.isEmpty()) {
        if (fs_maintenance::makeOwnFolder(root, folder)) {
            directory = root + folder + QLatin1Char('/');
        } else {
            // Never through a link out of the chosen folder: the episode goes into it directly.
            PodcastQuestions::instance()->showNotice(
                cPodcastFolge::tr("TEXT_POPUP_FOLDER_IS_LINK_TITEL"),
                cPodcastFolge::tr("TEXT_POPUP_FOLDER_IS_LINK_TEXT").arg(root + folder, root));
        }
    } else {
        QDir().mkpath(root);
    }
    return directory + PlayerHelpers::makeCanonicalFileName(base);
}

QString PodcastFiles::extension(const QString &address, const QString &mimeType)
{
    const QString segment = lastPathSegment(address);
    const int dot = segment.lastIndexOf(QLatin1Char('.'));
    // "talk.MP3" gives ".MP3" with its case kept; "get.download" has eight letters after the dot
    // and falls through to the MIME type, as does a name ending in a bare dot.
    if (dot >= 0 && isPlainSuffix(segment.mid(dot + 1)))
        return segment.mid(dot);
    if (!mimeType.trimmed().isEmpty()) {
        const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType.trimmed());
        if (type.isValid() && isPlainSuffix(type.preferredSuffix()))
            return QLatin1Char('.') + type.preferredSuffix();
    }
    return QStringLiteral(".mp3");
}

QString PodcastFiles::candidate(const QString &stem, const QString &extension, int n)
{
    if (n <= 0)
        return stem + extension;
    // With n 7, stem "a" and ".mp3" the name is "a007.mp3".
    return stem + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + extension;
}

QString PodcastFiles::reserveFreeName(const QString &stem, const QString &extension, int *n)
{
    // `n` is both input and output: on success it holds the number of the returned name, and it
    // stands at 1000 when the names are used up.
    for (; *n <= MaxNumberedNames; ++*n) {
        const QString name = candidate(stem, extension, *n);
        // exists() follows links and is false for one whose target is missing, so isSymLink() is
        // asked as well to keep such a name from being chosen.
        const QFileInfo info(name);
        if (info.exists() || info.isSymLink() || reservedNames().contains(name))
            continue;
        reservedNames().insert(name);
        return name;
    }
    return QString();
}

void PodcastFiles::release(const QString &name)
{
    reservedNames().remove(name);
}

bool PodcastFiles::removeEpisodeFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    // Both sides are compared in canonical form, so ".." and linked folders cannot make an outside
    // path look inside. The added slash keeps "/x/podcasts-old" from matching "/x/podcasts", and a
    // missing podcasts folder gives an empty string, which refuses the removal.
    const QString folder =
        QFileInfo(PlayerHelpers::getPath(PlayerHelpers::PodcastPath)).canonicalFilePath();
    const QString parent = info.absoluteDir().canonicalPath();
    const bool below =
        !folder.isEmpty() && (parent == folder || parent.startsWith(folder + QLatin1Char('/')));
    if (!below || info.isSymLink() || !info.isFile()) {
        qCDebug(lcRecording) << "podcast file not removed, not a file in the podcasts folder:"
                             << path;
        return false;
    }
    // A failed remove() still counts as success if the file has vanished in the meantime.
    return QFile::remove(info.absoluteFilePath()) || !QFileInfo::exists(path);
}

#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

class cInternet;
class ImageManagerThread;

// The program's cache of pictures: station logos by station id and pictures by URL. Painters
// ask while they paint and get an answer from memory at once; the cache fills itself in the
// background from the store's `logos` table (a lookup deferred through an ImageGetEvent) or by
// downloading, and announces each arrival with imageLoaded(url) (an empty text for a station
// logo). Pictures stay for the run.
//
// Downloads go through cInternet::GetPage only (http and https, at most 1,000,000 bytes); the
// disk cache is the `logos` table, never a file. A picture announcing more than 4096 pixels a
// side is not decoded.
//
// Thread: lives in the GUI thread, where every operation runs, except getUrlImageFromCashe,
// addChannelImage, addUrlImage and defaultImage, which station-logo loader threads call too.
// m_mutex guards the four maps and is never held across SQL, the network or an emit.
class ImageManager : public QObject
{
    Q_OBJECT

public:
    static const QString NoGenreImage; // "DEF_IMAGE_NO_GENRE"
    static constexpr qint64 DownloadLimit = 1000000;
    static constexpr int MaxPictureSide = 4096;
    // Station logo loaders running at once; further stations wait in order.
    static constexpr int MaxLoaders = 4;
    // Logos shown at 60 x 60: a taller stored logo is fetched and framed again.
    static constexpr int LogoSize = 60;

    // Created on first use, in the GUI thread, after the skin is bound (the default picture is
    // taken from it then). Stays lazy for that reason: it cannot be made before the skin.
    static ImageManager *instance();

    QImage getImage(const QString &url, bool logo);
    QImage getChannelImage(unsigned int id);
    void addChannelImage(unsigned int id, QImage picture);
    void addUrlImage(QString url, QImage picture);
    bool getUrlImageFromCashe(QString url, QImage *out);
    bool event(QEvent *event) override;
    void getImage_eventDriven(const QString &url, bool logo);
    void setImage(const QString &url, bool logo);

    // Skin image 98, shown for whatever cannot be had.
    QImage defaultImage() const { return m_defaultImage; }
    // Decodes a picture whose announced size is at most MaxPictureSide a side; false for
    // anything else, before its pixels are read.
    static bool decodePicture(const QByteArray &data, QImage *out);
    // A logo on a white 60 x 60 field in the skin's logo shape with its overlay, as PNG. GUI
    // thread only: it paints on a QPixmap.
    static QByteArray frameLogo(const QImage &picture);

    // What the loaders are doing (GUI thread).
    int runningLoaders() const { return m_runningLoaders; }
    int peakLoaders() const { return m_peakLoaders; }
    int startedLoaders() const { return m_startedLoaders; }
    bool isDownloadPending(const QString &url) const;
    bool isChannelPending(unsigned int id) const;

public Q_SLOTS:
    void loaded(int request);

Q_SIGNALS:
    void imageLoaded(const QString &logoUrl);

private:
    ImageManager();
    // Starts waiting loaders while fewer than MaxLoaders run.
    void startWaitingLoaders();
    void deleteLogoRows(const QString &url);

    mutable QMutex m_mutex;
    QHash<QString, cInternet *> m_pendingDownloads;
    QHash<QString, QImage> m_urlImages;
    QHash<unsigned int, QImage> m_channelImages;
    QList<unsigned int> m_pendingChannels;

    QImage m_defaultImage;

    // GUI thread only.
    QList<unsigned int> m_waitingChannels;
    int m_runningLoaders = 0;
    int m_peakLoaders = 0;
    int m_startedLoaders = 0;
};

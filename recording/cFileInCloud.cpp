/*
 * Runs one cloud transfer into a temporary file and judges how it ended. Download() replaces an
 * earlier request, zeroes the counters and starts the new one, whose signals lead to
 * ReceivedProgress() and then ReceivedData(). The request is kept after the end, because
 * saveFile() takes the body from it.
 */
#include "recording/cFileInCloud.h"

#include "recording/CloudNotices.h"
#include "service/cInternet.h"
#include "store/Log.h"

#include <QNetworkRequest>
#include <QUrl>

namespace
{

// Sizes at or below this are taken for an error page, not the file's.
constexpr qint64 kSmallestAnnouncedSize = 1000;
constexpr qint64 kProgressIntervalMs = 1000;
constexpr qint64 kMegabyte = 1048576;

} // namespace

cFileInCloud::cFileInCloud()
    : QObject(nullptr)
{
}

cFileInCloud::~cFileInCloud()
{
    if (m_inet)
        m_inet->deleteLater();
}

QString cFileInCloud::progressText(qint64 received, qint64 total, const QString &unknown)
{
    if (total <= 0)
        return unknown;
    // Whole division: 500 of 2000 gives "25%", and 2015000 of 2000000 still gives "100%". From 101
    // on more came than announced, so 2100000 of 2000000 (105) shows as "2 MB".
    const qint64 percent = received * 100 / total;
    if (percent <= 100)
        return QStringLiteral("%1%").arg(percent);
    return QStringLiteral("%1 MB").arg(received / kMegabyte);
}

QString cFileInCloud::getProgress() const
{
    return progressText(m_received, m_totalSize, QStringLiteral("..."));
}

void cFileInCloud::Download()
{
    m_state = Downloading;
    if (m_inet)
        m_inet->deleteLater();
    m_inet = new cInternet;
    connect(m_inet, &cInternet::RequestComplete, this, &cFileInCloud::ReceivedData);
    connect(m_inet, &cInternet::DownloadingProgress, this, &cFileInCloud::ReceivedProgress);
    m_received = 0;
    m_totalSize = 0;
    m_progressClock.start();
    const QString address = QUrl::fromPercentEncoding(m_fileUrl.toUtf8());
    m_inet->GetPageToFile(address, -1);
}

void cFileInCloud::ReceivedProgress(qint64 bytes)
{
    // Read only while no bytes are counted yet, so the size is settled by the first report that
    // brings some. A length of 1000 or less leaves m_totalSize at 0 and the text at "...".
    if (m_received == 0 && m_inet && m_inet->transfer) {
        const QVariant length = m_inet->transfer->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kSmallestAnnouncedSize)
            m_totalSize = length.toLongLong();
    }
    m_received = bytes;
    if (m_progressClock.elapsed() > kProgressIntervalMs) {
        m_progressClock.restart();
        CloudNotices::installed()->repaintList();
        Q_EMIT downloadProgress(getProgress());
    }
}

void cFileInCloud::ReceivedData()
{
    bool whole = m_inet && m_inet->requestOk && m_inet->responseHeader.statusCode() > 0 &&
        m_inet->responseHeader.statusCode() < 400;
    if (m_inet) {
        m_received = m_inet->bytesReceived;
        const QString length = m_inet->responseHeader.value(QStringLiteral("Content-Length"));
        bool ok = false;
        // Without the header the conversion fails and the length is not checked; with it, 4096
        // bytes of an announced 5000 count as cut.
        const qint64 announced = length.toLongLong(&ok);
        // A body that is not exactly as long as announced is cut, whatever the transfer said.
        if (ok && announced != m_received)
            whole = false;
    }
    if (!whole)
        Log::instance()->writeToFile(
            QStringLiteral("cloud download: a file arrived incomplete after %1 bytes")
                .arg(m_received));
    // Set before downloadReady(), since a slot called directly by it may ask isComplete(), which
    // reads m_state.
    m_state = whole ? Idle : Failed;
    Q_EMIT downloadReady();
    CloudNotices::installed()->repaintList();
}

bool cFileInCloud::saveFile(const QString &fileName)
{
    if (!m_inet)
        return false;
    m_inet->WriteToFile(fileName, true);
    return true;
}

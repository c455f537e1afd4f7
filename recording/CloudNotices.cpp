/*
 * installed() hands out the object last given to install(), or a static plain one while none is
 * set. The plain methods log or do nothing. The account check and the list refresh do more, both
 * starting from the stored figures.
 */
#include "recording/CloudNotices.h"

#include "recording/CloudFigures.h"
#include "service/cInternet.h"
#include "store/Log.h"

namespace
{

CloudNotices *g_installed = nullptr;

void log(const QString &text)
{
    Log::instance()->writeToFile(text);
}

} // namespace

CloudNotices::~CloudNotices()
{
    // Destroying an object that was already replaced must leave its successor installed.
    if (g_installed == this)
        g_installed = nullptr;
}

void CloudNotices::showPopup(
    const QString &title, const QString &text, int type, int seconds, bool big)
{
    // A single arg() call fills all places at once, so a "%1" inside title or text stays as it is.
    log(QStringLiteral("cloud notice (%1, %2 s%3): %4 - %5")
            .arg(QString::number(type), QString::number(seconds),
                big ? QStringLiteral(", big") : QString(), title, text));
}

bool CloudNotices::isOnline()
{
    return CloudFigures::stored().online();
}

void CloudNotices::openCloudLogin(cSendung *)
{
    log(QStringLiteral("cloud login asked for; no window to show it"));
}

void CloudNotices::showSplashCloudDownload(cFileInCloud *) { }

void CloudNotices::cloudAuthenticationFailed()
{
    log(QStringLiteral("cloud: the service refused the login"));
}

void CloudNotices::unknownCloudError()
{
    log(QStringLiteral("cloud: the service reported a failure"));
}

void CloudNotices::updateCloudRecordings()
{
    // The qualified call bypasses overrides, so the stored quota decides even for a subclass.
    if (!CloudNotices::isOnline())
        return;
    // Each request frees itself after its answer (or at once when its throttle holds it back).
    (new cInternet)->UpdateScheduledCloudRecordings(true);
    (new cInternet)->UpdateCloudRecordings(true);
}

void CloudNotices::repaintList() { }

CloudNotices *CloudNotices::installed()
{
    static CloudNotices plain;
    return g_installed ? g_installed : &plain;
}

void CloudNotices::install(CloudNotices *notices)
{
    g_installed = notices;
}

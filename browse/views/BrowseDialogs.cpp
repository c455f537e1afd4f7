#include "browse/views/BrowseDialogs.h"

#include "recording/CloudNotices.h"

#include <QDebug>
#include <QWidget>

namespace
{
BrowseDialogs *g_installed = nullptr;
} // namespace

BrowseDialogs *BrowseDialogs::current()
{
    static BrowseDialogs defaults;
    return g_installed ? g_installed : &defaults;
}

void BrowseDialogs::install(BrowseDialogs *dialogs)
{
    g_installed = dialogs;
}

void BrowseDialogs::logRequest(const QString &what)
{
    qInfo().noquote() << "browse dialog requested:" << what;
}

void BrowseDialogs::openNewStation(QWidget *)
{
    logRequest(QStringLiteral("new station"));
}

void BrowseDialogs::openNewPodcast(QWidget *)
{
    logRequest(QStringLiteral("new podcast"));
}

void BrowseDialogs::openNewWishList(QWidget *)
{
    logRequest(QStringLiteral("new wish list"));
}

void BrowseDialogs::deleteWishList(int id)
{
    logRequest(QStringLiteral("delete wish list %1").arg(id));
}

void BrowseDialogs::openBroadcastSearch()
{
    logRequest(QStringLiteral("broadcast search"));
}

void BrowseDialogs::openRecordingOptions(QWidget *)
{
    logRequest(QStringLiteral("recording options"));
}

QWidget *BrowseDialogs::createSettingsPanel(QWidget *parent)
{
    return new QWidget(parent);
}

void BrowseDialogs::showSettings(QWidget *, int pageId)
{
    logRequest(QStringLiteral("settings page %1").arg(pageId));
}

QWidget *BrowseDialogs::createCloudStatus(QWidget *parent)
{
    return new QWidget(parent);
}

bool BrowseDialogs::isCloudOnline()
{
    return CloudNotices::installed()->isOnline();
}

void BrowseDialogs::openCloudDialog(QWidget *)
{
    logRequest(QStringLiteral("cloud account"));
}

QWidget *BrowseDialogs::createWebSearchOptions(QWidget *parent)
{
    return new QWidget(parent);
}

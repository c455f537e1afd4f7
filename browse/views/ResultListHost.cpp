#include "browse/views/ResultListHost.h"

#include "playback/PlayerControl.h"
#include "widgets/HoverWidget.h"
#include <QDebug>

#include <QPointer>
#include <QVariant>

namespace
{
QPointer<ResultListHost> g_installed;

ResultListHost *defaultHost()
{
    // Kept for the process: panels stay connected to its resized() as long as they live.
    static auto *host = new ResultListHost;
    return host;
}
} // namespace

ResultListHost::ResultListHost(QObject *parent)
    : QObject(parent)
{
}

ResultListHost::~ResultListHost() = default;

ResultListHost *ResultListHost::current()
{
    return g_installed ? g_installed.data() : defaultHost();
}

void ResultListHost::install(ResultListHost *host)
{
    g_installed = host;
}

void ResultListHost::showDetailsBtn(int row, int part)
{
    qDebug() << "ResultListHost: no detail page for row" << row << "part" << part;
}

QWidget *ResultListHost::popupParent()
{
    return nullptr;
}

void ResultListHost::playChannel(int channelId)
{
    PlayerControl::instance()->playChannel(channelId);
}

void ResultListHost::playSendung(
    int sendungId, const QStringList &files, const QStringList &, int start)
{
    qDebug() << "ResultListHost: no player for recording" << sendungId << "files" << files.size()
             << "start" << start;
}

void ResultListHost::playPodcast(int podcastId, int episode)
{
    qDebug() << "ResultListHost: no player for podcast" << podcastId << "episode" << episode;
}

HoverWidget *ResultListHost::createPanel(PanelKind, int row, QWidget *list)
{
    auto *panel = new HoverWidget(list);
    panel->setIndex(row);
    return panel;
}

void ResultListHost::initEpisodePanel(
    HoverWidget *panel, PanelKind, QPoint pos, const QModelIndex &, int part)
{
    panel->init(pos, 283, -1, part);
}

int ResultListHost::panelKind(const QWidget *panel)
{
    if (!panel)
        return -1;
    const QVariant kind = panel->property(PanelKindProperty);
    return kind.isValid() ? kind.toInt() : -1;
}

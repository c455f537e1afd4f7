/*
 * Holds the one host that the result lists reach through current(), and the default behaviour a
 * subclass may override. Play calls go to PlayerControl, and panels are plain HoverWidgets.
 */
#include "browse/views/ResultListHost.h"

#include "core/LogCategories.h"
#include "playback/PlayerControl.h"
#include "widgets/HoverWidget.h"
#include <QDebug>

#include <QPointer>
#include <QVariant>

namespace
{
// Does not own the host. It turns null when the installed host is destroyed, and current() then
// falls back to the default.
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
    qCDebug(lcBrowse) << "ResultListHost: no detail page for row" << row << "part" << part;
}

QWidget *ResultListHost::popupParent()
{
    return nullptr;
}

void ResultListHost::playChannel(int channelId)
{
    PlayerControl::instance()->playChannel(channelId);
}

// The addresses of the caller's lists are handed on, so they are guaranteed valid only during this
// call.
void ResultListHost::playSendung(
    int sendungId, const QStringList &files, const QStringList &titles, int start)
{
    // Without files the recording plays its own.
    if (files.isEmpty())
        PlayerControl::instance()->playSendung(sendungId, nullptr, nullptr, start);
    else
        PlayerControl::instance()->playSendung(sendungId, &files, &titles, start);
}

void ResultListHost::playPodcast(int podcastId, int episode)
{
    PlayerControl::instance()->playPodcast(podcastId, episode);
}

HoverWidget *ResultListHost::createPanel(PanelKind, int row, QWidget *list)
{
    // The list as parent deletes the panel along with itself, if nothing deletes it earlier.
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
    // The validity test matters because an unset property converts to 0, which is ChannelPanel.
    return kind.isValid() ? kind.toInt() : -1;
}

/*
 * Holds the installed link and the default behaviour of each virtual method. Callers go through
 * instance(), which answers with the installed object while it lives and otherwise with a fallback
 * made on first use. Most defaults do nothing or return an empty value; the player name comes from
 * the configuration, and volume, channel player and station id go to the playback controller if it
 * exists.
 */
#include "ShellLink.h"

#include "core/AppConfig.h"
#include "playback/PlayerControl.h"

#include <QPointer>

namespace
{

// Becomes null by itself when the link is destroyed, which brings the fallback back without
// another install().
QPointer<ShellLink> g_installed;

} // namespace

ShellLink::ShellLink(QObject *parent)
    : QObject(parent)
{
}

ShellLink::~ShellLink() = default;

// Signal connections stay with the object returned at that moment; a later install() does not move
// them.
ShellLink *ShellLink::instance()
{
    if (g_installed)
        return g_installed;
    // Kept for the run: widgets connect to its signals and may outlive any installed link.
    static ShellLink *fallback = new ShellLink();
    return fallback;
}

void ShellLink::install(ShellLink *link)
{
    g_installed = link;
}

QWidget *ShellLink::mainWindow() const
{
    return nullptr;
}

QWidget *ShellLink::mainView() const
{
    return nullptr;
}

QString ShellLink::playerName() const
{
    return AppConfig::instance().playerName();
}

QWidget *ShellLink::popupParent() const
{
    return nullptr;
}

bool ShellLink::hasDetailPage() const
{
    return false;
}

int ShellLink::currentDetailId() const
{
    return 0;
}

void ShellLink::showDetailPart(int, int) { }

void ShellLink::refreshSettingsPage() { }

cChannelPlayer *ShellLink::currentChannelPlayer() const
{
    // Only looks the controller up; null here gives no player.
    PlayerControl *control = PlayerControl::existing();
    return control ? control->channelPlayer() : nullptr;
}

int ShellLink::currentStationId() const
{
    PlayerControl *control = PlayerControl::existing();
    return control ? control->channelId() : 0;
}

void ShellLink::OnVolumeChanged(int value)
{
    if (PlayerControl *control = PlayerControl::existing())
        control->OnVolumeChanged(value);
}

void ShellLink::OnExternCall(const QString &) { }

void ShellLink::OnChildMaskChanged() { }

QString ShellLink::GetParam(const QString &) const
{
    return QString();
}

int ShellLink::browseScreenHeight() const
{
    return 0;
}

void ShellLink::removeFromFocusOrder(QWidget *) { }

void ShellLink::showSplashCloudDownload(cFileInCloud *) { }

void ShellLink::repaintCurrentList() { }

QString ShellLink::withPlayerName(const QString &text)
{
    QString out = text;
    return out.replace(QStringLiteral("##player##"), instance()->playerName());
}

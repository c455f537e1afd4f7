#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Decides what a navigation of an embedded page does. Pages of the service drive the player
// only through links of the exact "vlradio" scheme, clicked by the user on a page of an allowed
// host (the panel's own address's or the service's), never with the commands that end the
// program or put the computer to sleep. Other web addresses that the user follows open in the
// system's browser while the view keeps its page; everything else goes nowhere.
//
// Thread: any (no state besides the allowed hosts).
class LinkPolicy
{
public:
    enum Outcome {
        Refuse, // nothing happens
        Load, // the view itself loads the address
        ExternCommand, // the command text goes to the extern-command handler
        OpenExternally // the address opens in the system's browser
    };
    struct Decision {
        Outcome outcome = Refuse;
        QString command; // ExternCommand: "|"-separated fields
        QUrl url; // OpenExternally
    };

    // Hosts whose pages may drive the player: the panel's address's and the service's.
    void setHomeAddress(const QUrl &address);
    void setServiceHost(const QString &host);
    bool isAllowedPage(const QUrl &page) const;

    // A navigation from `page`. `userClick`: the engine reports a link click that came from the
    // user's own input (for the "vlradio" scheme, which the engine only lets through after a
    // real gesture, its arrival is that proof).
    Decision decide(const QUrl &target, const QUrl &page, bool userClick, bool mainFrame) const;
    // A page asks for a new window for `target`.
    Decision decideNewWindow(const QUrl &target, const QUrl &page, bool userInitiated) const;

    // The link as the page wrote it (escapes kept) with "%257C"/"%257c" turned into "|".
    static QString commandText(const QUrl &link);
    // A command that the extern-command parser reads as "quit" or "SystemToSleep", or one of
    // whose fields names either (any case).
    static bool isRefusedCommand(const QString &command);

private:
    Decision externCommand(const QUrl &target, const QUrl &page) const;

    QString m_homeHost;
    QString m_serviceHost;
};

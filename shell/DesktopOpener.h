#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// Opens web links, local pages and folders with the desktop's opener (xdg-open, looked up in
// PATH) for the whole process: installed as the handler of http, https and file, it takes
// every QDesktopServices::openUrl() of the program and of the skin plug-in alike. The opener is
// started the clean way (DetachedStart): its standard streams on /dev/null, a session of its
// own and no other descriptor of ours, so neither it nor what it starts (a browser, a file
// manager) keeps the web engine's sockets, the store's files or a sleep lock alive after the
// player ended.
//
// Thread: created, installed and called on the GUI thread.
class DesktopOpener : public QObject
{
    Q_OBJECT

public:
    explicit DesktopOpener(QObject *parent = nullptr);
    // The handlers are removed with the object.
    ~DesktopOpener() override;

    // The schemes this object takes from QDesktopServices.
    static QStringList schemes();

public Q_SLOTS:
    // Starts the opener with `url`; a failure is logged.
    void openUrl(const QUrl &url);
};

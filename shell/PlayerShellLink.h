#pragma once

#include "widgets/ShellLink.h"

// What the widget kit asks of the shell, answered by the main window and the browse screen.
//
// Thread: GUI thread only.
class PlayerShellLink : public ShellLink
{
    Q_OBJECT

public:
    explicit PlayerShellLink(QObject *parent = nullptr);

    QWidget *mainWindow() const override;
    QWidget *mainView() const override;
    QString playerName() const override;
    QWidget *popupParent() const override;
    void showSplashCloudDownload(cFileInCloud *file) override;
    void repaintCurrentList() override;
    bool hasDetailPage() const override;
    int currentDetailId() const override;
    void showDetailPart(int id, int part) override;
    QString GetParam(const QString &name) const override;
    // The settings container reloads the page in view.
    void refreshSettingsPage() override;
    // A "vlradio" link clicked in one of the program's own web pages: a command of a web page,
    // which may not end the program.
    void OnExternCall(const QString &command) override;
    // The browse screen's height, where the web side panel's opening slide ends.
    int browseScreenHeight() const override;
};

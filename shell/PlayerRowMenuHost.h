#pragma once

#include "dialogs/RowMenuHost.h"

// What the row menus need, answered by the main window, its browse screen and the dialogs:
// the main view's buttons, the navigation tree, the lists and detail pages, the recording
// dialogs and the player control. The program installs it at start.
//
// Thread: GUI thread only.
class PlayerRowMenuHost : public RowMenuHost
{
    Q_OBJECT

public:
    explicit PlayerRowMenuHost(QObject *parent = nullptr);

    bool hasMainViewButton(int id) const override;
    void pressMainViewButton(int id) override;
    bool hasNavigationTree() const override;
    void setCurrentNavItem(int menuId, int childId) override;
    bool detailPageVisible(DetailKind kind) const override;
    int rowOf(View view, int id) const override;
    QModelIndex currentListIndexOf(int id) const override;
    void showDetailsBtn(int row, int part) override;
    void showDetailsBtnDelayed(int row, int part) override;
    void planRecording(cSendung *item, QWidget *popupParent) override;
    void openRegularRecording(int broadcastId, bool cloud, QWidget *popupParent) override;
    void openRecordingOptions(const QList<int> &ids, bool group, QWidget *popupParent) override;
    void openManualRecording(int stationId, QWidget *popupParent) override;
    void playFiles(
        cSendung *item, const QStringList &files, const QStringList &titles, int start) override;
    void playPodcastEpisode(int podcastId, int episode) override;
};

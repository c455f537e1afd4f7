#pragma once

#include "dialogs/RowMenu.h"

#include <QPointer>

class cSendung;

// The action menu of one cloud recording: for one still to come (states 4, 5, 15, 16) details,
// once/regularly and stop; for a finished one details, play the local copy or download, and
// delete from the cloud. Over a list row its index is the row; in the main window the id.
//
// Thread: GUI thread only.
class CloudBroadcastHoverWidget : public RowMenu
{
    Q_OBJECT

public:
    CloudBroadcastHoverWidget(int index, QWidget *parent);

    void init(QPoint position, int background, int value, int itemId) override;

    cSendung *item() const { return m_item.data(); }

    // Whether the state is one of the planned set.
    static bool isPlannedState(int status);
    // Stops a cloud recording: one recording now ends at "NOW", one still to come is withdrawn
    // at once (no recording is lost, so no question).
    static void stopCloudRecording(cSendung *item);
    // Plays the downloaded copy of `cloudItem` with its group's other recorded episodes; from
    // the group's first file, or from the copy's own first file when `fromCopy`. Nothing without
    // a copy that loads.
    static void playLocalCopy(cSendung *cloudItem, bool fromCopy);

public Q_SLOTS:
    void slotDetail();
    void slotToogleRegular();
    void slotStopRecord();
    void slotWiedergeben();
    void slotDownload();
    void slotDeleteFromCloud();

private:
    QPointer<cSendung> m_item;
};

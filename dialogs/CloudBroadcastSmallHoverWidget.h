#pragma once

#include "dialogs/RowMenu.h"

#include <QModelIndex>
#include <QPointer>

class cSendung;

// The compact menu of one episode line under a grouped cloud row: details, play from this
// episode or download it, and delete it (asked) when finished; stop when still to come.
//
// Thread: GUI thread only.
class CloudBroadcastSmallHoverWidget : public RowMenu
{
    Q_OBJECT

public:
    CloudBroadcastSmallHoverWidget(int index, QWidget *parent);

    void init(QPoint position, int background, int value, QModelIndex &index, int episode);

    // Whether one of the comma-separated numbers equals `state` (a part that is no number
    // counts as 0).
    static bool stateIn(int state, const QString &list);

    cSendung *episode() const { return m_episode.data(); }
    int rowId() const { return m_rowId; }

public Q_SLOTS:
    void slotButtonStopRecording();
    void slotButtonDetails();
    void slotButtonDeleteSequence();
    void slotButtonPlay();
    void slotButtonDownload();

private:
    QPointer<cSendung> m_episode;
    int m_rowId = -1;
    int m_position = 0;
};

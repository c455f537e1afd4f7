#pragma once

#include "dialogs/RowMenu.h"

#include <QModelIndex>
#include <QPointer>

class Label;
class cSendung;

// The compact menu of one episode line under an opened broadcast or recordings row: icon entries
// by the episode's status, acting on the one episode (the regular toggle acts on the row's item).
//
// Thread: GUI thread only.
class BroadcastSmallHoverWidget : public RowMenu
{
    Q_OBJECT

public:
    BroadcastSmallHoverWidget(int row, QWidget *parent);

    // Finds the row's item and the episode at `episode`; without an episode the menu stays empty
    // and unplaced.
    void init(QPoint position, int background, int baseValue, QModelIndex &index, int episode);

    cSendung *rowItem() const { return m_rowItem.data(); }
    cSendung *episode() const { return m_episode.data(); }
    int rowId() const { return m_rowId; }

public Q_SLOTS:
    void slotButtonSettings();
    void slotButtonProtectSequence();
    void slotButtonAddCategory();
    void slotButtonStopRecording();
    void slotButtonRecRegularily();
    void slotButtonDetails();
    void slotButtonTimer();
    void slotButtonGotoHomepage();
    void slotButtonDeleteSequence();

private:
    // The list's viewport shows the changed episode.
    void repaintList();

    int m_rowId = -1;
    int m_position = 0;
    QPointer<cSendung> m_rowItem;
    QPointer<cSendung> m_episode;
};

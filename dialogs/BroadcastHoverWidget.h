#pragma once

#include "dialogs/RowMenu.h"
#include "recording/cSendung.h"

#include <QPointer>

class Label;

// The action menu of one local broadcast: a guide entry (status 0), a planned or running
// recording (1, 3) or a finished recording (2). Over a list row its index is the row; in the
// main window's action area (background 190) it is the broadcast id.
//
// Thread: GUI thread only.
class BroadcastHoverWidget : public RowMenu
{
    Q_OBJECT

public:
    BroadcastHoverWidget(int index, QWidget *parent);

    // Looks the broadcast up, places the panel and adds the entries of its status; an id that
    // loads nothing gives a panel without entries.
    void init(QPoint position, int background, int baseValue, int broadcastId) override;

    cSendung *broadcast() const { return m_broadcast.data(); }

    // The notice after a regular recording was started: the one of the kind of rule made (every
    // airing or every part of a series, none for neither), or always the every-airing one (the
    // cloud menu's).
    enum class StartNotice { ByRuleKind, EveryAiring };

    // Ends the regular recording of `item` or starts one (a manual recording opens the
    // repeat-rule dialog), with its notice; the lists refresh after ending or starting.
    static void toggleRegular(cSendung *item, StartNotice startNotice = StartNotice::ByRuleKind);

public Q_SLOTS:
    void slotDetail();
    void slotRecord();
    void slotStopRecord();
    void slotHomepage();
    void slotRecommend();
    void slotRecordInCloud();
    void slotToogleRegular();
    void slotSettings();
    void slotOpenFolder();
    void slotAddCategory();
    void slotProtect();
    void slotDeleteRecording();

private:
    void addHomeEntry(int x, int y);

    QPointer<cSendung> m_broadcast;
    Label *m_protect = nullptr;
};

#pragma once

#include "widgets/SeqWidget.h"

#include <QList>

class cSendung;

// The fold-out episode list of a broadcast detail page: a head row for the row's item and one
// row per episode; the row the page shows is greyed and cannot be clicked.
//
// Thread: GUI thread only.
class BroadcastSeqWidget : public SeqWidget
{
    Q_OBJECT

public:
    explicit BroadcastSeqWidget(QWidget *parent);

    // Refills the list; `current` is the part the page shows (0 the item, n its n-th episode).
    // Null episodes (purged rows) are skipped and keep no number.
    void setSequence(cSendung *item, int current, QList<cSendung *> episodes);
};

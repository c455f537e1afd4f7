#pragma once

#include "widgets/PlayerPopup.h"

// The message popup 40 pixels taller, with the same top edge: its middle is stretched and the
// answer row moves down.
//
// Thread: GUI thread only.
class PlayerPopupBig : public PlayerPopup
{
    Q_OBJECT

public:
    static constexpr int ExtraHeight = 40;

    PlayerPopupBig(
        const QString &title, const QString &text, int type, QWidget *parent, int seconds);

protected:
    void paintEvent(QPaintEvent *event) override;
};

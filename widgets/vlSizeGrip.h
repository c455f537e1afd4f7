#pragma once

#include <QSizeGrip>

class QEnterEvent;

// The skin-drawn resize grip in the main window's corner; dragging is QSizeGrip's.
//
// Thread: GUI thread only.
class vlSizeGrip : public QSizeGrip
{
    Q_OBJECT

public:
    explicit vlSizeGrip(QWidget *parent);

    // The grip's distance from the parent's bottom-right corner.
    void setOffsetPos(int x, int y);
    void repos();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_xOffset = 0;
    int m_yOffset = 0;
};

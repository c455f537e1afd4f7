#pragma once

#include <QSlider>

// One band of the equaliser page: a vertical bar that grows upwards from the bottom, 0 to 360,
// set by pressing or dragging at a height.
//
// Thread: GUI thread only.
class equilizerSlider : public QSlider
{
    Q_OBJECT

public:
    static constexpr int FrameId = 327;
    static constexpr int FillId = 326;

    equilizerSlider(QWidget *parent, Qt::Orientation orientation);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void takeValueAt(int y);
};

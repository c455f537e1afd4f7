#pragma once

#include <QSlider>

// The volume slider of the main view, 0 to 100: a track, its fill up to the knob and the knob.
// Every change goes to the playback controller; the last value is stored when the slider goes.
//
// Thread: GUI thread only.
class Volume : public QSlider
{
    Q_OBJECT

public:
    static constexpr int TrackId = 142;
    static constexpr int FillId = 143;
    static constexpr int KnobId = 187;

    Volume(QWidget *parent, Qt::Orientation orientation);
    ~Volume() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void takeValueAt(int x);
};

#pragma once

#include <QSlider>

// A horizontal fill bar of two skin pictures (background and fill), for the splash and progress
// window; the fill shows value / maximum of the background's width.
//
// Thread: GUI thread only.
class progress : public QSlider
{
    Q_OBJECT

public:
    progress(int backgroundId, int fillId, QWidget *parent, Qt::Orientation orientation);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_backgroundId;
    int m_fillId;
    int m_width;
    int m_height;
};

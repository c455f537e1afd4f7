#pragma once

#include <QSlider>

// The cloud storage bar: used time over planned time against the maximum the account allows,
// with a marker behind the bar when the two together exceed it. Until the first figures with a
// positive maximum arrive it shows a placeholder. It takes no input.
//
// Thread: GUI thread only.
class cloudStatusImg : public QSlider
{
    Q_OBJECT

public:
    static constexpr int PlaceholderId = 343;

    cloudStatusImg(int backgroundId, int usedId, int plannedId, int overId, QWidget *parent,
        Qt::Orientation orientation);

    int plannedTime() const { return m_planned; }
    bool isOverLimit() const { return m_over; }
    bool hasData() const { return m_hasData; }

public Q_SLOTS:
    void OnValueChanged(int akt_time, int planned_time, int max_time);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_backgroundId;
    int m_usedId;
    int m_plannedId;
    int m_overId;
    int m_planned = 0;
    int m_barWidth;
    int m_barHeight;
    bool m_over = false;
    bool m_hasData = false;
};

#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

// A small picture that plays a skin animation strip frame by frame, or shows a plain image.
//
// Thread: GUI thread only.
class animPicture : public QWidget
{
    Q_OBJECT

public:
    explicit animPicture(QWidget *parent = nullptr);

    void init(int id, int interval);
    // Shows a plain image instead of the strip; call init() first.
    void SetImage(QImage image);

    int resourceId() const { return m_id; }
    int frameCount() const { return m_frameCount; }
    int currentFrame() const { return m_frame; }
    bool isRunning() const { return m_timer.isActive(); }

public Q_SLOTS:
    void onTimer();

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QTimer m_timer;
    QImage m_image;
    int m_id = -1; // -1 while a plain image is shown
    int m_frameCount = 1;
    int m_interval = 0;
    int m_frame = 0;
};

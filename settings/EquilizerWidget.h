#pragma once

#include <QImage>
#include <QWidget>

// The band panel of the equaliser page: the skin's picture (resource 137) behind the ten band
// sliders, at its own size.
//
// Thread: GUI thread only.
class EquilizerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit EquilizerWidget(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

#pragma once

#include "widgets/Button.h"

// A toggle button of any width: left cap, stretched middle, right cap and a centred icon, each a
// five-frame skin strip drawn in the button's state.
//
// Thread: GUI thread only.
class StretchButton : public Button
{
public:
    explicit StretchButton(QWidget *parent = nullptr);
    StretchButton(int id, QWidget *parent);

    void SetStretchIds(int left, int middle, int right, int centre);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_left = 0;
    int m_middle = 0;
    int m_right = 0;
    int m_centre = 0;
};

#pragma once

#include <QWidget>

// A transparent widget laid over a whole window beneath an application-modal overlay: it takes
// every pointer press, release and wheel turn, so nothing under it reacts while the overlay waits
// for its answer.
//
// Thread: GUI thread only.
class InputShield : public QWidget
{
    Q_OBJECT

public:
    explicit InputShield(QWidget *window);

protected:
    bool event(QEvent *event) override;
};

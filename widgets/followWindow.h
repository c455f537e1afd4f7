#pragma once

#include <QPoint>
#include <QWidget>

// Base of the widgets the main view places over itself (the level display, the hover menu's
// container). The main window keeps them in its focus order; one that goes is taken out of it.
//
// Thread: GUI thread only.
class followWindow : public QWidget
{
    Q_OBJECT

public:
    explicit followWindow(QWidget *parent);
    ~followWindow() override;

    // Called by the main view after placing the widget; nothing to do here.
    virtual void init();

public Q_SLOTS:
    virtual void onParentWindowMoved(QPoint pos);
};

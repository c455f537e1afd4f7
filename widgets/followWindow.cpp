/*
 * The destructor leaves the focus order after any subclass part is gone; both virtual hooks do
 * nothing by default.
 */
#include "followWindow.h"

#include "widgets/ShellLink.h"

followWindow::followWindow(QWidget *parent)
    : QWidget(parent)
{
}

followWindow::~followWindow()
{
    ShellLink::instance()->removeFromFocusOrder(this);
}

void followWindow::init() { }

void followWindow::onParentWindowMoved(QPoint) { }

/*
 * Asks the shell anew at each call; nothing is cached.
 */
#include "dialogs/BrowsePopupParent.h"

#include "widgets/ShellLink.h"

QWidget *BrowsePopupParent::widget(QWidget *fallback)
{
    QWidget *parent = ShellLink::instance()->popupParent();
    return parent ? parent : fallback;
}

/*
 * Walks the window's focus chain from the widget last focused in `root`, or from `root` itself, to
 * the first one the filter accepts.
 */
#include "widgets/FocusTrap.h"

#include <QWidget>

namespace
{

bool takesTabFocus(const QWidget *root, const QWidget *w)
{
    // A widget with a focus proxy is skipped because setFocus() would land on the proxy, which may
    // lie outside `root`.
    return w != root && root->isAncestorOf(w) && !w->isWindow() &&
        (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() &&
        w->isVisibleTo(root) && !w->focusProxy();
}

} // namespace

bool FocusTrap::moveInside(QWidget *root, bool next)
{
    QWidget *start = root->focusWidget();
    if (!start || (start != root && !root->isAncestorOf(start)))
        start = root;
    // The focus chain is circular over the whole window; one turn at most.
    QWidget *w = start;
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            break;
        if (takesTabFocus(root, w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

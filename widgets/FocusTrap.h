#pragma once

class QWidget;

// Tab and Shift+Tab inside a dialog or popup that lies over the window: the focus goes to the
// next (or previous) widget of the focus chain that belongs to `root` and takes Tab focus,
// wrapping round at the end, and never to the controls behind the dialog. A dialog calls it
// from focusNextPrevChild(), which Qt asks for every Tab inside it.
//
// Thread: GUI thread.
namespace FocusTrap
{
// Moves the focus and returns true (also when nothing else in `root` takes it: it stays).
bool moveInside(QWidget *root, bool next);
} // namespace FocusTrap

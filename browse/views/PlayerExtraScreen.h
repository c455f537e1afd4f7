#pragma once

#include <QImage>
#include <QWidget>

// The browse screen beside the player bar: navigation tree, result lists and detail pages. What
// exists of it so far is its frame: the main window places and sizes it, takes its shape from
// `maskImage` and lays popups over `popupParent()`. The lists and pages join it with the browse
// views' own work.
//
// Thread: GUI thread only.
class PlayerExtraScreen : public QWidget
{
    Q_OBJECT

public:
    // Made on the first call, without parent; the main window re-parents it.
    static PlayerExtraScreen *instance();
    static bool exists();

    ~PlayerExtraScreen() override;

    void init();
    // The widget dialogs and notices of the browse screen are laid over.
    QWidget *popupParent() { return this; }
    // The list view the browse screen shows now; null while it shows none.
    QWidget *currentListView() const { return nullptr; }

    // Where the screen has shape (opaque alpha), in its own coordinates; rebuilt on resize.
    QImage maskImage;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    PlayerExtraScreen();
};

#pragma once

#include <QImage>
#include <QWidget>

class Button;

// The options pane under the player bar: it slides between an open position and a closed one
// where only `closedVisibleHeight` pixels show. What exists of it so far is that frame and its
// open/close button; the navigation tree of the settings pages joins it with the settings work.
//
// Thread: GUI thread only.
class PlayerOptionBrowser : public QWidget
{
    Q_OBJECT

public:
    explicit PlayerOptionBrowser(QWidget *parent = nullptr);

    void init();
    void setNavigationGeometry(const QRect &rect) { m_navigation = rect; }
    QRect navigationGeometry() const { return m_navigation; }

    // The y of the open position; the pane moves down by height - closedVisibleHeight to close.
    void setOpenY(int y);
    void setClosedVisibleHeight(int h) { m_closedVisible = h; }
    void setArrowY(int y) { m_arrowY = y; }
    int arrowY() const { return m_arrowY; }

    bool isOpen() const { return m_open; }
    // Without animation; MaskChanged follows.
    void setOpen(bool open);

    // The part of the pane that shows at its current offset, alpha marking it.
    QImage getAlphaMask() const;
    // The open/close button (skin button 190 strip); pressing it toggles the pane.
    Button *openButton() const { return m_button; }

Q_SIGNALS:
    void MaskChanged();

private:
    void toggle();

    Button *m_button = nullptr;
    QRect m_navigation;
    int m_openY = 0;
    int m_closedVisible = 0;
    int m_arrowY = 0;
    bool m_open = true;
};

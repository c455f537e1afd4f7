#pragma once

#include <QImage>
#include <QWidget>

// The web side panel under the browse screen, which opens and closes below it. What exists of
// it so far is its frame and positions; the web page joins it with the web panel's own work.
//
// Thread: GUI thread only.
class BrowserDummy : public QWidget
{
    Q_OBJECT

public:
    explicit BrowserDummy(QWidget *parent = nullptr);

    // Loads the panel's page (nothing yet).
    void init();
    void setOpenY(int y) { m_openY = y; }
    void setAnimation(int xOffset, int yOffset, int arrowY);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QImage getAlphaMask() const;

Q_SIGNALS:
    void MaskChanged();

private:
    int m_openY = 0;
    int m_animX = 0;
    int m_animY = 0;
    int m_arrowY = 0;
    bool m_expanded = true;
};

#pragma once

#include "browse/views/NavigationView.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRect>
#include <QRegion>
#include <QVariant>
#include <QWidget>

class Button;
class DummyTabWidget;
class animPicture;

// The options pane: a skinned panel that slides down from behind the player's main view to show
// the settings menu and the settings panel, and back up to hide them. Closed, only a strip at its
// bottom shows, with the open/close button. The pane paints, and gives the main window's shape,
// only what lies below its open top edge, so it seems to come out of a slot; MaskChanged() asks
// the main window to take its new shape, on every step of a slide. The main window stacks it over
// its main view, whose bottom rim the strip covers: the pane's own mask is the part that shows,
// so the pointer reaches the main view everywhere else and the pane's button where it shows.
//
// Thread: GUI thread only.
class PlayerOptionBrowser : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ToggleButtonId = 100;
    static constexpr int ArrowStrip = 194;
    static constexpr int SlideMs = 600;
    static constexpr int HideContentMs = 200;

    explicit PlayerOptionBrowser(QWidget *parent = nullptr);

    void init();
    void setClosed(bool closed);
    void setAnimationArrowY(int y);
    void createBackgroundImage();
    // The part of the shape that shows at the current position: from the open top edge down.
    QPixmap getAlphaMask() const;
    void createTabOrder();
    void collapse();
    void expand();

    // Written by the main window from the skin: the open top edge (in the parent) and the height
    // of the strip that stays visible when closed.
    void setOpenTop(int top) { m_openTop = top; }
    void setStripHeight(int height) { m_stripHeight = height; }
    int openTop() const { return m_openTop; }
    int stripHeight() const { return m_stripHeight; }
    int currentTop() const { return m_currentTop; }
    int arrowY() const { return m_arrowY; }
    QRect openRect() const;
    QRect closedRect() const;
    // The settings menu's place; applied when the menu exists.
    void setNavigationGeometry(const QRect &rect);

    // Open is the button's selected state.
    bool isOpen() const;
    void setOpen(bool open) { setClosed(!open); }
    Button *openButton() const { return m_button; }
    NavigationView *settingsMenu() const { return m_menu; }
    QWidget *settingsPanel() const { return m_panel; }
    DummyTabWidget *dummyTabWidget() const { return m_dummy; }
    animPicture *arrowPicture() const { return m_arrow; }

    // The pane's widgets in tab order; settings pages insert theirs and call createTabOrder().
    QList<QWidget *> focusList;

Q_SIGNALS:
    void MaskChanged();

public Q_SLOTS:
    void slotExpanded();
    void slotCollapsed();
    void slotOptionButtonClicked();
    void slotValueChanged(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void slide(const QRect &target);
    void placeArrow();
    void setContentVisible(bool visible);
    // The widget's mask: the shape of what shows at the current position.
    void updateMask();
    void setButtonTexts(const QString &text);
    // The same, told to screen readers.
    void announceButtonTexts(const QString &text);
    int visibleFrom() const { return m_openTop - m_currentTop; }

    Button *m_button = nullptr;
    animPicture *m_arrow = nullptr;
    QPointer<NavigationView> m_menu;
    QPointer<QWidget> m_panel;
    DummyTabWidget *m_dummy = nullptr;
    QPointer<QPropertyAnimation> m_slide;
    QPixmap m_background;
    QPixmap m_shape;
    QRegion m_shapeRegion;
    QRect m_navigation;
    int m_arrowY = 0;
    int m_currentTop = 0;
    int m_openTop = 0;
    int m_stripHeight = 0;
};

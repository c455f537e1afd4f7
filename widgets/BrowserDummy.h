#pragma once

#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>

class Button;

// The web panel of the main window: a skinned frame around one embedded web view showing a page
// of the service, and a toggle button that rolls the panel up to a narrow strip and down again
// with a 600 ms slide. While closed only the strip at the bottom shows, at the line where the
// top edge stands when open; MaskChanged() tells the main window to fold the new shape into its
// background.
//
// The web view comes from a factory that the program sets from its web library; without one
// the panel holds an empty widget, so the panel works (and is tested) without the web engine.
//
// Thread: GUI thread only.
class BrowserDummy : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ToggleButtonId = 100;
    static constexpr int SlideMs = 600;

    using ViewFactory = std::function<QWidget *(QWidget *parent)>;
    static void setViewFactory(ViewFactory factory);

    explicit BrowserDummy(QWidget *parent);

    // Loads the page address into the web view; the view shows at once when the panel stands
    // open, else when it is next opened.
    void init();
    void setClosed(bool closed);
    void setAnimationX(int x) { m_animationX = x; }
    void setAnimationY(int y) { m_animationY = y; }
    void setAnimationArrowY(int y) { m_arrowY = y; }
    // Where the top edge stands when the panel is open; the main window sets it when it places
    // the panel.
    void setOpenTop(int top);
    void moveDeltaY(int delta);
    QPixmap getAlphaMask() const;
    // The part of its picture it shows, cut as getAlphaMask() is.
    QPixmap visiblePicture() const;
    void AddChannelIdToUrl();
    // The opening slide (rolls the panel down) and the closing slide (rolls it up).
    void collapseBrowser();
    void expandBrowser();

    // The page address the panel would load: the installation's, the skin's, or the service's
    // own, each taken only when it is a web address.
    static QUrl choosePageAddress();

    QUrl pageAddress() const { return m_url; }
    void setPageAddress(const QUrl &url) { m_url = url; }
    QWidget *webView() const { return m_view; }
    Button *toggleButton() const { return m_button; }
    int currentTop() const { return m_currentTop; }
    int openTop() const { return m_openTop; }
    bool isOpen() const { return m_open; }
    bool isAnimating() const { return m_animating; }

Q_SIGNALS:
    void MaskChanged();

public Q_SLOTS:
    void slotBrowserButtonClicked();
    void slotValueChanged(QVariant _value);
    void slotCloseBrowser();
    void slotAnimationFinish();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setToggleText(const QString &text);
    void buildFramePictures();
    void placeWebView();
    void slide(const QRect &target, bool opening);
    int visibleFrom() const { return m_openTop - m_currentTop; }

    int m_currentTop = 0;
    int m_openTop = 0;
    int m_animationY = 0;
    int m_animationX = 0;
    int m_arrowY = 0;
    bool m_open = true;
    Button *m_button;
    QPixmap m_background;
    QPixmap m_mask;
    QPixmap m_snapshot;
    bool m_animating = false;
    // The panel stands in the open position (not rolled up, not sliding): only then may its
    // web view show, and with it the web engine start.
    bool m_standsOpen = true;
    QWidget *m_view;
    QUrl m_url;
};

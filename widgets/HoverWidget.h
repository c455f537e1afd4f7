#pragma once

#include <QBitmap>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

class Label;
class QPropertyAnimation;
class QShortcut;

// The base of the action panels that slide open leftwards over a list row (and over the main
// window's playing item): a skinned strip with a row of animated action labels. Closed, it is
// one frame of its background strip; opened, it grows to its open width with the right edge in
// place. When its closing animation ends it reports deleteIndex(index) and then animCollapsed();
// the receiver of the first may delete the panel, so nothing is touched after it then.
//
// Thread: GUI thread only.
class HoverWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int AnimationMs = 400;
    static constexpr int HoverDelayMs = 200;
    static constexpr int MaskedOpenWidth = 210;
    static constexpr int MainPanelBackground = 190;

    explicit HoverWidget(QWidget *parent);
    ~HoverWidget() override;

    // The right-edge parts of the row (-1 for none).
    void SetRechtsRand(int top, int bottom);
    virtual void startMe();
    virtual void init(QPoint pos, int background, int mask, int extra);
    virtual void setIndex(int index);
    virtual int index() const;
    virtual void init_label(
        Label *label, int x, int y, QString tooltip, int animId, int hoverBackground, int frames);
    void init_labels(Label *label, int x, int y, QString tooltip, int animId, int frames);
    // A compact panel's label; the open width grows by it. Returns the next label's x.
    int add_small_labels(Label *label, int x, int y, QString tooltip, int animId);
    bool isMainHoverWidget() const { return m_background == MainPanelBackground; }

    QRect openRect() const;
    QRect closedRect() const { return m_closedRect; }
    QRect currentRect() const { return m_currentRect; }
    int openWidth() const { return m_openWidth; }
    int frameWidth() const { return m_frameWidth; }
    const QList<Label *> &labels() const { return m_labels; }
    bool isOpening() const;
    bool isClosing() const;

Q_SIGNALS:
    void deleteIndex(int index);
    void animCollapsed();
    void animDisplayed();
    void geometrieChanged(QRect globalGeometrie);

public Q_SLOTS:
    void slotRetract();
    void slotCloseWidget();
    void slotFocusLost();
    void closeByKey();
    void killMe();
    void slotDelete();
    void delayStart();
    void delayClose();
    void slotValueChanged(const QVariant &value);

private:
    // The column of the tab's picture `frame` that the open panel's body repeats.
    static int bodyColumn(const QImage &frame);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    void createBackgroundImage();

private:
    void drawRightEdge(QPainter *painter, int w, int h) const;

    int m_frameWidth = 0;
    int m_frameHeight = 0;
    int m_rightTop = -1;
    int m_rightBottom = -1;
    int m_rightTopWidth = 0;
    int m_rightBottomWidth = 0;
    QRect m_openRect;
    QRect m_closedRect;
    QRect m_currentRect;
    int m_index = 0;
    int m_openWidth = 40;
    int m_background = 0;
    int m_mask = -1;
    QPixmap m_backgroundPixmap;
    QPixmap m_maskPixmap;
    QBitmap m_maskBitmap;
    QPropertyAnimation *m_openAnim = nullptr;
    QPropertyAnimation *m_closeAnim = nullptr;
    QList<Label *> m_labels;
    QShortcut *m_esc = nullptr;
};

#pragma once

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

class Font;
class Label;

// A help bubble: a rich-text explanation of our own catalogue in a skinned speech-bubble frame,
// shown while the pointer rests on a help button. It lies as an overlay in the parent's shown
// window (a frameless window of its own only before there is one) and deletes itself when
// closed. Links in it open in the desktop's browser, for http and https only.
//
// Thread: GUI thread only.
class BubblePopup : public QWidget
{
    Q_OBJECT

public:
    BubblePopup(int kind, const QString &text, QWidget *parent, int width);

    // Puts the bubble's top-left corner at `globalPos`, shifted inside the window where the
    // bubble would cross its edge.
    void placeGlobal(const QPoint &globalPos);
    Label *textLabel() const { return m_label; }
    bool isFirstLook() const { return m_firstLook; }

public Q_SLOTS:
    void onParentWindowMoved(QPoint pos);
    // Closes the bubble 5 ms later.
    void slotClosePopup();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void createBackgroundImage();

    bool m_firstLook = false;
    QString m_text;
    Font *m_font = nullptr;
    QPixmap m_background;
    QPoint m_mainWindowPos;
    Label *m_label = nullptr;
};

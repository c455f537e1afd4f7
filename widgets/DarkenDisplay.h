#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class PopupWidget;

// The pale veil a dialog lays over the widget it belongs to, with the skin window's curved
// corners. It is a child of that widget's top-level window, raised above its content, and it
// belongs to its dialog alone: the dialog deletes it, and a veil destroyed with its window takes
// its dialog along.
//
// Thread: GUI thread only.
class DarkenDisplay : public QWidget
{
    Q_OBJECT

public:
    explicit DarkenDisplay(QWidget *parent = nullptr);
    ~DarkenDisplay() override;

    // Lays the veil over `window` at its current place and size and shows it.
    void init(QWidget *window);
    QWidget *coveredWidget() const { return m_covered; }
    // The dialog inside the veil, or null once it has gone.
    PopupWidget *dialog() const { return m_dialog; }

public Q_SLOTS:
    void onParentWindowMoved(QPoint pos);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class PopupWidget;
    void createBackgroundImage();

    QPixmap m_background;
    QPointer<QWidget> m_covered;
    // The dialog inside the veil; cleared when the dialog goes first.
    PopupWidget *m_dialog = nullptr;
};

#pragma once

#include <QFlags>
#include <QPushButton>
#include <QString>

class QEnterEvent;

// A button's look: the numeric value, capped at 4, is the frame of its skin strip.
enum ButtonStateFlag {
    ButtonHover = 1, // mouse over it or keyboard focus on it
    ButtonSelected = 2, // pressed, or toggled on
    ButtonDisabled = 4,
};
Q_DECLARE_FLAGS(ButtonState, ButtonStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ButtonState)

// The push button of the whole interface: no text, one of five state frames of a skin strip.
// clicked() comes at the press, from this class only; QPushButton's own press and click handling
// never runs. Hover signals follow 500 ms after the pointer entered or left, when it is still
// inside or outside.
//
// Thread: GUI thread only.
class Button : public QPushButton
{
    Q_OBJECT

public:
    explicit Button(QWidget *parent = nullptr);
    Button(int id, QWidget *parent);

    void setId(int id);
    int id() const { return m_id; }
    void setState(ButtonState state);
    ButtonState state() const { return m_state; }
    // The button takes the pointer (presses, hover) only where one of its strip's five frames
    // draws a pixel; elsewhere the pointer reaches what lies beneath. For buttons whose frames
    // are larger than their drawn shape and overlap their neighbours' frames.
    void shapeToArt();
    // The base name; "Ausgewählt" is appended to it while the button is selected.
    void setAccessibleName(const QString &name);

    // With it set a press flips ButtonSelected and the release keeps it.
    bool toggle = false;

    // How long the pointer must rest inside (or stay away) before the hover signals.
    static constexpr int HoverDelayMs = 500;

public Q_SLOTS:
    void setEnabled(bool enabled);
    // A press from code (shortcuts, action menus). A disabled button ignores it: a shortcut must
    // not run a disabled control's action.
    void firePressedEvent();
    void fireStartHoverAction();
    void fireStopHoverAction();

Q_SIGNALS:
    void hoverActionStart();
    void hoverActionEnd();
    void leaveSignal();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

    static bool isPressKey(int key);
    // The state with ButtonSelected flipped.
    ButtonState flippedSelection() const;

    int m_id = 0;
    ButtonState m_state;
    QString m_accessibleName;
};

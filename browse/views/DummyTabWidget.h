#pragma once

#include <QPointer>
#include <QWidget>

// The last stop of the options pane's tab chain: it takes the focus by tab or click and hands it
// on at once to its target (the settings menu), so tabbing past the pane's last control comes
// back to the menu.
//
// Thread: GUI thread only.
class DummyTabWidget : public QWidget
{
    Q_OBJECT

public:
    DummyTabWidget(QWidget *target, QWidget *parent);

    QWidget *target() const { return m_target; }

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    QPointer<QWidget> m_target;
};

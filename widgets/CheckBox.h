#pragma once

#include <QCheckBox>

// A check box drawn entirely from skin strip 260; its text is the Label beside it.
//
// Thread: GUI thread only.
class CheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit CheckBox(QWidget *parent);

    static constexpr int Strip = 260;

public Q_SLOTS:
    // Changing the box, by mouse or through its label, focuses it.
    void changed(int state);
    void toggleChecked();

protected:
    void paintEvent(QPaintEvent *event) override;
};

#pragma once

#include <QRadioButton>

class Font;

// A radio button in the shared skin font with the skin's indicator pictures.
//
// Thread: GUI thread only.
class RadioButton : public QRadioButton
{
    Q_OBJECT

public:
    RadioButton(int fontId, const QString &text, QWidget *parent);

    void isErrorText(bool error);
    // Only the text colour changes; the button stays as enabled as it was.
    void setDisabled(bool disabled);

public Q_SLOTS:
    void toggleChecked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Gives the widget the QFont of shared skin font `fontId` in its normal look.
    Font *takeFont(int fontId);
};

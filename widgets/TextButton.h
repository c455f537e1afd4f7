#pragma once

#include "widgets/Button.h"

// A skin button that also draws a text in a skin font, centred, and reports its value when
// pressed with the mouse.
//
// Thread: GUI thread only.
class TextButton : public Button
{
    Q_OBJECT

public:
    TextButton(int value, int id, QWidget *parent);

    // The text is kept as drawn: when it did not fit, it stays elided.
    void setText(const QString &text)
    {
        m_text = text;
        update();
    }
    QString text() const { return m_text; }
    void setFontId(int fontId)
    {
        m_fontId = fontId;
        update();
    }
    int fontId() const { return m_fontId; }
    int value() const { return m_value; }

Q_SIGNALS:
    void clicked(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    int m_fontId = -1; // -1: no text drawn
    int m_value = 0;
};

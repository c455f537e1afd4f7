#pragma once

#include <QComboBox>

class Font;

// The drop-down list of dialogs and settings pages, dressed with the skin's style text, a flat
// border and the skin font's colours; it has an error look in the colour of the error font.
//
// Thread: GUI thread only.
class ComboBox : public QComboBox
{
    Q_OBJECT

public:
    ComboBox(int fontId, QWidget *parent);
    ~ComboBox() override;

    void isErrorText(bool error);
    void setEnabled(bool enabled);
    Font *ownFont() const { return m_font; }

    static constexpr int FormFont = 34;
    static constexpr int ErrorFont = 35;

public Q_SLOTS:
    // Choosing an entry with the mouse focuses the box.
    void changed(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void replaceFont(int fontId, int status);
    void applyFont();

    Font *m_font = nullptr;
};

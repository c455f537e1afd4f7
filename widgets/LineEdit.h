#pragma once

#include <QLineEdit>
#include <QString>

class Font;

// The one-line text field of dialogs and settings pages: a flat one-pixel border, the skin
// font's colours, a hint drawn while the field is empty and unfocused, and an error look.
//
// Thread: GUI thread only.
class LineEdit : public QLineEdit
{
    Q_OBJECT

public:
    LineEdit(int fontId, const QString &text, QWidget *parent);
    ~LineEdit() override;

    void isErrorText(bool error);
    void setEnabled(bool enabled);
    Font *ownFont() const { return m_font; }

    // Shown while the field is empty and has no focus (Qt's placeholder would stay while
    // focused).
    QString hintText;

    static constexpr int ErrorFlashMs = 200;

public Q_SLOTS:
    void showErrorSignal();
    void hideErrorSignal();
    // Makes room for a browse button laid over the field's right end.
    void setIsFolderLineEdit(bool folder);

Q_SIGNALS:
    void resized();
    void focusOut();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    Font *m_font = nullptr;
};

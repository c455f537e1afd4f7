#pragma once

#include <QFontMetrics>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class Button;
class DarkenDisplay;
class Fader;
class Label;
class QShortcut;

// The base of every modal dialog: a 367 x 269 skinned frame with a 48-pixel header (title and
// close button), a content area the subclass fills, and a 48-pixel footer with one action label,
// laid inside a pale veil over the widget it is for. Esc, the close button, the footer action
// and a click in the navigation tree close it through a fade out; it deletes itself when closed.
//
// The veil belongs to the dialog alone. When the covered widget is destroyed while the dialog is
// open, the dialog closes at once; when the veil's window goes, the veil takes the dialog along.
//
// Creators: new the subclass, init(), show(); they keep no pointer (or a QPointer) and may watch
// destroyed().
//
// Thread: GUI thread only.
class PopupWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DefaultWidth = 367;
    static constexpr int DefaultHeight = 269;
    static constexpr int BarHeight = 48;

    explicit PopupWidget(QWidget *parent);
    ~PopupWidget() override;

    virtual QString getHeaderText();
    virtual QString getFootText();
    // Called once by init() with the empty content widget the subclass fills; it may resize the
    // dialog here.
    virtual void setContentWidget(QWidget *content);
    // Builds the frame; overrides must call it.
    virtual void init();

    // `text` cut to `width` after its last whole word that fits, with an ellipsis.
    static QString elideAtWord(const QFontMetrics &metrics, const QString &text, int width);

    // Starts the veil's fade out without arranging the close.
    void FadeOut();

    DarkenDisplay *overlay() const { return m_overlay; }
    Fader *fader() const { return m_fader; }
    Label *titleLabel() const { return m_title; }
    Label *actionLabel() const { return m_action; }
    Button *closeButton() const { return m_closeButton; }
    QWidget *header() const { return m_header; }
    QWidget *footer() const { return m_footer; }
    QWidget *parentWindow() const { return m_parentWindow; }

public Q_SLOTS:
    virtual void onOk();
    virtual void onClose();
    virtual void onFadeOutReady();
    // Fades the veil in and makes the dialog visible. Call it on the PopupWidget type.
    void show();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class DarkenDisplay;
    void createBackgroundImage();
    // The covered widget was destroyed: gone at once, without a fade.
    void coveredWidgetGone();

    DarkenDisplay *m_overlay = nullptr;
    Fader *m_fader = nullptr;
    Label *m_title = nullptr;
    Label *m_action = nullptr;
    QPixmap m_background;
    QPointer<QWidget> m_parentWindow;
    QWidget *m_header = nullptr;
    QWidget *m_footer = nullptr;
    QShortcut *m_esc = nullptr;
    Button *m_closeButton = nullptr;
};

#pragma once

#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVector>

class CheckBox;
class Fader;
class Label;
class QHBoxLayout;
class QTimer;
class animPicture;

enum PlayerPopupType {
    PopupNotice = 0,
    PopupFailure = 1,
    PopupNoticeQuick = 2,
    PopupWait = 3,
    PopupQuestion = 4,
    PopupWarning = 5,
};

// The one window for notices, failures, waits and questions: a skinned box with a title, a body
// text, an optional wait animation, an optional row of answers and an optional box that
// remembers the answer. It shows itself when constructed. A notice closes itself after its
// seconds or on a click, a question when an answer is clicked.
//
// It is an overlay: a child of its parent's shown window, raised above the content (a parent
// without a shown window gets a frameless window centred on the screen). A popup never waited
// for with exec() releases itself once closed; one run with exec() is deleted by its caller,
// who holds a QPointer and deletes only what is left. The popup goes with its parent widget.
//
// Thread: GUI thread only.
class PlayerPopup : public QLabel
{
    Q_OBJECT

public:
    static constexpr int MainWindowLift = 140;

    PlayerPopup(const QString &title, const QString &text, int type, QWidget *parent, int seconds);
    ~PlayerPopup() override;

    // An answer, flush right in the answer row; stops the auto-close. The caller may connect
    // the returned label's clicked() to slots of its own (this popup's reaction runs first).
    Label *addWarningButton(int value, const QString &text);
    // A box that stores whether the answer is to be remembered (`rememberKey`) and, when ticked,
    // whether the answer was 1 (`answerKey`), both settings keys of the store.
    void addRemember(const QString &rememberKey, const QString &answerKey);
    void addAnimSymbol(int resourceId);
    // Runs the event loop until the popup is hidden, closed or destroyed, or its parent is
    // destroyed; returns the answer, 0 when the popup was destroyed meanwhile.
    int exec();
    // Replaces the body text. Call it on the PlayerPopup type.
    void setText(const QString &text);
    void removeWarnPopupButtons();
    // Application-modal lays a transparent shield over the rest of the window, which takes the
    // pointer's clicks. Call it on the PlayerPopup type.
    void setWindowModality(Qt::WindowModality modality);

    int type() const { return m_type; }
    bool isWarningLook() const { return m_warning; }
    Label *titleLabel() const { return m_titleLabel; }
    Label *textLabel() const { return m_textLabel; }
    QWidget *answerRow() const { return m_answerRow; }
    QHBoxLayout *answerLayout() const { return m_answerLayout; }
    const QVector<Label *> &answers() const { return m_answers; }
    QTimer *autoCloseTimer() const { return m_timer; }
    Fader *fader() const { return m_fader; }
    CheckBox *rememberBox() const { return m_rememberBox; }
    Label *rememberCaption() const { return m_rememberCaption; }
    animPicture *animSymbol() const { return m_anim; }
    QWidget *inputShield() const { return m_shield; }

    // The value of the answer clicked last; 0 until one is.
    int answer = 0;

Q_SIGNALS:
    // The popup was hidden or closed, by any path.
    void hidden();

public Q_SLOTS:
    void closePopup();
    void onParentWindowMoved(QPoint pos);
    void btn_clicked();

protected:
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Where the background is drawn from: 172 for the warning look, else 171.
    int backgroundId() const;
    // Centres the popup on its parent, 140 pixels higher for the main window.
    void place();

private:
    void fitAnswers();
    void parentGone();

    bool m_warning = false;
    int m_type = PopupNotice;
    QString m_title;
    QString m_text;
    QString m_rememberKey;
    QString m_answerKey;
    CheckBox *m_rememberBox = nullptr;
    Label *m_rememberCaption = nullptr;
    QTimer *m_timer = nullptr;
    Label *m_titleLabel = nullptr;
    Label *m_textLabel = nullptr;
    Fader *m_fader = nullptr;
    QHBoxLayout *m_answerLayout = nullptr;
    QVector<Label *> m_answers;
    QPointer<QWidget> m_parentWidget;
    QWidget *m_answerRow = nullptr;
    animPicture *m_anim = nullptr;
    QPointer<QWidget> m_shield;
    // Set once exec() ran: the caller deletes the popup then.
    bool m_waited = false;
};

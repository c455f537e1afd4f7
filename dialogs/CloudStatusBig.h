#pragma once

#include "widgets/PlayerPopup.h"
#include "widgets/PopupWidget.h"

#include <QPointer>

class LineEdit;
class QGridLayout;
class cInternet;

// The cloud popup: the account's figures (total, recorded, planned, excess) while it is
// connected, else a login form. A login stores the account (password to the credential store
// only), asks the service for the figures and then replaces itself by a fresh popup showing the
// outcome; footer and Return do nothing while a login runs.
//
// Openers: new it on the browse screen's popup parent, init(quota, used, planned), show(),
// setStartFocus(); watch destroyed() to learn that it (or the login it ran) is over.
//
// Thread: GUI thread only.
class CloudStatusBig : public PopupWidget
{
    Q_OBJECT

public:
    static constexpr int WaitSymbol = 195;
    static constexpr int NoticeSeconds = 3;

    explicit CloudStatusBig(QWidget *parent);
    ~CloudStatusBig() override;

    // Stores the figures and builds the frame: a quota of 0 or less gives the login form.
    void init(int quota, int used, int planned);
    void setStartFocus();
    // Shows the line that the password is kept for this run only (before init()).
    void setPasswordNotSaved(bool notSaved) { m_passwordNotSaved = notSaved; }

    QString getHeaderText() override;
    QString getFootText() override;
    void setContentWidget(QWidget *content) override;

    // "hh:mm" and the short hour text; hours are never cut, negative figures show as 0.
    static QString secondsToTime(int seconds);

    // The login form over `parent`, as a cloud order opens it while the account is not
    // connected; null without a parent to lay it over.
    static CloudStatusBig *openLogin(QWidget *parent);

    LineEdit *accountField() const { return m_account; }
    LineEdit *passwordField() const { return m_password; }
    PlayerPopup *waitPopup() const { return m_wait; }
    QGridLayout *grid() const { return m_grid; }
    bool loginRunning() const { return m_loginRunning; }

public Q_SLOTS:
    void onOk() override;
    void onRequestFinished();

private:
    void buildFigures(QWidget *content);
    void buildLogin(QWidget *content);
    // A label of the content in the given skin font; links open in the desktop's browser.
    QWidget *addText(const QString &text, int font, int row, int column, int rows, int columns);

    int m_quota = 0;
    int m_used = 0;
    int m_planned = 0;
    LineEdit *m_account = nullptr;
    LineEdit *m_password = nullptr;
    QPointer<PlayerPopup> m_wait;
    QGridLayout *m_grid = nullptr;
    bool m_passwordNotSaved = false;
    bool m_loginRunning = false;
    // Whether the password of the running login reached a credential store.
    bool m_passwordKept = true;
};

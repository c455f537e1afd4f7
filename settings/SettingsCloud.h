#pragma once

#include "settings/SettingsPage.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

class Button;
class CheckBox;
class Label;
class LineEdit;
class PasswordSaver;

// The cloud account page (id 32): cloud recordings on or off, the account name and password,
// and whether new recordings go to the cloud by default. Every save is followed, once nothing
// changed for 800 ms, by one cloud-status request for the stored account. Switching the account
// off erases the password and empties the local cloud tables; editing the account name clears
// the remembered answer of the local-or-cloud question.
//
// Thread: GUI thread only.
class SettingsCloud : public SettingsPage
{
    Q_OBJECT

public:
    static constexpr int QuietMs = 800;

    explicit SettingsCloud(QWidget *parent);

    void loadSettings();
    // Stores an account (the cloud login popup) and reloads the page.
    void setData(const QString &user, const QString &password, bool useCloud, bool recordInCloud);
    // Stores the four account settings without a page; false when the password could not be
    // kept beyond this run.
    static bool storeAccount(
        const QString &user, const QString &password, bool useCloud, bool recordInCloud);

    // What sends one cloud-status request (tests count them); an empty function brings back the
    // real request.
    static void setStatusRequester(std::function<void()> requester);

    CheckBox *useCloudBox() const { return m_useBox; }
    CheckBox *recordInCloudBox() const { return m_recordBox; }
    LineEdit *userField() const { return m_user; }
    LineEdit *passwordField() const { return m_password; }
    Label *passwordError() const { return m_passwordError; }
    Button *helpButton() const { return m_help; }
    QList<Label *> linkLabels() const { return m_links; }
    bool isStatusRequestPending() const { return m_quietTimer.isActive(); }

public Q_SLOTS:
    void save();
    void slotButtonUseCloud();
    void slotShowHelpUseCloud();
    void OnUpdateCloudStatusTimer();

private:
    void onUserEdited();

    CheckBox *m_useBox = nullptr;
    CheckBox *m_recordBox = nullptr;
    Label *m_useLabel = nullptr;
    Label *m_recordLabel = nullptr;
    QList<Label *> m_links;
    Button *m_help = nullptr;
    LineEdit *m_user = nullptr;
    LineEdit *m_password = nullptr;
    Label *m_passwordError = nullptr;
    PasswordSaver *m_passwordSaver = nullptr;
    // The quiet time after the last save: one timer, restarted by every save.
    QTimer m_quietTimer;
};

#pragma once

#include "settings/SettingsPage.h"

class Button;
class CheckBox;
class Label;
class LineEdit;
class PasswordSaver;

// The internet page (id 31): an HTTP proxy for the service's requests, plain downloads and web
// views, with an optional login. It only stores the values; the readers take them up with their
// next request. The proxy password goes to the credential store through a PasswordSaver.
//
// Thread: GUI thread only.
class SettingsInternet : public SettingsPage
{
    Q_OBJECT

public:
    explicit SettingsInternet(QWidget *parent);

    void loadSettings();

    CheckBox *proxyBox() const { return m_proxyBox; }
    LineEdit *serverField() const { return m_server; }
    LineEdit *portField() const { return m_port; }
    CheckBox *authBox() const { return m_authBox; }
    LineEdit *userField() const { return m_user; }
    LineEdit *passwordField() const { return m_password; }
    Label *passwordError() const { return m_passwordError; }
    Button *proxyHelp() const { return m_proxyHelp; }
    Button *authHelp() const { return m_authHelp; }
    PasswordSaver *passwordSaver() const { return m_passwordSaver; }

public Q_SLOTS:
    void save();
    void slotButtonUseProxyServer();
    void slotButtonUseAuth();
    void slotShowHelpUseProxy();
    void slotShowHelpUseAuth();

private:
    CheckBox *m_proxyBox = nullptr;
    Label *m_proxyLabel = nullptr;
    Button *m_proxyHelp = nullptr;
    LineEdit *m_server = nullptr;
    LineEdit *m_port = nullptr;
    CheckBox *m_authBox = nullptr;
    Label *m_authLabel = nullptr;
    Button *m_authHelp = nullptr;
    LineEdit *m_user = nullptr;
    LineEdit *m_password = nullptr;
    Label *m_passwordError = nullptr;
    PasswordSaver *m_passwordSaver = nullptr;
};

/*
 * Edits five stored proxy settings, two flags and three texts, plus a password that a
 * PasswordSaver handles apart from them. Each check box enables or disables its own fields and
 * then saves; typing in the server, port or user field saves directly. A save writes all five
 * settings from the controls, so the controls must be completely filled before one may run.
 * loadSettings() keeps to this by blocking signals while it fills them and calling the two check
 * box slots afterwards.
 */
#include "settings/SettingsInternet.h"

#include "settings/PasswordSaver.h"
#include "store/Database.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace
{

// The two flags are stored as booleans. The three texts are stored with a last argument of true,
// which loadSettings() and save() must both pass.
const QString kUseProxy = QStringLiteral("CFG_Internet_use_proxy");
const QString kServer = QStringLiteral("CFG_Internet_proxy_server");
const QString kPort = QStringLiteral("CFG_Internet_proxy_port");
const QString kUseAuth = QStringLiteral("CFG_Internet_use_auth");
const QString kUser = QStringLiteral("CFG_Internet_auth_user");
constexpr int kFieldFont = 34;

// Fields start disabled to match the unticked boxes; the two check box slots enable them. The name
// is both the hint and the accessible name, since no label stands beside the field.
LineEdit *makeField(QWidget *parent, const QString &name)
{
    auto *field = new LineEdit(kFieldFont, QString(), parent);
    field->hintText = name;
    field->setAccessibleName(name);
    field->setEnabled(false);
    return field;
}

} // namespace

SettingsInternet::SettingsInternet(QWidget *parent)
    : SettingsPage(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 11, 6, 0);

    // Used for both check box rows. Only the label stretches, so the help button ends up at the
    // right edge.
    auto checkRow = [this, layout](CheckBox *box, Label *label, Button *help) {
        auto *row = new QHBoxLayout;
        row->setSpacing(3);
        row->addWidget(box, 0, Qt::AlignTop);
        row->addWidget(label, 1, Qt::AlignTop);
        row->addWidget(help, 0, Qt::AlignTop);
        layout->addLayout(row);
    };

    m_proxyBox = new CheckBox(this);
    m_proxyLabel = makeControlLabel(m_proxyBox, tr("TEXT_CONFIG_SETTINGS_INTERNET_PROXY"));
    m_proxyHelp = makeHelpButton(m_proxyLabel->text());
    checkRow(m_proxyBox, m_proxyLabel, m_proxyHelp);
    m_server = makeField(this, tr("TEXT_CONFIG_SETTINGS_INTERNET_PROXY_ADDRESS"));
    m_port = makeField(this, tr("TEXT_CONFIG_SETTINGS_INTERNET_PROXY_PORT"));
    m_port->setMinimumWidth(50);
    auto *proxyFields = new QHBoxLayout;
    // Indents the fields under their check box; the login fields below use the same 18 pixels.
    proxyFields->addSpacing(18);
    proxyFields->addWidget(m_server, 1);
    proxyFields->addWidget(m_port);
    layout->addLayout(proxyFields);
    layout->addSpacing(10);

    m_authBox = new CheckBox(this);
    m_authLabel = makeControlLabel(m_authBox, tr("TEXT_CONFIG_SETTINGS_INTERNET_AUTH"));
    m_authHelp = makeHelpButton(m_authLabel->text());
    checkRow(m_authBox, m_authLabel, m_authHelp);
    m_user = makeField(this, tr("TEXT_CONFIG_SETTINGS_INTERNET_AUTH_LOGIN"));
    m_password = makeField(this, tr("TEXT_CONFIG_SETTINGS_INTERNET_AUTH_PW"));
    m_password->setEchoMode(QLineEdit::Password);
    m_passwordError = makeErrorLine(tr("TEXT_CONFIG_SETTINGS_PW_NOT_SAVED"));
    auto *authFields = new QVBoxLayout;
    authFields->addWidget(m_user);
    authFields->addWidget(m_password);
    authFields->addWidget(m_passwordError);
    auto *authIndent = new QHBoxLayout;
    authIndent->addSpacing(18);
    authIndent->addLayout(authFields);
    layout->addLayout(authIndent);
    layout->addStretch();

    // Needs the field and its error line, so it is made after both.
    m_passwordSaver =
        new PasswordSaver(m_password, m_passwordError, Database::ProxyPasswordKey, this);

    // Made once; loads fill the controls with their signals blocked.
    connect(m_proxyBox, &CheckBox::stateChanged, this, &SettingsInternet::slotButtonUseProxyServer);
    connect(m_authBox, &CheckBox::stateChanged, this, &SettingsInternet::slotButtonUseAuth);
    // Each change of text in these three fields runs save(). m_password is not among them, because
    // save() does not store it.
    for (LineEdit *field : {m_server, m_port, m_user})
        connect(field, &LineEdit::textChanged, this, &SettingsInternet::save);
    connect(m_proxyHelp, &Button::hoverActionStart, this, &SettingsInternet::slotShowHelpUseProxy);
    connect(m_authHelp, &Button::hoverActionStart, this, &SettingsInternet::slotShowHelpUseAuth);

    registerFocusWidgets({m_proxyBox, m_server, m_port, m_authBox, m_user, m_password});
}

void SettingsInternet::loadSettings()
{
    Database *db = Database::instance();
    {
        // Without the blockers, ticking the login box on a fresh page would run
        // slotButtonUseAuth() and so save() while the server, port and user fields are still
        // empty, and the stored texts would be lost before they are read.
        const QSignalBlocker b1(m_proxyBox);
        const QSignalBlocker b2(m_authBox);
        const QSignalBlocker b3(m_server);
        const QSignalBlocker b4(m_port);
        const QSignalBlocker b5(m_user);
        // Only this page changes the flags, and the boxes start unticked.
        if (db->GetDBSettingsBool(kUseAuth))
            m_authBox->setChecked(true);
        if (db->GetDBSettingsBool(kUseProxy))
            m_proxyBox->setChecked(true);
        m_server->setText(db->GetDBSettings(kServer, true));
        m_port->setText(db->GetDBSettings(kPort, true));
        m_user->setText(db->GetDBSettings(kUser, true));
        m_passwordSaver->load();
    }
    // The blocked signals did not run these slots, so they are called here to enable or disable
    // the fields. Both end in save(), which writes the values just loaded back, so they must come
    // after every field is filled.
    slotButtonUseProxyServer();
    slotButtonUseAuth();
}

// Unticking the box only disables the fields. Their text stays and is still stored, so the address
// and port are there again when the box is next ticked.
void SettingsInternet::slotButtonUseProxyServer()
{
    const bool on = m_proxyBox->isChecked();
    m_server->setEnabled(on);
    m_port->setEnabled(on);
    save();
}

// Does the same for the login fields, independently of the proxy box: the login can be ticked
// while the proxy is off.
void SettingsInternet::slotButtonUseAuth()
{
    const bool on = m_authBox->isChecked();
    m_user->setEnabled(on);
    m_password->setEnabled(on);
    save();
}

// Writes all five settings whichever control changed, so it may only run once the controls hold
// their loaded values. The port is stored as text, like the server and the user.
void SettingsInternet::save()
{
    Database *db = Database::instance();
    db->SetDBSettingsBool(kUseAuth, m_authBox->isChecked());
    db->SetDBSettingsBool(kUseProxy, m_proxyBox->isChecked());
    db->SetDBSettings(kServer, m_server->text(), true);
    db->SetDBSettings(kPort, m_port->text(), true);
    db->SetDBSettings(kUser, m_user->text(), true);
    // The password goes its own way (PasswordSaver): never on a load, never per keystroke.
}

void SettingsInternet::slotShowHelpUseProxy()
{
    showBubblePopupHelp(
        m_proxyHelp, withPlayerName(tr("TEXT_CONFIG_SETTINGS_INTERNET_PROXY_HELP")));
}

void SettingsInternet::slotShowHelpUseAuth()
{
    showBubblePopupHelp(m_authHelp, withPlayerName(tr("TEXT_CONFIG_SETTINGS_INTERNET_AUTH_HELP")));
}

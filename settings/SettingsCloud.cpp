/*
 * Edits the cloud account and the choice to record in the cloud, and asks for the cloud status
 * once changes have settled. Each change to a control ends in save(), which stores the flags and
 * user name at once and restarts a single-shot timer; when that fires, the password is flushed and
 * the status requested. The password takes its own way through PasswordSaver, which shares the
 * field and error line with this page. Loading fills the controls silently and then applies the
 * state of the use box by hand.
 */
#include "settings/SettingsCloud.h"

#include "service/cInternet.h"
#include "settings/PasswordSaver.h"
#include "store/Database.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"
#include "widgets/OverlayHost.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace
{

const QString kUseCloud = QStringLiteral("CFG_Internet_use_cloud");
const QString kRecordInCloud = QStringLiteral("CFG_Internet_record_in_cloud");
const QString kUser = QStringLiteral("CFG_Internet_cloud_user");
const QString kDontAsk = QStringLiteral("CFG_Internet_dont_ask_me_record_in_cloud");
constexpr int kFieldFont = 34;

// Shared by every instance of the page. While it is empty, requestCloudStatus() makes a real
// request; setting an empty function brings that back.
std::function<void()> g_requester;

void requestCloudStatus()
{
    if (g_requester) {
        g_requester();
        return;
    }
    // The request releases itself once answered.
    auto *request = new cInternet;
    request->UpdateCloudStatus();
}

} // namespace

SettingsCloud::SettingsCloud(QWidget *parent)
    : SettingsPage(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 11, 6, 0);

    m_useBox = new CheckBox(this);
    m_useLabel = makeControlLabel(m_useBox, tr("TEXT_CONFIG_SETTINGS_CLOUD_USE"));
    m_help = makeHelpButton(m_useLabel->text());
    auto *useRow = new QHBoxLayout;
    useRow->setSpacing(3);
    useRow->addWidget(m_useBox, 0, Qt::AlignTop);
    useRow->addWidget(m_useLabel, 1, Qt::AlignTop);
    useRow->addWidget(m_help, 0, Qt::AlignTop);
    layout->addLayout(useRow);

    m_user = new LineEdit(kFieldFont, QString(), this);
    m_user->hintText = tr("TEXT_CONFIG_SETTINGS_CLOUD_LOGIN");
    m_user->setAccessibleName(m_user->hintText);
    // The account fields stay disabled until slotButtonUseCloud() finds the use box checked, which
    // loadSettings() also looks at.
    m_user->setEnabled(false);
    m_password = new LineEdit(kFieldFont, QString(), this);
    m_password->hintText = tr("TEXT_CONFIG_SETTINGS_INTERNET_CLOUD_PW");
    m_password->setAccessibleName(m_password->hintText);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setEnabled(false);
    m_passwordError = makeErrorLine(tr("TEXT_CONFIG_SETTINGS_PW_NOT_SAVED"));
    auto *fields = new QVBoxLayout;
    fields->addWidget(m_user);
    fields->addWidget(m_password);
    fields->addWidget(m_passwordError);
    auto *indent = new QHBoxLayout;
    indent->addSpacing(18);
    indent->addLayout(fields);
    layout->addLayout(indent);

    for (const QString &text :
        {tr("TEXT_CONFIG_AIRKEEP_ACCOUNT_LINK"), tr("TEXT_CONFIG_AIRKEEP_PW_VERGESSEN_LINK"),
            tr("TEXT_CONFIG_AIRKEEP_WAS_IST_CLOUD_LINK")}) {
        auto *link = new Label(10, withPlayerName(text), this);
        link->setTextFormat(Qt::RichText);
        // Must stay off: a label that opens links itself does not emit linkActivated, and the
        // check in openWebLink would be bypassed.
        link->setOpenExternalLinks(false);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        // Only http and https addresses reach the browser.
        connect(link, &QLabel::linkActivated, this, &OverlayHost::openWebLink);
        layout->addWidget(link);
        m_links << link;
    }

    layout->addSpacing(20);
    m_recordBox = new CheckBox(this);
    m_recordLabel = makeControlLabel(m_recordBox, tr("TEXT_CONFIG_SETTINGS_RECORD_IN_CLOUD"));
    auto *recordRow = new QHBoxLayout;
    recordRow->setSpacing(3);
    recordRow->addWidget(m_recordBox, 0, Qt::AlignTop);
    recordRow->addWidget(m_recordLabel, 1, Qt::AlignTop);
    layout->addLayout(recordRow);
    layout->addStretch();

    // Needs the password field and its error line to exist already, as it connects to the field in
    // its constructor. It is a child of the page and goes with it.
    m_passwordSaver =
        new PasswordSaver(m_password, m_passwordError, Database::CloudPasswordKey, this);
    m_quietTimer.setSingleShot(true);
    m_quietTimer.setInterval(QuietMs);
    connect(&m_quietTimer, &QTimer::timeout, this, &SettingsCloud::OnUpdateCloudStatusTimer);

    // Made once; loads fill the controls with their signals blocked. The password's own saver
    // writes it; a keystroke there restarts the quiet time like any other change.
    connect(m_useBox, &CheckBox::stateChanged, this, &SettingsCloud::slotButtonUseCloud);
    connect(m_recordBox, &CheckBox::stateChanged, this, &SettingsCloud::save);
    // The user name has its own slot because a changed account does more than save; this includes
    // changes made by code, unless signals are blocked.
    connect(m_user, &LineEdit::textChanged, this, &SettingsCloud::onUserEdited);
    connect(m_password, &LineEdit::textChanged, this, &SettingsCloud::save);
    connect(m_help, &Button::hoverActionStart, this, &SettingsCloud::slotShowHelpUseCloud);

    registerFocusWidgets({m_useBox, m_user, m_password});
}

void SettingsCloud::setStatusRequester(std::function<void()> requester)
{
    g_requester = std::move(requester);
}

void SettingsCloud::loadSettings()
{
    Database *db = Database::instance();
    {
        const QSignalBlocker b1(m_useBox);
        const QSignalBlocker b2(m_recordBox);
        const QSignalBlocker b3(m_user);
        const QSignalBlocker b4(m_password);
        m_useBox->setChecked(db->GetDBSettingsBool(kUseCloud));
        m_user->setText(db->GetDBSettings(kUser, true));
        m_passwordSaver->load();
        m_recordBox->setChecked(db->GetDBSettingsBool(kRecordInCloud));
    }
    // The blocked signals did not run this slot, so it is called here to enable or disable the
    // fields. It goes on into save(), so a load also writes the values back and starts the quiet
    // time, and with the box unchecked it takes the switch-off branch as well.
    slotButtonUseCloud();
}

// Works on the store alone and leaves the controls untouched. The result speaks for the password
// only: true when it was unchanged or accepted, false when the store refused it at once.
bool SettingsCloud::storeAccount(
    const QString &user, const QString &password, bool useCloud, bool recordInCloud)
{
    Database *db = Database::instance();
    db->SetDBSettingsBool(kUseCloud, useCloud);
    db->SetDBSettingsBool(kRecordInCloud, recordInCloud);
    db->SetDBSettings(kUser, user, true);
    // Each credential-store write may wait on the desktop: skip an unchanged password.
    if (db->GetDBSettings(Database::CloudPasswordKey, true) == password)
        return true;
    return db->SetDBSettings(Database::CloudPasswordKey, password, true);
}

void SettingsCloud::setData(
    const QString &user, const QString &password, bool useCloud, bool recordInCloud)
{
    const bool passwordKept = storeAccount(user, password, useCloud, recordInCloud);
    loadSettings();
    // Has to follow loadSettings(), because PasswordSaver::load() sets the same line according to
    // whether the stored password could be read and would hide a failed write.
    m_passwordError->setVisible(!passwordKept);
}

void SettingsCloud::slotButtonUseCloud()
{
    const bool on = m_useBox->isChecked();
    m_user->setEnabled(on);
    m_password->setEnabled(on);
    // Switching off removes the password from the field and the store, but the user name stays.
    // After switching on again only the password has to be typed anew.
    if (!on) {
        {
            const QSignalBlocker block(m_password);
            m_passwordSaver->clear();
        }
        Database::instance()->ResetAllCloudRecordings();
    }
    save();
}

void SettingsCloud::onUserEdited()
{
    // Another account: the local-or-cloud question is asked again.
    Database::instance()->SetDBSettingsBool(kDontAsk, false);
    save();
}

// Leaves the password out, since PasswordSaver writes it. Starting a running timer begins its
// interval again, so changes at 0 and 300 ms lead to one status request, QuietMs after the second.
void SettingsCloud::save()
{
    Database *db = Database::instance();
    db->SetDBSettingsBool(kUseCloud, m_useBox->isChecked());
    db->SetDBSettingsBool(kRecordInCloud, m_recordBox->isChecked());
    db->SetDBSettings(kUser, m_user->text(), true);
    m_quietTimer.start();
}

void SettingsCloud::OnUpdateCloudStatusTimer()
{
    // The request reads the password from the store: a typed one is written first.
    m_passwordSaver->flush();
    requestCloudStatus();
}

void SettingsCloud::slotShowHelpUseCloud()
{
    showBubblePopupHelp(m_help, withPlayerName(tr("TEXT_CONFIG_SETTINGS_CLOUD_HELP")));
}

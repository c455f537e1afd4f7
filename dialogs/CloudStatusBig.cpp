/*
 * Builds one of two popups from the quota handed to init(): a table of recording time for a
 * positive quota, a login form otherwise. On the login form onOk() stores the typed account,
 * starts a request and leaves the popup open behind a wait notice. onRequestFinished() then reads
 * the stored figures, opens a second popup with them and closes this one. m_loginRunning ties the
 * two steps together and blocks a second start in between.
 */
#include "dialogs/CloudStatusBig.h"

#include "recording/CloudFigures.h"
#include "service/cInternet.h"
#include "settings/SettingsCloud.h"
#include "store/Database.h"
#include "store/Log.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"
#include "widgets/OverlayHost.h"
#include "widgets/PlayerPopup.h"
#include "widgets/ShellLink.h"
#include "widgets/animPicture.h"
#include "widgets/cloudStatusImg.h"

#include <QGridLayout>

namespace
{

constexpr int kHeadlineFont = 48;
constexpr int kTextFont = 32;
constexpr int kFieldFont = 34;
constexpr int kLinkFont = 10;
constexpr int kNoteFont = 35;
constexpr int kNotConnectedSymbol = 343;

} // namespace

CloudStatusBig::CloudStatusBig(QWidget *parent)
    : PopupWidget(parent)
{
}

// The wait notice can outlive or precede this popup, so it is held by a QPointer and closed here
// only if it still exists.
CloudStatusBig::~CloudStatusBig()
{
    if (m_wait)
        m_wait->close();
}

// The members are set before the base builds the frame, because setContentWidget() chooses the
// content by m_quota. Clearing the field pointers afterwards would wipe out the ones buildLogin()
// has just set.
void CloudStatusBig::init(int quota, int used, int planned)
{
    m_quota = quota;
    m_used = used;
    m_planned = planned;
    m_account = nullptr;
    m_password = nullptr;
    PopupWidget::init();
}

// m_account is set only on the login form; with figures the focus goes to the footer's action
// label, if there is one.
void CloudStatusBig::setStartFocus()
{
    if (m_account)
        m_account->setFocus(Qt::OtherFocusReason);
    else if (actionLabel())
        actionLabel()->setFocus(Qt::OtherFocusReason);
}

QString CloudStatusBig::getHeaderText()
{
    return tr("TEXT_POPUP_CLOUD_STATUS_TITLE");
}

QString CloudStatusBig::getFootText()
{
    return m_quota <= 0 ? tr("TEXT_POPUP_CONNECT") : tr("TEXT_POPUP_OK");
}

// Left-over seconds are dropped, not rounded: 5459 gives "01:30" and 59 gives "00:00". The leading
// zero of the hours ends at 36000 seconds, which is "10:00"; 360000 gives "100:00".
QString CloudStatusBig::secondsToTime(int seconds)
{
    const int s = qMax(0, seconds);
    const int hours = s / 3600;
    const int minutes = (s / 60) % 60;
    return (s < 36000 ? QStringLiteral("0") : QString()) + QString::number(hours) +
        QLatin1Char(':') + (minutes < 10 ? QStringLiteral("0") : QString()) +
        QString::number(minutes) + QLatin1Char(' ') + tr("TEXT_SHORT_HOUR");
}

// The quota of -1 is what selects the login form. Callers have to check for null before they
// connect to the result.
CloudStatusBig *CloudStatusBig::openLogin(QWidget *parent)
{
    if (!parent)
        return nullptr;
    auto *popup = new CloudStatusBig(parent);
    popup->init(-1, -1, -1);
    popup->show();
    popup->setStartFocus();
    return popup;
}

// Needs m_grid, so it works only once setContentWidget() has made the layout. The label starts
// without a parent and gets the content widget as its parent when the grid takes it in.
QWidget *CloudStatusBig::addText(
    const QString &text, int font, int row, int column, int rows, int columns)
{
    auto *label = new Label(font, text, nullptr);
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With external links switched off, QLabel reports a click through linkActivated instead of
    // opening the address itself, so each link goes through OverlayHost.
    connect(label, &QLabel::linkActivated, label,
        [](const QString &link) { OverlayHost::openWebLink(link); });
    m_grid->addWidget(label, row, column, rows, columns);
    return label;
}

void CloudStatusBig::setContentWidget(QWidget *content)
{
    m_grid = new QGridLayout(content);
    m_grid->setHorizontalSpacing(5);
    m_grid->setVerticalSpacing(8);
    m_grid->setContentsMargins(40, 0, 40, 0);
    if (m_quota > 0)
        buildFigures(content);
    else
        buildLogin(content);
}

// Rows 6 and 7 are filled only when the account is over its limit, and row 8 is kept for the
// password note, so the note's place does not depend on the limit.
void CloudStatusBig::buildFigures(QWidget *content)
{
    addText(tr("TEXT_CLOUD_LABEL_FUELLSTAND"), kHeadlineFont, 0, 0, 1, 2);
    m_grid->setRowMinimumHeight(1, 5);
    addText(tr("TEXT_CLOUD_LABEL_TOTAL_SIZE"), kTextFont, 2, 0, 1, 1);
    addText(secondsToTime(m_quota), kTextFont, 2, 1, 1, 1);
    auto *bar = new cloudStatusImg(348, 350, 349, 351, content, Qt::Horizontal);
    // The bar takes the used time first, then the planned time, then the total; all three are in
    // seconds.
    bar->OnValueChanged(m_used, m_planned, m_quota);
    m_grid->addWidget(bar, 3, 0, 1, 2);
    addText(tr("TEXT_CLOUD_LABEL_RECORDED"), kTextFont, 4, 0, 1, 1);
    addText(secondsToTime(m_used), kTextFont, 4, 1, 1, 1);
    addText(tr("TEXT_CLOUD_LABEL_PLANNED"), kTextFont, 5, 0, 1, 1);
    addText(secondsToTime(m_planned), kTextFont, 5, 1, 1, 1);
    const CloudFigures figures {m_quota, m_used, m_planned};
    if (figures.overLimit()) {
        // The over-limit view gives up the 40 pixel side margins, which leaves its longer rows
        // more width.
        m_grid->setContentsMargins(0, 0, 0, 0);
        addText(tr("TEXT_CLOUD_LABEL_OVERSIZE"), kTextFont, 6, 0, 1, 1);
        // The excess fits an int: both parts do, and it is smaller than their sum less a
        // positive quota.
        addText(secondsToTime(int(qMin<qint64>(figures.excess(), INT_MAX))), kTextFont, 6, 1, 1, 1);
        addText(ShellLink::withPlayerName(tr("TEXT_CLOUD_LIMIT_REACHED")), kTextFont, 7, 0, 1, 2);
    }
    m_grid->setRowMinimumHeight(6, 20);
    if (m_passwordNotSaved)
        addText(tr("TEXT_CONFIG_SETTINGS_PW_NOT_SAVED"), kNoteFont, 8, 0, 1, 2);
}

// Both fields start with the values stored in the settings, so after a failed attempt the next
// form shows what was stored by the last one.
void CloudStatusBig::buildLogin(QWidget *content)
{
    auto *symbol = new animPicture(content);
    symbol->init(kNotConnectedSymbol, 120);
    symbol->setFixedWidth(symbol->width());
    m_grid->addWidget(symbol, 0, 0, 2, 1, Qt::AlignVCenter);
    QWidget *notConnected = addText(tr("TEXT_CLOUD_LABEL_NOT_CONNECTED"), kTextFont, 0, 1, 2, 1);
    m_grid->setAlignment(notConnected, Qt::AlignVCenter);
    addText(tr("TEXT_CLOUD_LABEL_LOGIN_DATA"), kTextFont, 3, 0, 1, 2);

    Database *db = Database::instance();
    m_account = new LineEdit(
        kFieldFont, db->GetDBSettings(QStringLiteral("CFG_Internet_cloud_user"), true), content);
    m_account->setEnabled(true);
    m_account->setAccessibleName(tr("TEXT_CONFIG_SETTINGS_CLOUD_LOGIN"));
    m_account->hintText = tr("TEXT_CONFIG_SETTINGS_CLOUD_LOGIN");
    m_account->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_grid->addWidget(m_account, 4, 0, 1, 2);

    m_password =
        new LineEdit(kFieldFont, db->GetDBSettings(Database::CloudPasswordKey, true), content);
    m_password->setEnabled(true);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAccessibleName(tr("TEXT_CONFIG_SETTINGS_INTERNET_CLOUD_PW"));
    m_password->hintText = tr("TEXT_CONFIG_SETTINGS_INTERNET_CLOUD_PW");
    m_password->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_grid->addWidget(m_password, 5, 0, 1, 2);
    // Return in the password field takes the same path as the footer, including the guard against
    // a login that is already running.
    connect(m_password, &QLineEdit::returnPressed, this, &CloudStatusBig::onOk);

    // The links move down by one row when the note is shown: they take rows 6 to 8 without it and
    // 7 to 9 with it.
    int row = 6;
    if (m_passwordNotSaved)
        addText(tr("TEXT_CONFIG_SETTINGS_PW_NOT_SAVED"), kNoteFont, row++, 0, 1, 2);
    addText(ShellLink::withPlayerName(tr("TEXT_CONFIG_AIRKEEP_ACCOUNT_LINK")), kLinkFont, row++, 0,
        1, 2);
    addText(ShellLink::withPlayerName(tr("TEXT_CONFIG_AIRKEEP_PW_VERGESSEN_LINK")), kLinkFont,
        row++, 0, 1, 2);
    addText(ShellLink::withPlayerName(tr("TEXT_CONFIG_AIRKEEP_WAS_IST_CLOUD_LINK")), kLinkFont, row,
        0, 1, 2);
}

// With figures on show this simply closes the popup. On the login form it starts the login and
// returns while the request is under way; the popup closes later, in onRequestFinished().
void CloudStatusBig::onOk()
{
    if (m_loginRunning)
        return;
    if (m_quota > 0 || !m_account) {
        PopupWidget::onOk();
        return;
    }
    const QString account = m_account->text();
    const QString password = m_password->text();
    // Only an empty account name is stopped here; an empty password is stored and sent on its way
    // like any other.
    if (account.isEmpty()) {
        m_account->isErrorText(true);
        m_account->setFocus(Qt::TabFocusReason);
        return;
    }
    // Set before anything else happens, so a second Return cannot store the account again or start
    // another request. It stays set, since this popup is replaced once the answer is in.
    m_loginRunning = true;
    m_wait = new PlayerPopup(tr("TEXT_POPUP_CLOUD_CONNECT_TITEL"),
        tr("TEXT_POPUP_CLOUD_CONNECT_TEXT"), PopupWait, parentWindow(), NoticeSeconds);
    m_wait->addAnimSymbol(WaitSymbol);

    // The account has to be stored before the request goes out: UpdateCloudStatus() takes no login
    // data as arguments. The result is kept for the next popup, which shows the note if the
    // password was not saved.
    m_passwordKept = SettingsCloud::storeAccount(account, password, true, false);
    if (!m_passwordKept)
        Log::instance()->writeToFile(
            QStringLiteral("cloud login: no credential store; the password is kept for this run"));
    ShellLink::instance()->refreshSettingsPage();

    auto *request = new cInternet;
    // Connected before the request starts, so that its completion cannot be missed.
    connect(request, &cInternet::RequestComplete, this, &CloudStatusBig::onRequestFinished);
    request->UpdateCloudStatus();
}

void CloudStatusBig::onRequestFinished()
{
    if (!m_loginRunning)
        return;
    if (m_wait)
        m_wait->closePopup();
    // The signal carries no result; the outcome is read from the stored figures, for success and
    // failure alike.
    const CloudFigures figures = CloudFigures::stored();
    if (QWidget *parent = parentWindow()) {
        auto *next = new CloudStatusBig(parent);
        // Has to come before init(), which builds the content and reads the flag while doing so.
        next->setPasswordNotSaved(!m_passwordKept);
        next->init(figures.quota, figures.used, figures.planned);
        next->show();
        next->setStartFocus();
        if (!figures.online())
            new PlayerPopup(tr("TEXT_POPUP_CLOUD_CONNECT_FAILED_TITEL"),
                tr("TEXT_POPUP_CLOUD_CONNECT_FAILED_TEXT"), PopupNotice, parent, NoticeSeconds);
    }
    // The base version is called by name because this class's own onOk() returns at once while
    // m_loginRunning is set.
    PopupWidget::onOk();
}

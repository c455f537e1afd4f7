/*
 * Edits the repeat rule of one recording: weekly or monthly, the weekdays and, for monthly, the
 * weeks. setContentWidget builds the boxes, fills in their texts and then ticks them from the
 * stored item; onOk reads them back. A local recording is saved, given its rule and has its
 * planned members' timers started at once. For a cloud recording the change is sent to the
 * service, and OnCloudChangeReady ends the dialog or brings it back. m_waiting spans that exchange
 * and blocks a second change.
 */
#include "dialogs/RegularRecording.h"

#include "dialogs/DialogLook.h"
#include "recording/cSendung.h"
#include "service/cInternet.h"
#include "store/Database.h"
#include "store/Log.h"
#include "widgets/CheckBox.h"
#include "widgets/ComboBox.h"
#include "widgets/Label.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>

namespace
{

constexpr int kFieldFont = 34;
constexpr int kDays = 7;
// The boxes are labelled 1 to 5, and week n is kept as bit n-1 of the rule's details.
constexpr int kWeeks = 5;

} // namespace

RegularRecording::RegularRecording(int itemId, QWidget *parent)
    : PopupWidget(parent)
    , m_id(itemId)
{
}

// A dialog destroyed before the answer no longer gets OnCloudChangeReady, so the wait notice is
// closed here.
RegularRecording::~RegularRecording()
{
    if (m_wait)
        m_wait->close();
}

QString RegularRecording::getHeaderText()
{
    return tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_TITEL");
}

QString RegularRecording::getFootText()
{
    return tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_EINPLANNEN");
}

void RegularRecording::setContentWidget(QWidget *content)
{
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);

    m_modeLabel = new Label(DialogLook::Caption, QString(), content);
    m_mode = new ComboBox(kFieldFont, content);
    m_mode->setMinimumSize(170, 20);
    grid->addWidget(m_modeLabel, 0, 0);
    grid->addWidget(m_mode, 0, 1, 1, 2);
    m_modeLabel->setFocusProxy(m_mode);
    grid->setRowMinimumHeight(1, 8);

    m_dayLabel = new Label(DialogLook::Caption, QString(), content);
    DialogLook::setSkinFont(m_dayLabel, DialogLook::Caption);
    grid->addWidget(m_dayLabel, 2, 0);
    // Day 0 is Monday, in the boxes as in wiederholung_tage. Day 5, Saturday, lands in row 2 + 5 %
    // 4 = 3 of column 2, and from day 4 on a margin of 10 sets the second column apart.
    for (int day = 0; day < kDays; ++day) {
        auto *cell = new QWidget(content);
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(day >= 4 ? 10 : 0, 0, 0, 0);
        row->setSpacing(5);
        auto *box = new CheckBox(cell);
        auto *label = new Label(DialogLook::Caption, QString(), cell);
        label->setFocusProxy(box);
        // A click on the text toggles the box, as a click on the box itself does.
        connect(label, &Label::clicked, box, &CheckBox::toggleChecked);
        row->addWidget(box);
        row->addWidget(label, 1);
        m_days << box;
        m_dayLabels << label;
        // Monday to Thursday down column 1, Friday to Sunday down column 2.
        grid->addWidget(cell, 2 + (day % 4), day < 4 ? 1 : 2);
    }
    grid->setRowMinimumHeight(6, 8);

    m_weekLabel = new Label(DialogLook::Caption, QString(), content);
    m_weekLabel->setFocusPolicy(Qt::NoFocus);
    // Spans rows 7 and 8, while the week boxes beside it use row 7 alone.
    grid->addWidget(m_weekLabel, 7, 0, 2, 1);
    m_weekRow = new QWidget(content);
    m_weekRow->setFixedHeight(QFontMetrics(m_weekLabel->font()).height());
    auto *weeks = new QHBoxLayout(m_weekRow);
    weeks->setContentsMargins(0, 0, 0, 0);
    weeks->setSpacing(4);
    for (int week = 0; week < kWeeks; ++week) {
        auto *box = new CheckBox(m_weekRow);
        auto *label = new Label(DialogLook::Caption, QString(), m_weekRow);
        label->setFocusProxy(box);
        connect(label, &Label::clicked, box, &CheckBox::toggleChecked);
        weeks->addWidget(box);
        weeks->addWidget(label);
        m_weeks << box;
        m_weekLabels << label;
    }
    weeks->addStretch();
    grid->addWidget(m_weekRow, 7, 1, 1, 2);

    // Connected before the mode box is filled and set, so that choosing monthly in initialize()
    // also shows the week row.
    connect(m_mode, &QComboBox::currentIndexChanged, this,
        &RegularRecording::slotModeComboxIndexChanged);
    m_weekLabel->hide();
    m_weekRow->hide();
    // The texts come first: initialize() picks the mode by index, which has no effect on a box
    // that is still empty.
    retranslateUi();
    initialize();
}

void RegularRecording::retranslateUi()
{
    m_modeLabel->setText(tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_MODE"));
    m_mode->setAccessibleName(m_modeLabel->text());
    // Clearing drops the selection, and the first entry added becomes the current one, weekly.
    // Entry 0 is weekly and 1 monthly; initialize, slotModeComboxIndexChanged and onOk count on
    // these positions.
    m_mode->clear();
    m_mode->addItem(tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_MODE_WEEK"));
    m_mode->addItem(tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_MODE_MONTH"));
    m_dayLabel->setText(tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY"));
    const QStringList days {tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_MO"),
        tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_DI"),
        tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_MI"),
        tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_DO"),
        tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_FR"),
        tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_SA"),
        tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_SO")};
    for (int day = 0; day < kDays; ++day) {
        m_dayLabels.at(day)->setText(days.at(day));
        m_days.at(day)->setAccessibleName(days.at(day));
    }
    m_weekLabel->setText(tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_WEEK"));
    for (int week = 0; week < kWeeks; ++week) {
        const QString number = QString::number(week + 1);
        m_weekLabels.at(week)->setText(number);
        m_weeks.at(week)->setAccessibleName(m_weekLabel->text() + number);
    }
}

// m_id belongs to the cloud table or the local one, as isCloudRecording says. The item is looked
// up afresh for each use instead of relying on an earlier pointer.
cSendung *RegularRecording::lookUp() const
{
    Database *db = Database::instance();
    return isCloudRecording ? db->GetCloudSendung(m_id, false) : db->GetSendung(m_id, false);
}

void RegularRecording::initialize()
{
    cSendung *item = lookUp();
    m_item = item;
    // Without an item the form stays as built: weekly, nothing ticked.
    if (!item)
        return;
    // A repeat kind that is neither of the two leaves the mode at weekly.
    if (item->wiederholungs_art == cSendung::Weekly)
        m_mode->setCurrentIndex(0);
    else if (item->wiederholungs_art == cSendung::Monthly)
        m_mode->setCurrentIndex(1);
    // Bit by bit: details of 5 are bits 0 and 2, which tick weeks 1 and 3.
    for (int week = 0; week < kWeeks; ++week) {
        if (item->wiederholungs_art_details & (1 << week))
            m_weeks.at(week)->setChecked(true);
    }
    for (int day : item->wiederholung_tage) {
        // A stored day outside 0 to 6 is skipped, as it has no box.
        if (day >= 0 && day < kDays)
            m_days.at(day)->setChecked(true);
    }
}

void RegularRecording::slotModeComboxIndexChanged(int index)
{
    // Clearing the box reports -1, which leaves the week row as it is.
    if (index != 0 && index != 1)
        return;
    m_weekLabel->setVisible(index == 1);
    m_weekRow->setVisible(index == 1);
}

void RegularRecording::onOk()
{
    // One change at a time: the service's answer decides what happens next.
    if (m_waiting)
        return;
    // The item may have gone since the dialog was filled; then nothing is changed.
    cSendung *item = lookUp();
    m_item = item;
    if (!item)
        return;
    QList<int> days;
    for (int day = 0; day < kDays; ++day) {
        if (m_days.at(day)->isChecked())
            days << day;
    }
    // A rule needs at least one weekday. The caption takes the error look and the dialog stays
    // open for another try.
    if (days.isEmpty()) {
        DialogLook::setSkinFont(m_dayLabel, DialogLook::Error);
        return;
    }
    const bool monthly = m_mode->currentIndex() == 1;
    // Stays 0 for weekly, even if hidden week boxes are ticked. For monthly, weeks 2 and 5 give 2
    // + 16 = 18.
    int weeks = 0;
    if (monthly) {
        for (int week = 0; week < kWeeks; ++week) {
            if (m_weeks.at(week)->isChecked())
                weeks |= 1 << week;
        }
    }

    if (isCloudRecording) {
        // Set before the request starts; it stops further clicks in onOk and later lets the
        // failure notice bring the dialog back.
        m_waiting = true;
        FadeOut();
        m_wait = new PlayerPopup(tr("TEXT_POPUP_CLOUD_CONNECT_TITEL"),
            tr("TEXT_POPUP_CLOUD_CONNECT_TEXT"), PopupWait, parentWindow(), NoticeSeconds);
        m_wait->addAnimSymbol(WaitSymbol);
        // Given no parent, as a child would be destroyed with the dialog and the exchange with it.
        auto *request = new cInternet;
        connect(request, &cInternet::RequestComplete, this, &RegularRecording::OnCloudChangeReady);
        // The sender frees it, also when the dialog was closed before the answer.
        connect(request, &cInternet::RequestComplete, request, &cInternet::deleteLater);
        request->changeRecording(QString::number(m_id), QString(), QString(),
            QStringLiteral("series"),
            monthly ? QStringLiteral("monthly") : QStringLiteral("weekly"), days, weeks);
        return;
    }

    // AddPeriodicalRecording is handed the id but neither the days nor the mode, so these have to
    // be in the item and saved before the call.
    item->wiederholung_tage = days;
    item->wiederholungs_art = monthly ? cSendung::Monthly : cSendung::Weekly;
    item->wiederholungs_art_details = weeks;
    item->Save(true);
    const int rule = cSendung::AddPeriodicalRecording(
        item->id, cSendung::ManualRepeat, 0, 0, QString(), item->genre);
    // A result of 0 stands for no rule: there is nothing to arm, and the dialog still ends.
    if (rule != 0)
        armRule(rule);
    PopupWidget::onOk();
}

void RegularRecording::armRule(int rule)
{
    // The ids are collected before any timer starts, so a change of status by StartTimer cannot
    // disturb the loop. An id whose recording is not found is passed over.
    const QList<int> planned =
        Database::instance()->RuleMembersWithStatus(rule, int(cSendung::Planned));
    for (int id : std::as_const(planned)) {
        if (cSendung *member = Database::instance()->GetSendung(id, false))
            member->StartTimer();
    }
}

void RegularRecording::OnCloudChangeReady()
{
    // sender() gives the request only while the slot runs from its signal; without one, the change
    // counts as failed.
    auto *request = qobject_cast<cInternet *>(sender());
    // Only the service's own "change ok" in a whole answer is a changed recording.
    const bool ok =
        request && request->requestOk && request->resultText.contains(QLatin1String("change ok"));
    if (m_wait)
        m_wait->closePopup();
    // The cloud table follows the service either way.
    (new cInternet)->UpdateScheduledCloudRecordings(false);
    (new cInternet)->UpdateCloudRecordings(false);
    // The base version is called by name: this class's own onOk would return at once, as m_waiting
    // is still set.
    if (ok) {
        PopupWidget::onOk();
        return;
    }
    Log::instance()->writeToFile(
        QStringLiteral("repeat rule of cloud recording %1 not changed").arg(m_id));
    auto *failure = new PlayerPopup(tr("TEXT_POPUP_CHANGE_FAIL_TITEL"),
        tr("TEXT_POPUP_CHANGE_FAIL_TEXT"), PopupFailure, parentWindow(), NoticeSeconds);
    // Answered (closed), the failure gives the dialog back with the user's choices.
    connect(failure, &PlayerPopup::hidden, this, [this] {
        // hidden may be signalled more than once; only the first time brings the dialog back.
        // Clearing the flag also lets onOk send again.
        if (!m_waiting)
            return;
        m_waiting = false;
        show();
    });
}

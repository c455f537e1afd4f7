// The repeat-rule operations of cSendung: which rule an item belongs to, making and ending a
// rule, the next date of a weekly or monthly repeat and the text describing a rule's times.

#include "core/LogCategories.h"
#include "recording/cSendung.h"

#include "core/PlayerHelpers.h"
#include "recording/RecordingControl.h"
#include "service/ServiceClock.h"
#include "service/cInternet.h"
#include "store/Database.h"
#include "store/Log.h"
#include "store/WriteTransaction.h"

#include <QDebug>
#include <QSqlQuery>

namespace
{

// A weekly rule looks one week ahead; a monthly one far enough to reach every flagged week of
// the next months.
constexpr int kWeeklySteps = 7;
constexpr int kMonthlySteps = 100;
constexpr int kRegularDays = 14;
constexpr int kSeriesDays = 30;

// The rule id of the item's first group link; `found` says whether there was a link at all,
// `ok` whether the lookup ran.
int groupLink(const QString &table, int itemId, bool *found, bool *ok = nullptr)
{
    QSqlQuery q(Database::instance()->connection());
    q.prepare(QStringLiteral("select periodical_recording_id from %1 where sendungen_id = :id "
                             "order by rowid limit 1")
                  .arg(table));
    q.bindValue(QStringLiteral(":id"), itemId);
    const bool ran = q.exec();
    if (ok)
        *ok = ran;
    *found = ran && q.next();
    return *found ? q.value(0).toInt() : 0;
}

int weekdayIndex(const QDate &day)
{
    return day.dayOfWeek() - 1; // the rules count Monday as 0
}

// `day` at the wall-clock `time`. A time that the spring change skips exists on no clock that
// day: it moves forward by the skipped hour (02:30 becomes 03:30), as a user's alarm would.
QDateTime atWallClock(const QDate &day, const QTime &time)
{
    const QDateTime direct(day, time);
    if (direct.isValid() && direct.date() == day && direct.time() == time)
        return direct;
    // Read the time with the offset in force before the gap.
    const int before = QDateTime(day.addDays(-1), time).offsetFromUtc();
    QDateTime utc(day, time, Qt::UTC);
    return utc.addSecs(-before).toLocalTime();
}

QString dayName(int day)
{
    switch (day) {
    case 0:
        return cSendung::tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_MO");
    case 1:
        return cSendung::tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_DI");
    case 2:
        return cSendung::tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_MI");
    case 3:
        return cSendung::tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_DO");
    case 4:
        return cSendung::tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_FR");
    case 5:
        return cSendung::tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_SA");
    case 6:
        return cSendung::tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_SO");
    default:
        return QString();
    }
}

} // namespace

int cSendung::IsRegelmaessigeSendung()
{
    bool found = false;
    const int rule = groupLink(m_isCloud ? QStringLiteral("pdb_cloud_group_recording")
                                         : QStringLiteral("pdb_group_recording"),
        id, &found);
    if (!m_isCloud && sendung_id == 0) {
        // A manual recording belongs to a rule only through a link of its own.
        if (found && rule > 0) {
            m_groupId = rule;
            return ManualRepeat;
        }
        return 0;
    }
    // A guide item keeps the rule last found for it when its link is gone.
    if (found && (m_isCloud ? rule > 0 : rule != 0))
        m_groupId = rule;
    if (m_isCloud ? m_groupId <= 0 : m_groupId == 0)
        return 0;
    return vorschau_anzahlteile > 0 ? Series : EveryAiring;
}

int cSendung::SetRegelmaessigeSendung()
{
    if (m_isCloud) {
        // The service keeps a cloud recording's rule; its answer brings the change notice and
        // fresh cloud lists (OnCloudChangeReady).
        changeRecording(QString(), QString(), QStringLiteral("SERIES"));
        return EveryAiring;
    }
    // The next guide update asks for everything again, so the rule's airings come with it.
    Database *db = Database::instance();
    db->SetDBSettings(QStringLiteral("DB_Sendungen_Time"), QString(), true);

    const bool series = vorschau_anzahlteile > 0;
    const int kind = series ? Series : EveryAiring;
    const QString keyword =
        series ? (vorschau_darstellungsart == 2 ? inhalt_interpret : inhalt_headline) : QString();
    const int rule =
        AddPeriodicalRecording(id, kind, sendung_id, series ? vorschau_anzahlteile : 0, keyword, 0);
    if (rule > 0) {
        // The rule's airings are planned as the service lists them, except this one: it is
        // linked to the rule already, so the guide writer leaves it as it is. The airing the
        // user chose is recorded too when it is still to come.
        if (status == GuideEntry && PlayerHelpers::getQDateTime(datum) > ServiceClock::now())
            DoRecording();
        auto *request = new cInternet; // frees itself once the answer is stored
        if (!series)
            connect(request, &cInternet::RequestComplete, this, &cSendung::ResetFolgen);
        request->UpdateRegularSendungen(
            rule, kind, sendung_id, keyword, series ? kSeriesDays : kRegularDays, 0);
    } else {
        Log::instance()->writeToFile(
            QStringLiteral("SetRegelmaessigeSendung: rule not stored id %1").arg(id));
    }
    m_folgen.clear();
    return kind;
}

void cSendung::UnsetRegelmaessigeSendung()
{
    if (m_isCloud) {
        changeRecording(QString(), QString(), QStringLiteral("NONE"));
        return;
    }
    const int kind = IsRegelmaessigeSendung();
    int rule = 0;
    if (kind == EveryAiring || kind == Series || kind == ManualRepeat) {
        bool found = false;
        rule = groupLink(QStringLiteral("pdb_group_recording"), id, &found);
        if (kind == ManualRepeat) {
            if (found && rule > 0)
                m_groupId = rule;
            rule = m_groupId;
        }
    }
    if (rule == 0) {
        m_folgen.clear();
        return;
    }

    Database *db = Database::instance();
    QList<int> dropped;
    bool ok = false;
    {
        QSqlDatabase sql = db->connection();
        WriteTransaction transaction(sql);
        QSqlQuery q(sql);
        ok = transaction.isActive();
        q.prepare(QStringLiteral("delete from pdb_periodical_recording where id = ?"));
        q.addBindValue(rule);
        ok = ok && q.exec();
        // Guide entries and planned copies go with the rule; what was recorded or records now
        // keeps its row and its link to the old rule.
        QList<int> members;
        q.prepare(QStringLiteral(
            "select s.id from pdb_group_recording g join pdb_sendungen s on s.id = g.sendungen_id "
            "where g.periodical_recording_id = ? and s.status in (0, 1)"));
        q.addBindValue(rule);
        ok = ok && q.exec();
        while (ok && q.next())
            members << q.value(0).toInt();
        q.finish();
        for (int member : std::as_const(members)) {
            QStringList statements = {
                QStringLiteral("delete from relation_sendung_wishlist where sendungen_id = ?"),
                QStringLiteral("delete from pdb_group_recording where sendungen_id = ? and "
                               "periodical_recording_id = %1")
                    .arg(rule),
            };
            if (member != id) {
                statements << QStringLiteral("delete from pdb_sendungen where id = ?")
                           << QStringLiteral(
                                  "delete from pdb_recording_settings where sendungen_id = ?");
                dropped << member;
            }
            for (const QString &statement : std::as_const(statements)) {
                if (!ok)
                    break;
                q.prepare(statement);
                q.addBindValue(member);
                ok = q.exec();
            }
        }
        ok = ok && transaction.commit();
    }
    if (!ok) {
        Log::instance()->writeToFile(
            QStringLiteral("UnsetRegelmaessigeSendung: rule %1 not removed").arg(rule));
        dropped.clear();
    }
    for (int member : std::as_const(dropped))
        ForgetDeletedPlan(member);
    m_folgen.clear();
    db->RecordingChanged(id);
    db->announceListsChanged();
}

QDateTime cSendung::GetNextDatum(const QDateTime &from)
{
    const QDateTime start = PlayerHelpers::getQDateTime(datum);
    const QTime timeOfDay = start.time();
    QList<int> days;
    for (int day : std::as_const(wiederholung_tage)) {
        if (day >= 0 && day <= 6)
            days << day;
    }
    int steps = 0;
    if (wiederholungs_art == Weekly) {
        if (days.isEmpty())
            return QDateTime();
        steps = kWeeklySteps;
        QDateTime current = ServiceClock::now();
        if (from.isValid() && from > current)
            current = from;
        if (days.contains(weekdayIndex(current.date()))) {
            const QDateTime today = atWallClock(current.date(), timeOfDay);
            const QDateTime compared = from.isValid() ? from : current;
            if (compared < today) {
                qCDebug(lcRecording) << "current: " << PlayerHelpers::getStringTime(from) << "next "
                                     << PlayerHelpers::getStringTime(today);
                return today;
            }
        }
    } else if (wiederholungs_art == Monthly) {
        if (days.isEmpty() || (wiederholungs_art_details & 0x1f) == 0)
            return QDateTime();
        steps = kMonthlySteps;
    } else {
        return QDateTime();
    }

    const QDate first = (from.isValid() ? from : start).date();
    if (!first.isValid())
        return QDateTime();
    for (int i = 1; i <= steps; ++i) {
        const QDate day = first.addDays(i);
        if (!days.contains(weekdayIndex(day)))
            continue;
        const int week = (day.day() - 1) / 7; // days 1..7 are the first week
        if (wiederholungs_art == Monthly && !(wiederholungs_art_details & (1 << week)))
            continue;
        return atWallClock(day, timeOfDay);
    }
    return QDateTime();
}

QString cSendung::GetSendezeit()
{
    QDateTime start = PlayerHelpers::getQDateTime(datum);
    int length = dauer;
    // A manual repeat shows its rule's times, which stay when a single copy is moved.
    bool found = false;
    const int rule = groupLink(QStringLiteral("pdb_group_recording"), id, &found);
    if (found && rule > 0) {
        QSqlQuery q(Database::instance()->connection());
        q.prepare(
            QStringLiteral("select datum, dauer from pdb_periodical_recording where id = :id"));
        q.bindValue(QStringLiteral(":id"), rule);
        if (q.exec() && q.next() && !q.value(0).toString().isEmpty()) {
            start = PlayerHelpers::getQDateTime(q.value(0).toString());
            length = q.value(1).toInt();
        }
    }

    QString dayList;
    for (int day : std::as_const(wiederholung_tage)) {
        if (day >= 0 && day <= 6)
            dayList += dayName(day) + QStringLiteral(", ");
    }
    QString text;
    switch (wiederholungs_art) {
    case Weekly:
        text = dayList;
        break;
    case Monthly: {
        text = tr("TEXT_SENDEZEIT_JEDEN") + QLatin1Char(' ');
        for (int week = 0; week < 5; ++week) {
            if (wiederholungs_art_details & (1 << week))
                text += QString::number(week + 1) + QStringLiteral(".,");
        }
        text.chop(1);
        text += QLatin1Char(' ') + dayList;
        break;
    }
    case NoRepeat:
        if (!m_isCloud)
            text = tr("TEXT_SENDEZEIT_SONDERSENDUNG") + QStringLiteral(", ");
        break;
    default:
        break;
    }
    const QTime begin = start.time();
    return text + begin.toString(QStringLiteral("hh:mm")) + QStringLiteral(" - ") +
        begin.addSecs(length).toString(QStringLiteral("hh:mm"));
}

bool cSendung::CopySettingsFromTemplate()
{
    return CopySettingsFromTemplate(id);
}

bool cSendung::CopySettingsFromTemplate(int itemId)
{
    // Cloud links are not consulted: a cloud recording's options live with the service.
    bool found = false;
    bool ok = false;
    const int rule = groupLink(QStringLiteral("pdb_group_recording"), itemId, &found, &ok);
    if (!ok)
        return false;
    if (rule <= 0)
        return true;

    cRecordingSettings options;
    options.Load(-rule);
    if (!options.m_exists)
        return true;
    options.sendungen_id = itemId;
    return options.Save();
}

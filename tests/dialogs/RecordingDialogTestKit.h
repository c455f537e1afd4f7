#pragma once

// Helpers of the dialog tests: the synthetic skin, a shown host window whose content area is the
// browse screen's popup parent, the process-wide store beside the service double, stations and
// broadcasts written into the store, and finders and clickers for the message popups.

#include "../widgets/RecordingShellLink.h"
#include "../widgets/WidgetTestKit.h"
#include "ServiceTestEnvironment.h"

#include "core/PlayerHelpers.h"
#include "recording/RecordingControl.h"
#include "recording/cSendung.h"
#include "service/ServiceClock.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"

#include <QApplication>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace velmora::test
{

class DialogFixture : protected WidgetFixture
{
protected:
    // Made once per test program: the store and the double live for the whole run.
    static ServiceTestEnvironment &env()
    {
        static ServiceTestEnvironment environment;
        return environment;
    }

    // Once per test program: the store, the double, and a recording clock that does not tick
    // (ticks would start or drop what the tests plan; the tests read the clock's lists only).
    static void startDialogTests()
    {
        env();
        RecordingControl::instance()->timer()->stop();
    }

    void setUpDialogs()
    {
        env().freshService();
        setUp();
        host->window->resize(420, 320);
        link = std::make_unique<RecordingShellLink>();
        link->main = host->widget();
        content = new QWidget(host->widget());
        content->setGeometry(0, 0, 420, 320);
        content->show();
        link->popupParentWidget = content;
        host->window->activateWindow();
        if (!QTest::qWaitForWindowActive(host->window.get()))
            qWarning("host window not active");
        // Row ids come back after a delete: the cache must not answer with the old records.
        for (const QString &id : rows(QStringLiteral("select id from pdb_sendungen")))
            Database::instance()->RemoveRecordingFromHash(id.toInt());
        for (const char *table : {"pdb_sendungen", "pdb_recording_settings",
                 "pdb_periodical_recording", "pdb_group_recording", "pdb_cloud_recordings",
                 "rel_sendungen_dateien", "define_sendung_genre", "relation_sendung_genre_genre"})
            env().exec(QStringLiteral("delete from ") + QLatin1String(table));
        for (const char *key : {"CFG_Internet_record_in_cloud", "CFG_Internet_use_cloud",
                 "CFG_Internet_dont_ask_me_record_in_cloud"})
            Database::instance()->SetDBSettingsBool(QLatin1String(key), false);
        Database::instance()->SetCloudStatus(
            QStringLiteral("-1"), QStringLiteral("-1"), QStringLiteral("-1"));
    }

    void tearDownDialogs()
    {
        for (int id : clockStarts())
            RecordingControl::instance()->removeRecording(id);
        // Popups and dialogs of the test go with the host window.
        ServiceClock::setNow(QDateTime());
        QLocale::setDefault(QLocale::c());
        tearDown();
        link.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A station "<name>" whose display name is its own name.
    static void addStation(int id, const QString &name)
    {
        env().exec(
            QStringLiteral("insert or replace into rdb_stations (id, name) values (%1, '%2')")
                .arg(id)
                .arg(name));
        env().exec(QStringLiteral("insert or replace into rdb_channels (id, station_id, name, "
                                  "changetime) values (%1, %1, 'Live', '')")
                       .arg(id));
    }

    // A pdb_sendungen row with the given columns besides its id.
    static void addBroadcast(int id, const QVariantMap &columns)
    {
        QStringList names {QStringLiteral("id")};
        QStringList marks {QStringLiteral("?")};
        QVariantList values {id};
        for (auto it = columns.begin(); it != columns.end(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
            values << it.value();
        }
        QSqlQuery q(Database::instance()->connection());
        q.prepare(QStringLiteral("insert or replace into pdb_sendungen (%1) values (%2)")
                      .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const QVariant &v : values)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    // The shown message popups over the host window, oldest first.
    QList<PlayerPopup *> popups() const
    {
        QList<PlayerPopup *> out;
        for (PlayerPopup *p : host->window->findChildren<PlayerPopup *>()) {
            if (p->isVisible())
                out << p;
        }
        return out;
    }
    QStringList popupTitles() const
    {
        QStringList out;
        for (PlayerPopup *p : popups())
            out << p->titleLabel()->text();
        return out;
    }
    static void clickAnswer(PlayerPopup *popup, int value)
    {
        for (Label *answer : popup->answers()) {
            if (answer->value == value) {
                QTest::mouseClick(answer, Qt::LeftButton);
                return;
            }
        }
        QFAIL("no such answer");
    }

    // Lets deferred deletions and zero timers run.
    static void settle(int ms = 20)
    {
        QTest::qWait(ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QStringList rows(const QString &sql) { return ServiceTestEnvironment::rows(sql); }

    static QList<int> clockStarts()
    {
        QList<int> out;
        for (const control_item &item : RecordingControl::instance()->startEntries())
            out << item.id;
        return out;
    }

    std::unique_ptr<RecordingShellLink> link;
    QPointer<QWidget> content;
};

} // namespace velmora::test

// The background runs the main window starts: the start-up and periodic synchronisation, the
// maintenance thread and planned-recording timers, the stream-scanner mode, and the cloud
// figures and lists.

#include "shell/Player.h"

#include "core/PlayerHelpers.h"
#include "playback/cTestMaster.h"
#include "recording/CloudNotices.h"
#include "recording/fs_maintenance.h"
#include "service/cInternet.h"
#include "service/db_updater.h"
#include "shell/DbDump.h"
#include "store/Log.h"
#include "widgets/Label.h"

#include <QTimer>

void Player::startStartupSyncRun()
{
    const QPointer<Player> self(this);
    db_updater::startRun([self](db_updater *run) {
        if (!self)
            return;
        connect(run, &db_updater::canStartNow, self.data(), &Player::doVersionCheck,
            Qt::QueuedConnection);
        connect(run, &db_updater::dbupdateReady, self.data(), &Player::db_updateReady,
            Qt::QueuedConnection);
    });
}

void Player::startPeriodicRun()
{
    // No signal of this run is followed: only the start-up run leads to the version check.
    db_updater::startRun();
    fs_maintenance::start_fs_maintenance(PlayerHelpers::getPath(PlayerHelpers::RecordingPath));
    fs_maintenance::run_check_for_planned_recordings();
}

void Player::startStreamScanner()
{
    QList<Label *> lines;
    for (int y : {350, 370, 390}) {
        auto *line = new Label(0, QString(), this);
        line->setGeometry(0, y, 600, 16);
        line->show();
        lines << line;
    }
    // Lives for the run: it quits the program itself once its report is out.
    auto *scanner = new cTestMaster;
    scanner->setDumpHook([] { DbDump().createDBDump(); });
    connect(scanner, &cTestMaster::statusTexts, this,
        [lines](const QString &first, const QString &second, const QString &third) {
            lines[0]->setText(first);
            lines[1]->setText(second);
            lines[2]->setText(third);
        });
    scanner->Init_Test();
    QTimer::singleShot(1000, scanner, &cTestMaster::StartTest);
}

void Player::OnUpdateCloudStatus()
{
    // The request frees itself after its answer.
    (new cInternet)->UpdateCloudStatus();
}

void Player::OnUpdateCloudRecordings()
{
    CloudNotices::installed()->updateCloudRecordings();
}

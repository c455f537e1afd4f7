/*
 * Checks the hover menu of a single episode line and the widget that lists the episodes of a
 * series, on broadcasts inserted straight into the database. The row's item and the episode are
 * separate broadcasts, and many tests give them different values to show which of the two an entry
 * follows. Actions are judged by the broadcast's columns, the recording clock, the popups and the
 * calls noted by the host. The host must list the row before a menu is built, because the menu
 * gets its row through the model index.
 */
#include "../widgets/KeyTranslator.h"
#include "RowMenuTestKit.h"
#include "TestMain.h"

#include "dialogs/BroadcastSeqWidget.h"
#include "dialogs/BroadcastSmallHoverWidget.h"
#include "recording/RecordingControl.h"
#include "recording/deleteSendung.h"
#include "store/Database.h"
#include "widgets/RecordingNoticesPopups.h"
#include "widgets/SeqZeile.h"

using namespace velmora::test;

namespace
{

// Builds an expected entry in the format entries() produces, so s("", "T", 147) gives "|T|147|1".
// Entries are enabled unless told otherwise.
QString s(const char *text, const char *tooltip, int symbol, bool enabled = true)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(QString::fromLatin1(text), QString::fromLatin1(tooltip))
        .arg(symbol)
        .arg(enabled ? 1 : 0);
}

// Text, tooltip, symbol and enabled of each entry; the places follow each other.
QStringList entries(const HoverWidget *menu)
{
    QStringList out;
    // Starts at -1 so that a first label at x 0 still counts as being to the right of it.
    int lastX = -1;
    for (const Label *label : menu->labels()) {
        // A label that does not lie right of the one before, or is off the line at y 3, adds an
        // extra string. The comparison with the expected list then fails without a check of its
        // own.
        if (label->x() <= lastX || label->y() != 3)
            out << QStringLiteral("misplaced");
        lastX = label->x();
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(label->text(), label->toolTip())
                   .arg(label->animation()->resourceId())
                   .arg(label->isEnabled() ? 1 : 0);
    }
    return out;
}

// The broadcasts the recording control holds a start for. Tests look here as well as at the status
// column, since a broadcast can be marked as planned without being in the clock.
QList<int> clockIds()
{
    QList<int> ids;
    for (const auto &entry : RecordingControl::instance()->startEntries())
        ids << entry.id;
    return ids;
}

} // namespace

class EpisodeMenuTest : public RowMenuTestCase
{
    Q_OBJECT

    RecordingNoticesPopups notices;
    int nextId = 300;

    // Inserts a broadcast and returns its id. The default airing lies in 2099, so a start planned
    // by a test does not come due while it runs. The defaults leave it unprotected, without a home
    // page and without part numbers.
    int broadcast(int status, const QString &homepage = QString(), int protectedFlag = 0,
        int part = 0, int parts = 0, const QString &datum = QStringLiteral("2099-05-01T20:15:00"))
    {
        const int id = nextId++;
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into pdb_sendungen (id, sendung_id, channel_id, datum, dauer, "
                           "sendung_name, status, homepage, geschuetzt, vorschau_aktuellerteil, "
                           "vorschau_anzahlteile) values (%1, 777, 3, '%2', 600, 'Krimi', %3, "
                           "'%4', %5, %6, %7)")
                .arg(id)
                .arg(datum)
                .arg(status)
                .arg(homepage)
                .arg(protectedFlag)
                .arg(part)
                .arg(parts));
        return id;
    }

    // The menu of episode `position` of a list row with item `head` grouping `episodes`.
    QPointer<BroadcastSmallHoverWidget> menu(int head, const QList<int> &episodes, int position)
    {
        // The row must be listed before its index can be looked up by `head`.
        host->listRow(head, episodes);
        QModelIndex index = host->currentListIndexOf(head);
        auto *m = new BroadcastSmallHoverWidget(4, kit->popupParent);
        m->init(QPoint(0, 20), 283, -1, index, position);
        m->show();
        return m;
    }

private Q_SLOTS:
    // The home page comes from different places: an unplanned broadcast uses that of the row's
    // item, a planned one that of the episode. The row and the episode therefore get opposite
    // values wherever the entry is shown.
    void entriesFollowTheEpisode_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("protectedFlag");
        QTest::addColumn<bool>("regularRow");
        QTest::addColumn<QString>("rowHome");
        QTest::addColumn<QString>("episodeHome");
        QTest::addColumn<QStringList>("expected");
        const QString det = s("", "TEXT_OPTIONS_TOOL_DET", 147);
        const QString https = QStringLiteral("https://x.example");
        QTest::newRow("guide: the row's home page")
            << 0 << 0 << false << https << QString()
            << QStringList {det, s("TEXT_OPTIONS_TOOL_TIMER", "TEXT_OPTIONS_TOOL_TIMER", 151),
                   s("TEXT_OPTIONS_TOOL_HOME_BROADCAST", "TEXT_OPTIONS_TOOL_HOME_BROADCAST", 155)};
        // Without a home page the entry stays in the menu, but disabled and with symbol 332 in
        // place of 155. The episode's own address must not bring it to life here.
        QTest::newRow("guide, row without home page")
            << 0 << 0 << false << QString() << https
            << QStringList {det, s("TEXT_OPTIONS_TOOL_TIMER", "TEXT_OPTIONS_TOOL_TIMER", 151),
                   s("TEXT_OPTIONS_TOOL_HOME_BROADCAST", "TEXT_OPTIONS_TOOL_HOME_BROADCAST", 332,
                       false)};
        QTest::newRow("finished")
            << 2 << 0 << false << https << https
            << QStringList {det, s("TEXT_OPTIONS_KATEGORIE", "TEXT_OPTIONS_KATEGORIE", 153),
                   s("TEXT_OPTIONS_TOOL_PROTECT", "TEXT_OPTIONS_TOOL_PROTECT", 150),
                   s("TEXT_OPTIONS_TOOL_DELETE_SENDUNG", "TEXT_OPTIONS_TOOL_DELETE_SENDUNG", 158)};
        // Protection changes only the wording of the entry; its symbol stays 150.
        QTest::newRow("finished, protected")
            << 2 << 1 << false << https << https
            << QStringList {det, s("TEXT_OPTIONS_KATEGORIE", "TEXT_OPTIONS_KATEGORIE", 153),
                   s("TEXT_OPTIONS_TOOL_PROTECT_OFF", "TEXT_OPTIONS_TOOL_PROTECT_OFF", 150),
                   s("TEXT_OPTIONS_TOOL_DELETE_SENDUNG", "TEXT_OPTIONS_TOOL_DELETE_SENDUNG", 158)};
        QTest::newRow("planned, regular row, episode's home page")
            << 1 << 0 << true << QString() << https
            << QStringList {det, s("TEXT_OPTIONS_SETTINGS_DET", "TEXT_OPTIONS_SETTINGS_DET", 157),
                   s("TEXT_OPTIONS_REC_ONCE", "TEXT_OPTIONS_TOOL_REC_ONCE", 262),
                   s("TEXT_OPTIONS_REC_STOP_DET", "TEXT_OPTIONS_REC_STOP_DET", 266),
                   s("TEXT_OPTIONS_TOOL_HOME_BROADCAST", "TEXT_OPTIONS_TOOL_HOME_BROADCAST", 155)};
        QTest::newRow("planned once, no home page")
            << 1 << 0 << false << https << QString()
            << QStringList {det, s("TEXT_OPTIONS_SETTINGS_DET", "TEXT_OPTIONS_SETTINGS_DET", 157),
                   s("TEXT_OPTIONS_REC_REGULAR_DET", "TEXT_OPTIONS_REC_REGULAR_DET", 262),
                   s("TEXT_OPTIONS_REC_STOP_DET", "TEXT_OPTIONS_REC_STOP_DET", 266),
                   s("TEXT_OPTIONS_TOOL_HOME_BROADCAST", "TEXT_OPTIONS_TOOL_HOME_BROADCAST", 332,
                       false)};
    }
    void entriesFollowTheEpisode()
    {
        QFETCH(int, status);
        QFETCH(int, protectedFlag);
        QFETCH(bool, regularRow);
        QFETCH(QString, rowHome);
        QFETCH(QString, episodeHome);
        QFETCH(QStringList, expected);
        const int head = broadcast(0, rowHome);
        // The rule hangs on the row's item and not on the episode, which is enough for the
        // episode's menu to offer recording once. Item 300 would get rule 1000.
        if (regularRow)
            addRegular(head, 700 + head);
        const int episode = broadcast(status, episodeHome, protectedFlag);
        // Another broadcast takes position 0, so a menu that ignored the position would read the
        // wrong one.
        auto m = menu(head, {broadcast(0), episode}, 1);
        QCOMPARE(m->rowId(), head);
        QCOMPARE(entries(m), expected);
    }

    // The last case lies inside the list of two ids but behind the single one that still has a
    // row.
    void noEpisodeNoEntries_data()
    {
        QTest::addColumn<int>("position");
        QTest::newRow("past the list") << 2;
        QTest::newRow("negative") << -1;
        QTest::newRow("past the existing ones") << 1;
    }
    void noEpisodeNoEntries()
    {
        QFETCH(int, position);
        const int head = broadcast(0);
        auto m = menu(head, {99997, broadcast(0)}, position);
        QVERIFY(m->labels().isEmpty());
        QVERIFY(!m->episode());
        // An invalid index means there is no row at all: the row id must be -1 and the menu empty.
        QModelIndex invalid;
        auto *other = new BroadcastSmallHoverWidget(1, kit->popupParent);
        other->init(QPoint(), 283, -1, invalid, 0);
        QCOMPARE(other->rowId(), -1);
        QVERIFY(other->labels().isEmpty());
    }

    // The lists paint a line per episode that still exists, so the menu counts the same way.
    void purgedEpisodesAreNotCounted()
    {
        const int head = broadcast(0);
        const int second = broadcast(0);
        // Of the four ids only the second and the fourth exist, so they count as positions 0 and
        // 1. Position 1 is therefore `second`, while plain indexing into the list would give the
        // broadcast before it.
        auto m = menu(head, {99997, broadcast(0), 99998, second}, 1);
        QVERIFY(m->episode());
        QCOMPARE(m->episode()->id, second);
        QVERIFY(!m->labels().isEmpty());
    }

    void timerPlansLocallyWithoutTheQuestion()
    {
        // With recording in the cloud switched on, the timer of an episode must still plan
        // locally, without a popup and without a call to the host.
        ServiceTestEnvironment::setSetting(
            QStringLiteral("CFG_Internet_record_in_cloud"), QStringLiteral("1"));
        const int head = broadcast(0);
        const int episode = broadcast(0);
        auto m = menu(head, {episode}, 0);
        QVERIFY(click(m, QStringLiteral("TEXT_OPTIONS_TOOL_TIMER")));
        QCOMPARE(broadcastColumn(episode, "status"), 1);
        QVERIFY(clockIds().contains(episode));
        QVERIFY(DialogTestKit::popups().isEmpty());
        QVERIFY(host->calls.isEmpty());
        // Emptied again so that the following tests do not run with the cloud setting.
        ServiceTestEnvironment::setSetting(
            QStringLiteral("CFG_Internet_record_in_cloud"), QString());
    }

    void stopKeepsTheRule()
    {
        const int head = broadcast(1);
        const int episode = broadcast(1);
        addRegular(head, 800);
        // The rule stays anchored on the row's item; the episode is one of its members.
        ServiceTestEnvironment::exec(
            QStringLiteral("insert into pdb_group_recording values (800, %1)").arg(episode));
        // Puts the episode into the clock first; otherwise its absence after the stop would prove
        // nothing.
        Database::instance()->GetSendung(episode, false)->StartTimer();
        auto m = menu(head, {episode}, 0);
        QVERIFY(click(m, QStringLiteral("TEXT_OPTIONS_REC_STOP_DET")));
        // The stop takes back this one episode, from status 1 to 0 and out of the clock, while
        // rule 800 must remain for the other airings.
        QCOMPARE(broadcastColumn(episode, "status"), 0);
        QVERIFY(!clockIds().contains(episode));
        QCOMPARE(ServiceTestEnvironment::rows(
                     QStringLiteral("select id from pdb_periodical_recording where id = 800")),
            QStringList {QStringLiteral("800")});
    }

    void deleteAsksForTheOneEpisode_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("JA") << true;
        QTest::newRow("NEIN") << false;
    }
    // The question has to name a single broadcast although the row groups two, and a yes may
    // remove only the one at position 1.
    void deleteAsksForTheOneEpisode()
    {
        QFETCH(bool, yes);
        const int head = broadcast(2);
        const int first = broadcast(2);
        const int second = broadcast(2);
        auto m = menu(head, {first, second}, 1);
        QVERIFY(click(m, QStringLiteral("TEXT_OPTIONS_TOOL_DELETE_SENDUNG")));
        PlayerPopup *question =
            DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_DELETE_TITEL"));
        QVERIFY(question);
        QCOMPARE(DialogTestKit::popupText(question), QStringLiteral("TEXT_POPUP_DELETE_TEXT"));
        QCOMPARE(question->type(), int(PopupWarning));
        // A QPointer, because the action is deleted after either answer and its turning null is
        // the sign that the answer has been dealt with.
        QPointer<deleteSendung> action = question->findChild<deleteSendung *>();
        QVERIFY(action);
        Q_EMIT question->answers().at(yes ? 0 : 1)->clicked();
        // The table is read only after the action is gone, since the deletion need not be finished
        // when the click returns.
        QVERIFY(QTest::qWaitFor([&] { return action.isNull(); }));
        // broadcastColumn gives -1 for a row that no longer exists.
        QCOMPARE(broadcastColumn(second, "id"), yes ? -1 : second);
        QCOMPARE(broadcastColumn(first, "id"), first);
    }

    // Starts from a protected broadcast, so the action has to store 0 and show the notice for
    // switching the protection off. A menu that always stored 1 would fail here.
    void protectStoresTheNegation()
    {
        const int head = broadcast(2);
        const int episode = broadcast(2, QString(), 1);
        auto m = menu(head, {episode}, 0);
        m->slotButtonProtectSequence();
        QVERIFY(DialogTestKit::waitForPopup(QStringLiteral("TEXT_POPUP_PROTECT_OFF_TITEL")));
        QCOMPARE(broadcastColumn(episode, "geschuetzt"), 0);
    }

    void detailsAndSettingsAddressTheEpisode()
    {
        const int head = broadcast(1);
        const int a = broadcast(1);
        const int b = broadcast(1);
        auto m = menu(head, {a, b}, 1);
        m->slotButtonDetails();
        m->slotButtonSettings();
        // The details are addressed by 4, the number the menu was built with, and by 2, one more
        // than the position; the settings use the id of the episode itself.
        QCOMPARE(host->calls,
            QStringList({QStringLiteral("detail 4 2"), QStringLiteral("options %1 0").arg(b)}));
    }

    // The list starts with a line for the row's own item, numbered 0, followed by one line per
    // existing episode counted from 1.
    void episodeListOfASeries()
    {
        const int head = broadcast(2, QString(), 0, 1, 3);
        addRegular(head, 1000 + head);
        QList<cSendung *> episodes;
        // The first episode has no part number, and its line is still expected to read as part 1.
        const QList<int> parts {0, 2, 3};
        Database *db = Database::instance();
        for (int i = 0; i < parts.size(); ++i) {
            episodes << db->GetSendung(broadcast(2, QString(), 0, parts[i], 3,
                                           QStringLiteral("2030-05-0%1T20:15:00").arg(i + 1)),
                false);
            if (i == 1)
                episodes << nullptr; // a purged row
        }
        cSendung *item = db->GetSendung(head, false);
        // Supplies a text with two places for the part and the total, since the bare key has none
        // where the numbers could appear.
        KeyTranslator folge(
            {{QStringLiteral("TEXT_DETAILS_CONTENT_FOLGE"), QStringLiteral("Teil %1 von %2")}});
        QCoreApplication::installTranslator(&folge);
        BroadcastSeqWidget list(kit->popupParent);
        list.resize(300, 100);
        // The 2 selects the line that is shown as not enabled, which is why only "Teil 2 von 3"
        // ends in 0.
        list.setSequence(item, 2, episodes);
        QStringList rows;
        for (SeqZeile *row : list.rows())
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(row->leftLabel()->text(), row->rightLabel()->text())
                        .arg(row->id())
                        .arg(row->isRowEnabled());
        // Taken out before the comparison, because a failing comparison leaves the function at
        // once.
        QCoreApplication::removeTranslator(&folge);
        QCOMPARE(rows,
            QStringList({QStringLiteral("%1||0|1").arg(item->GetTitel()),
                QStringLiteral("Teil 1 von 3|01.05.|1|1"),
                QStringLiteral("Teil 2 von 3|02.05.|2|0"),
                QStringLiteral("Teil 3 von 3|03.05.|3|1")}));
    }
};

VELMORA_TEST_MAIN(EpisodeMenuTest)
#include "tst_rowmenus_episode.moc"

#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QObject;
class QWidget;
class SeqWidget;
class cPodcast;
class cSendung;

// Everything a detail page opens over the browse screen: its questions and notices, the dialogs
// of the items (categories, recommendations, timer and recording options, repeat rules, own
// stations and podcasts) and the fold-out lists of episodes. The pages reach them only through
// the installed object, so the dialogs can be built and replaced on their own and tests answer
// questions and record what was opened.
//
// The default shows questions and notices as PlayerPopups, opens the real dialogs (the same way
// the row menus and the browse screen do) and gives the real fold-out lists.
//
// Thread: GUI thread only.
class DetailDialogs
{
public:
    struct Question {
        QString title;
        QString text;
        int type = 0; // PlayerPopupType
        QList<QPair<int, QString>> answers; // value, translated text; in this order
        // Settings keys of a remember box: whether to remember, and whether the answer was 1.
        QString rememberKey;
        QString answerKey;
        bool applicationModal = false;
    };

    static constexpr int NoAnswer = -1;

    virtual ~DetailDialogs() = default;

    // The installed object, or the default one; never null.
    static DetailDialogs *current();
    // Installs `dialogs` (the caller keeps ownership); null restores the default.
    static void install(DetailDialogs *dialogs);

    // Waits for an answer; its value, NoAnswer when the question was closed without one. The
    // event loop runs meanwhile: the caller re-checks itself afterwards.
    virtual int ask(const Question &question, QWidget *parent);
    // A notice of `type` (PlayerPopupType) that closes itself after three seconds.
    virtual void notice(const QString &title, const QString &text, int type, QWidget *parent);

    // The dialogs delete themselves when closed; each returns the dialog (whose destroyed() the
    // caller may follow) or null when none was opened.
    virtual QObject *openNewCategory(int id, int kind, QWidget *parent);
    virtual QObject *openRecommend(int id, int kind, QWidget *parent);
    virtual QObject *openManuellAufnahme(int stationId, int sendungId, QWidget *parent);
    // `changed` runs after the dialog saved the station.
    virtual QObject *openNewStation(int ownId, QWidget *parent, std::function<void()> changed);
    virtual QObject *openNewPodcasts(int podcastId, QWidget *parent);
    virtual QObject *openAufnahmeEinstellungen(const QList<int> &ids, bool group, QWidget *parent);
    virtual QObject *openRegularRecording(int id, bool cloud, QWidget *parent);

    // The fold-out lists, their rows fitting `width`: line 0 the row (or podcast) itself, line n
    // its n-th episode; the line of `part` is disabled. Null entries of `episodes` (purged rows)
    // get no line and no number, as in the result lists, so line n is the page's part n.
    virtual SeqWidget *broadcastSequence(
        cSendung *row, int part, const QList<cSendung *> &episodes, int width);
    virtual SeqWidget *podcastSequence(cPodcast *podcast, int part, int width);
};

/*
 * Keeps one process-wide pointer to the object that opens dialogs for the detail pages, with a
 * built-in default behind it. Callers fetch it through current(), so a replacement set by
 * install() takes effect at the next fetch. Questions run a nested event loop until they are
 * closed, and only a clicked button yields an answer. Category and recommendation kinds arrive as
 * plain ints and are range-checked before they become enum values.
 */
#include "browse/views/DetailDialogs.h"

#include "core/LogCategories.h"
#include "dialogs/AufnahmeEinstellungen.h"
#include "dialogs/BroadcastSeqWidget.h"
#include "dialogs/DialogOpener.h"
#include "dialogs/ManuellAufnahme.h"
#include "dialogs/NewPodcasts.h"
#include "dialogs/NewStation.h"
#include "dialogs/PodcastSeqWidget.h"
#include "dialogs/RegularRecording.h"
#include "recording/cSendung.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"

#include <QDebug>
#include <QPointer>

#include <memory>

namespace
{
DetailDialogs *g_installed = nullptr;
} // namespace

DetailDialogs *DetailDialogs::current()
{
    // Built on first use and kept until the program ends.
    static DetailDialogs fallback;
    return g_installed ? g_installed : &fallback;
}

void DetailDialogs::install(DetailDialogs *dialogs)
{
    g_installed = dialogs;
}

int DetailDialogs::ask(const Question &question, QWidget *parent)
{
    // Guarded because the parent can be destroyed while exec() runs its event loop, and the popup
    // with it.
    QPointer<PlayerPopup> popup =
        new PlayerPopup(question.title, question.text, question.type, parent, 3);
    if (question.applicationModal)
        popup->setWindowModality(Qt::ApplicationModal);
    // Tells a click from a plain close, whatever popup->answer holds then. The button handlers
    // share ownership, so the flag stays valid as long as one of them exists.
    auto answered = std::make_shared<bool>(false);
    for (const auto &answer : question.answers) {
        Label *button = popup->addWarningButton(answer.first, answer.second);
        QObject::connect(button, &Label::clicked, [answered] { *answered = true; });
    }
    if (!question.rememberKey.isEmpty())
        popup->addRemember(question.rememberKey, question.answerKey);
    popup->exec();
    int answer = NoAnswer;
    // Null if the popup died during exec(): the result stays NoAnswer and there is nothing left to
    // delete.
    if (popup) {
        if (*answered)
            answer = popup->answer;
        delete popup.data();
    }
    return answer;
}

void DetailDialogs::notice(const QString &title, const QString &text, int type, QWidget *parent)
{
    new PlayerPopup(title, text, type, parent, 3);
}

QObject *DetailDialogs::openNewCategory(int id, int kind, QWidget *parent)
{
    // Has to come before the cast, which would accept a value outside the enum's list without
    // complaint.
    if (kind < NewCategory::StationCategory || kind > NewCategory::PodcastCategory) {
        qCWarning(lcBrowse) << "DetailDialogs: no category dialog for kind" << kind;
        return nullptr;
    }
    return DialogOpener::newCategory(id, NewCategory::CategoryTyp(kind), parent);
}

QObject *DetailDialogs::openRecommend(int id, int kind, QWidget *parent)
{
    if (kind < RecommendStation::StationRecommend || kind > RecommendStation::PodcastRecommend) {
        qCWarning(lcBrowse) << "DetailDialogs: no recommendation dialog for kind" << kind;
        return nullptr;
    }
    return DialogOpener::recommend(id, RecommendStation::RecommendStationTyp(kind), parent);
}

QObject *DetailDialogs::openManuellAufnahme(int stationId, int sendungId, QWidget *parent)
{
    return DialogOpener::manualRecording(stationId, sendungId, parent);
}

QObject *DetailDialogs::openNewStation(int ownId, QWidget *parent, std::function<void()> changed)
{
    NewStation *dialog = DialogOpener::newStation(ownId, parent);
    // An empty function is not connected, since calling one throws. The connection lasts as long
    // as the dialog, so whatever `changed` captures must stay valid until then.
    if (changed)
        QObject::connect(dialog, &NewStation::stationChanged, dialog, std::move(changed));
    return dialog;
}

QObject *DetailDialogs::openNewPodcasts(int podcastId, QWidget *parent)
{
    return DialogOpener::newPodcast(podcastId, parent);
}

QObject *DetailDialogs::openAufnahmeEinstellungen(
    const QList<int> &ids, bool group, QWidget *parent)
{
    return DialogOpener::recordingOptions(ids, group, parent);
}

QObject *DetailDialogs::openRegularRecording(int id, bool cloud, QWidget *parent)
{
    return DialogOpener::regularRecording(id, cloud, parent);
}

SeqWidget *DetailDialogs::broadcastSequence(
    cSendung *row, int part, const QList<cSendung *> &episodes, int width)
{
    // Made without a parent: the caller has to take it over, as
    // DetailContentWidget::setSequenceWidget does.
    auto *list = new BroadcastSeqWidget(nullptr);
    // setSequence takes no width, so the list is sized before its rows are filled in; a negative
    // width counts as 0.
    list->resize(qMax(0, width), SeqWidget::FoldedHeight);
    list->setSequence(row, part, episodes);
    return list;
}

SeqWidget *DetailDialogs::podcastSequence(cPodcast *podcast, int part, int width)
{
    auto *list = new PodcastSeqWidget(nullptr);
    list->resize(qMax(0, width), SeqWidget::FoldedHeight);
    list->setSequence(podcast, part);
    return list;
}

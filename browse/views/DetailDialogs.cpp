#include "browse/views/DetailDialogs.h"

#include "recording/cPodcast.h"
#include "recording/cPodcastFolge.h"
#include "recording/cSendung.h"
#include "shell/PlayerHelpers.h"
#include "widgets/Label.h"
#include "widgets/PlayerPopup.h"
#include "widgets/SeqWidget.h"
#include "widgets/SeqZeile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QPointer>

#include <memory>

namespace
{
DetailDialogs *g_installed = nullptr;

SeqZeile *sequenceRow(int id, int part, const QString &left, const QString &right)
{
    auto *row = new SeqZeile;
    row->setText(left, right);
    row->setEnabled(id != part);
    row->setId(id);
    return row;
}

void addRow(SeqWidget *list, SeqZeile *row)
{
    QObject::connect(row, &SeqZeile::clicked, list, &SeqWidget::slotSetId);
    list->addContentZeile(row);
}
} // namespace

DetailDialogs *DetailDialogs::current()
{
    static DetailDialogs fallback;
    return g_installed ? g_installed : &fallback;
}

void DetailDialogs::install(DetailDialogs *dialogs)
{
    g_installed = dialogs;
}

int DetailDialogs::ask(const Question &question, QWidget *parent)
{
    QPointer<PlayerPopup> popup =
        new PlayerPopup(question.title, question.text, question.type, parent, 3);
    if (question.applicationModal)
        popup->setWindowModality(Qt::ApplicationModal);
    auto answered = std::make_shared<bool>(false);
    for (const auto &answer : question.answers) {
        Label *button = popup->addWarningButton(answer.first, answer.second);
        QObject::connect(button, &Label::clicked, [answered] { *answered = true; });
    }
    if (!question.rememberKey.isEmpty())
        popup->addRemember(question.rememberKey, question.answerKey);
    popup->exec();
    int answer = NoAnswer;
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

QObject *DetailDialogs::openNewCategory(int id, int kind, QWidget *)
{
    qDebug() << "DetailDialogs: category dialog for" << id << "kind" << kind;
    return nullptr;
}

QObject *DetailDialogs::openRecommend(int id, int kind, QWidget *)
{
    qDebug() << "DetailDialogs: recommendation dialog for" << id << "kind" << kind;
    return nullptr;
}

QObject *DetailDialogs::openManuellAufnahme(int stationId, int sendungId, QWidget *)
{
    qDebug() << "DetailDialogs: timer dialog for station" << stationId << "recording" << sendungId;
    return nullptr;
}

QObject *DetailDialogs::openNewStation(int ownId, QWidget *, std::function<void()>)
{
    qDebug() << "DetailDialogs: own station dialog for" << ownId;
    return nullptr;
}

QObject *DetailDialogs::openNewPodcasts(int podcastId, QWidget *)
{
    qDebug() << "DetailDialogs: own podcast dialog for" << podcastId;
    return nullptr;
}

QObject *DetailDialogs::openAufnahmeEinstellungen(const QList<int> &ids, bool group, QWidget *)
{
    qDebug() << "DetailDialogs: recording options for" << ids << "group" << group;
    return nullptr;
}

QObject *DetailDialogs::openRegularRecording(int id, bool cloud, QWidget *)
{
    qDebug() << "DetailDialogs: repeat rule dialog for" << id << "cloud" << cloud;
    return nullptr;
}

SeqWidget *DetailDialogs::broadcastSequence(
    cSendung *row, int part, const QList<cSendung *> &episodes)
{
    auto *list = new SeqWidget(nullptr);
    if (!row)
        return list;
    const bool series = row->IsRegelmaessigeSendung() == cSendung::Series;
    list->clear();
    addRow(list, sequenceRow(0, part, QString(), series ? row->GetTitel() : row->sendung_name));
    for (int i = 0; i < episodes.size(); ++i) {
        cSendung *episode = episodes.at(i);
        if (!episode)
            continue;
        const QString title = series
            ? QCoreApplication::translate("DetailDialogs", "TEXT_DETAILS_CONTENT_FOLGE")
                  .arg(qMax(1, episode->vorschau_aktuellerteil))
                  .arg(episode->vorschau_anzahlteile)
            : episode->GetTitel();
        const QString start =
            PlayerHelpers::getQDateTime(episode->datum).toString(QStringLiteral("dd.MM."));
        addRow(list, sequenceRow(i + 1, part, start, title));
    }
    list->addContentZeile(nullptr);
    return list;
}

SeqWidget *DetailDialogs::podcastSequence(cPodcast *podcast, int part)
{
    auto *list = new SeqWidget(nullptr);
    if (!podcast)
        return list;
    list->clear();
    addRow(list, sequenceRow(0, part, QString(), podcast->titel.trimmed()));
    const QList<cPodcastFolge *> episodes = podcast->GetFolgen();
    for (int i = 0; i < episodes.size(); ++i) {
        cPodcastFolge *episode = episodes.at(i);
        if (!episode)
            continue;
        const QString date = QDate::fromString(episode->datum, QStringLiteral("yyyyMMdd"))
                                 .toString(QStringLiteral("dd.MM.yyyy"));
        addRow(list, sequenceRow(i + 1, part, date, episode->titel.trimmed()));
    }
    list->addContentZeile(nullptr);
    return list;
}

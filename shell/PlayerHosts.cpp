#include "shell/PlayerHosts.h"

#include "core/SingleInstance.h"
#include "shell/Player.h"
#include "widgets/ProxyStyle.h"

#include <QApplication>

PlayerHosts::PlayerHosts()
{
    ShellLink::install(&m_link);
    RecordingNotices::install(&m_recordingNotices);
    PodcastQuestions::install(&m_podcastQuestions);
    CloudNotices::install(&m_cloudNotices);
    RowMenuHost::install(&m_rowMenuHost);
}

PlayerHosts::~PlayerHosts()
{
    RowMenuHost::install(nullptr);
    CloudNotices::install(nullptr);
    PodcastQuestions::install(nullptr);
    RecordingNotices::install(nullptr);
    ShellLink::install(nullptr);
}

void PlayerHosts::takeLaterStarts(SingleInstance *single, Player *player)
{
    QObject::connect(single, &SingleInstance::messageReceived, player, &Player::OnLaterStart);
}

void PlayerHosts::useProgramStyle()
{
    QApplication::setStyle(new ProxyStyle(QStringLiteral("windows")));
}

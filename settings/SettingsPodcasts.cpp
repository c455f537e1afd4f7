/*
 * Builds the podcast page and moves its two settings between the widgets and the database.
 * loadSettings puts the stored values into the radio buttons and the folder row; after that a
 * toggled button or an accepted folder ends in slotSave, which writes both settings together. The
 * constructor reads no stored value, so loadSettings has to run before the page shows the user's
 * choice.
 */
#include "settings/SettingsPodcasts.h"

#include "core/PlayerHelpers.h"
#include "settings/FolderRow.h"
#include "store/Database.h"
#include "widgets/Button.h"
#include "widgets/Label.h"
#include "widgets/LineEdit.h"
#include "widgets/RadioButton.h"

#include <QDir>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace
{

const QString kDownload = QStringLiteral("PODCAST_SETTING");
const QString kFolder = QStringLiteral("PODCAST_ORDNER");

} // namespace

SettingsPodcasts::SettingsPodcasts(QWidget *parent)
    : SettingsPage(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 5, 6, 4);

    m_title = new Label(11, tr("TEXT_CONFIG_SETTINGS_PODCAST_DOWNLOAD_TITEL"), this);
    layout->addWidget(m_title);

    auto addChoice = [this, layout](const QString &text) {
        // The three buttons get the page itself as parent: Qt makes radio buttons exclude each
        // other only among siblings, so a container per row would let two be checked at once.
        // Their own text stays empty because the wrapping label beside them carries it.
        auto *button = new RadioButton(10, QString(), this);
        button->setStyleSheet(
            QStringLiteral("QRadioButton{ padding-top: 1px; padding-right: -4px }"));
        Label *label = makeControlLabel(button, text);
        label->setWordWrap(true);
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(button, 0, Qt::AlignTop);
        row->addWidget(label, 1, Qt::AlignTop);
        layout->addLayout(row);
        return button;
    };
    m_newest = addChoice(tr("TEXT_CONFIG_SETTINGS_PODCAST_DOWNLOAD_CURRENT"));
    m_all = addChoice(tr("TEXT_CONFIG_SETTINGS_PODCAST_DOWNLOAD_ALL"));
    m_none = addChoice(tr("TEXT_CONFIG_SETTINGS_PODCAST_DOWNLOAD_NONE"));
    layout->addSpacing(5);

    m_folderTitle = new Label(11, tr("TEXT_CONFIG_SETTINGS_PODCAST_FOLDER"), this);
    layout->addWidget(m_folderTitle);
    m_folder = new FolderRow(
        this, PlayerHelpers::PodcastPath, kFolder, tr("TEXT_CONFIG_SETTINGS_FOLDER_NOT_WRITABLE"));
    m_folder->edit()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(0);
    folderRow->addWidget(m_folder->edit());
    layout->addLayout(folderRow);
    layout->addWidget(m_folder->errorLine());
    layout->addSpacerItem(new QSpacerItem(20, 54, QSizePolicy::Minimum, QSizePolicy::Expanding));

    connect(m_newest, &RadioButton::toggled, this, &SettingsPodcasts::slotSave);
    connect(m_all, &RadioButton::toggled, this, &SettingsPodcasts::slotSave);
    connect(m_none, &RadioButton::toggled, this, &SettingsPodcasts::slotSave);
    connect(m_folder, &FolderRow::folderAccepted, this, &SettingsPodcasts::slotTextChanged);
    connect(m_folder->browseButton(), &Button::clicked, this, &SettingsPodcasts::slotOpenSaveDir);

    registerFocusWidgets({m_title, m_newest, m_all, m_none, m_folderTitle, m_folder->edit(),
        m_folder->browseButton()});
}

void SettingsPodcasts::loadSettings()
{
    // Without the blockers, checking a button would run slotSave, and with it m_folder->store(),
    // before m_folder->load() below has filled the folder row.
    const QSignalBlocker block1(m_newest);
    const QSignalBlocker block2(m_all);
    const QSignalBlocker block3(m_none);
    // toInt gives 0 for an empty or non-numeric value, so the newest episode is also the default;
    // 3 and above land there too, while a negative value leaves the buttons as they are.
    const int value = Database::instance()->GetDBSettings(kDownload, true).toInt();
    if (value == 1)
        m_all->setChecked(true);
    else if (value == 2)
        m_none->setChecked(true);
    else if (value == 0 || value > 2)
        m_newest->setChecked(true);
    m_folder->load();
}

void SettingsPodcasts::slotSave()
{
    // The newest button is not asked: 0 results whenever neither of the other two is checked.
    const int value = m_none->isChecked() ? 2 : m_all->isChecked() ? 1 : 0;
    Database *db = Database::instance();
    db->SetDBSettings(kDownload, QString::number(value), true);
    m_folder->store();
}

void SettingsPodcasts::slotTextChanged(const QString &)
{
    slotSave();
}

void SettingsPodcasts::slotOpenSaveDir()
{
    m_folder->choose(QString(), QDir::homePath());
}

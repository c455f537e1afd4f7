/*
 * Shows three station flags as check boxes and keeps them in step with the settings store.
 * loadSettings() copies the store into the boxes with their signals blocked; after that a change
 * to a box runs its slot, which ends in save() and writes the state of the three boxes back. The
 * two flags with a help button also open a help bubble when the pointer rests on it.
 */
#include "settings/SettingsChannel.h"

#include "store/Database.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"
#include "widgets/Label.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace
{

const QString kPlayLast = QStringLiteral("CFG_Channel_Play_last_Channel");
const QString kBigCache = QStringLiteral("CFG_Channel_Use_Big_Cache");
const QString kHttpStream = QStringLiteral("CFG_Channel_Use_HTTP_Stream");

} // namespace

SettingsChannel::SettingsChannel(QWidget *parent)
    : SettingsPage(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 11, 6, 0);
    layout->setSpacing(3);

    // Builds one row: box, label and, when `help` is not null, a help button that is returned
    // through that pointer. The connections to the help buttons further down rely on the rows
    // having been added first.
    auto addRow = [this, layout](CheckBox *box, const QString &text, Button **help) {
        Label *label = makeControlLabel(box, text);
        auto *row = new QHBoxLayout;
        row->setSpacing(3);
        row->addWidget(box, 0, Qt::AlignTop);
        row->addWidget(label, 1, Qt::AlignTop);
        if (help) {
            *help = makeHelpButton(text);
            row->addWidget(*help, 0, Qt::AlignTop);
        }
        layout->addLayout(row);
    };
    m_playLast = new CheckBox(this);
    addRow(m_playLast, tr("TEXT_CONFIG_SETTINGS_STATION_PLAYLASTSTATION"), nullptr);
    m_bigCache = new CheckBox(this);
    addRow(m_bigCache, tr("TEXT_CONFIG_SETTINGS_STATION_BUFFER"), &m_bigCacheHelp);
    m_httpStream = new CheckBox(this);
    addRow(m_httpStream, tr("TEXT_CONFIG_SETTINGS_STATION_HTTPSTREAM"), &m_httpStreamHelp);
    layout->addStretch();

    connect(
        m_playLast, &CheckBox::stateChanged, this, &SettingsChannel::slotCBClickedPlayLastChannel);
    connect(m_bigCache, &CheckBox::stateChanged, this, &SettingsChannel::slotCBClickedUseBigCache);
    connect(
        m_httpStream, &CheckBox::stateChanged, this, &SettingsChannel::slotCBClickedUseHttpStream);
    connect(
        m_bigCacheHelp, &Button::hoverActionStart, this, &SettingsChannel::slotShowHelpUseBigCache);
    connect(m_httpStreamHelp, &Button::hoverActionStart, this,
        &SettingsChannel::slotShowHelpUseHttpStream);

    registerFocusWidgets({m_playLast, m_bigCache, m_httpStream});
}

void SettingsChannel::loadSettings()
{
    Database *db = Database::instance();
    // Without the blockers the first box to change would call save() while the others still hold
    // old states. With the first two flags stored as on and the boxes still unchecked, checking
    // the first would write the second as off before it is read below.
    const QSignalBlocker block1(m_playLast);
    const QSignalBlocker block2(m_bigCache);
    const QSignalBlocker block3(m_httpStream);
    m_playLast->setChecked(db->GetDBSettingsBool(kPlayLast));
    m_bigCache->setChecked(db->GetDBSettingsBool(kBigCache));
    m_httpStream->setChecked(db->GetDBSettingsBool(kHttpStream));
}

// Takes the boxes as they stand, so they must have been loaded before a change is stored;
// otherwise the flags not touched would be overwritten with whatever their boxes show.
void SettingsChannel::save()
{
    Database *db = Database::instance();
    db->SetDBSettingsBool(kPlayLast, m_playLast->isChecked());
    db->SetDBSettingsBool(kBigCache, m_bigCache->isChecked());
    db->SetDBSettingsBool(kHttpStream, m_httpStream->isChecked());
}

// The new state passed by the signal is not needed, since save() reads the boxes itself.
void SettingsChannel::slotCBClickedPlayLastChannel(int)
{
    save();
}

void SettingsChannel::slotCBClickedUseBigCache(int)
{
    save();
}

void SettingsChannel::slotCBClickedUseHttpStream(int)
{
    save();
}

void SettingsChannel::slotShowHelpUseBigCache()
{
    showBubblePopupHelp(
        m_bigCacheHelp, withPlayerName(tr("TEXT_CONFIG_SETTINGS_STATION_BUFFER_HELP")));
}

void SettingsChannel::slotShowHelpUseHttpStream()
{
    showBubblePopupHelp(
        m_httpStreamHelp, withPlayerName(tr("TEXT_CONFIG_SETTINGS_STATION_HTTPSTREAM_HELP")));
}

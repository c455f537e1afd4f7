/*
 * Shows two check boxes whose states live in different places: the login start is asked from and
 * written to Autostart, while the update notice is a flag in the database. A change of either box
 * runs save(), which writes both. loadSettings() fills the boxes with their signals blocked, so
 * loading writes nothing back.
 */
#include "settings/SettingsGeneral.h"

#include "shell/Autostart.h"
#include "store/Database.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"
#include "widgets/Label.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace
{

const QString kUpdateInfo = QStringLiteral("CFG_General_Get_UpdateInfo");

} // namespace

SettingsGeneral::SettingsGeneral(QWidget *parent)
    : SettingsPage(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 11, 6, 0);
    layout->setSpacing(3);

    m_autostart = new CheckBox(this);
    m_autostartLabel = makeControlLabel(m_autostart, tr("TEXT_CONFIG_SETTINGS_GENERAL_AUTOSTART"));
    m_autostartHelp = makeHelpButton(m_autostartLabel->text());
    auto *row1 = new QHBoxLayout;
    row1->setSpacing(3);
    row1->addWidget(m_autostart, 0, Qt::AlignTop);
    // The label has the only stretch factor, so it takes the spare width and the help button ends
    // up at the right edge. The second row works the same way.
    row1->addWidget(m_autostartLabel, 1, Qt::AlignTop);
    row1->addWidget(m_autostartHelp, 0, Qt::AlignTop);
    layout->addLayout(row1);

    m_updates = new CheckBox(this);
    m_updateLabel = makeControlLabel(m_updates, tr("TEXT_CONFIG_SETTINGS_GENERAL_UPDATES"));
    m_updateHelp = makeHelpButton(m_updateLabel->text());
    auto *row2 = new QHBoxLayout;
    row2->setSpacing(3);
    row2->addWidget(m_updates, 0, Qt::AlignTop);
    row2->addWidget(m_updateLabel, 1, Qt::AlignTop);
    row2->addWidget(m_updateHelp, 0, Qt::AlignTop);
    layout->addLayout(row2);

    layout->addSpacing(20);
    layout->addSpacerItem(new QSpacerItem(20, 10));
    layout->addStretch();

    connect(m_autostart, &CheckBox::stateChanged, this, &SettingsGeneral::slotCBClickedAutostart);
    connect(m_updates, &CheckBox::stateChanged, this, &SettingsGeneral::slotCBClickedUpdateInfo);
    connect(
        m_autostartHelp, &Button::hoverActionStart, this, &SettingsGeneral::slotShowHelpAutostart);
    connect(
        m_updateHelp, &Button::hoverActionStart, this, &SettingsGeneral::slotShowHelpUpdateInfo);

    registerFocusWidgets({m_autostart, m_updates});
}

void SettingsGeneral::loadSettings()
{
    // Both boxes must be silent before the first one is set: a stateChanged from the autostart box
    // would run save(), which would write the update box's old state over the stored flag before
    // it is read below.
    const QSignalBlocker blockAutostart(m_autostart);
    const QSignalBlocker blockUpdates(m_updates);
    m_autostart->setChecked(Autostart::mac_is_autostart());
    m_updates->setChecked(Database::instance()->GetDBSettingsBool(kUpdateInfo));
}

void SettingsGeneral::save()
{
    // This also runs when only the update box changed, so the login start is then set or removed
    // again to match its own box.
    if (m_autostart->isChecked())
        Autostart::mac_do_autostart();
    else
        Autostart::mac_remove_autostart();
    {
        // The box shows what the desktop will really do, so a failed write shows at once.
        const QSignalBlocker block(m_autostart);
        // If switching on failed, this unticks the box. With signals on, that would run save()
        // again from inside itself and go on to remove the login start.
        m_autostart->setChecked(Autostart::mac_is_autostart());
    }
    Database::instance()->SetDBSettingsBool(kUpdateInfo, m_updates->isChecked());
}

// The state argument is not needed, as save() reads both boxes itself.
void SettingsGeneral::slotCBClickedAutostart(int)
{
    save();
}

void SettingsGeneral::slotCBClickedUpdateInfo(int)
{
    save();
}

void SettingsGeneral::slotShowHelpAutostart()
{
    showBubblePopupHelp(
        m_autostartHelp, withPlayerName(tr("TEXT_CONFIG_SETTINGS_GENERAL_AUTOSTART_HELP")));
}

void SettingsGeneral::slotShowHelpUpdateInfo()
{
    showBubblePopupHelp(
        m_updateHelp, withPlayerName(tr("TEXT_CONFIG_SETTINGS_GENERAL_UPDATES_HELP")));
}

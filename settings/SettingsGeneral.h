#pragma once

#include "settings/SettingsPage.h"

class Button;
class CheckBox;
class Label;

// The general settings page (ids 26 and 27): start the player at login, and tell the user about
// new versions. Every change stores both at once.
//
// Thread: GUI thread only.
class SettingsGeneral : public SettingsPage
{
    Q_OBJECT

public:
    explicit SettingsGeneral(QWidget *parent);

    void loadSettings();
    void save();

    CheckBox *autostartBox() const { return m_autostart; }
    CheckBox *updateBox() const { return m_updates; }
    Label *autostartLabel() const { return m_autostartLabel; }
    Button *autostartHelp() const { return m_autostartHelp; }
    Button *updateHelp() const { return m_updateHelp; }

public Q_SLOTS:
    void slotCBClickedAutostart(int state);
    void slotCBClickedUpdateInfo(int state);
    void slotShowHelpAutostart();
    void slotShowHelpUpdateInfo();

private:
    CheckBox *m_autostart = nullptr;
    CheckBox *m_updates = nullptr;
    Label *m_autostartLabel = nullptr;
    Label *m_updateLabel = nullptr;
    Button *m_autostartHelp = nullptr;
    Button *m_updateHelp = nullptr;
};

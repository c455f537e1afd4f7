#pragma once

#include "settings/SettingsPage.h"

class FolderRow;
class Label;
class RadioButton;

// The podcast settings page (id 30): which new episodes of subscribed podcasts are downloaded
// (PODCAST_SETTING, enciphered: 0 the newest, 1 all, 2 none) and the folder they go to
// (PODCAST_ORDNER, plain, stored only when it can be written to).
//
// Thread: GUI thread only.
class SettingsPodcasts : public SettingsPage
{
    Q_OBJECT

public:
    explicit SettingsPodcasts(QWidget *parent);

    void loadSettings();

    RadioButton *newestButton() const { return m_newest; }
    RadioButton *allButton() const { return m_all; }
    RadioButton *noneButton() const { return m_none; }
    FolderRow *folderRow() const { return m_folder; }

public Q_SLOTS:
    void slotOpenSaveDir();
    void slotSave();
    void slotTextChanged(const QString &path);

private:
    Label *m_title = nullptr;
    RadioButton *m_newest = nullptr;
    RadioButton *m_all = nullptr;
    RadioButton *m_none = nullptr;
    Label *m_folderTitle = nullptr;
    FolderRow *m_folder = nullptr;
};

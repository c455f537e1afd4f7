#pragma once

#include "settings/SettingsPage.h"

class Button;
class CheckBox;

// The station settings page (id 28): play the last station again at start, and two station
// flags that are only stored. Every change stores all three.
//
// Thread: GUI thread only.
class SettingsChannel : public SettingsPage
{
    Q_OBJECT

public:
    explicit SettingsChannel(QWidget *parent);

    void loadSettings();
    void save();

    CheckBox *playLastBox() const { return m_playLast; }
    CheckBox *bigCacheBox() const { return m_bigCache; }
    CheckBox *httpStreamBox() const { return m_httpStream; }

public Q_SLOTS:
    void slotCBClickedPlayLastChannel(int state);
    void slotCBClickedUseBigCache(int state);
    void slotCBClickedUseHttpStream(int state);
    void slotShowHelpUseBigCache();
    void slotShowHelpUseHttpStream();

private:
    CheckBox *m_playLast = nullptr;
    CheckBox *m_bigCache = nullptr;
    CheckBox *m_httpStream = nullptr;
    Button *m_bigCacheHelp = nullptr;
    Button *m_httpStreamHelp = nullptr;
};

#pragma once

#include "browse/views/DetailView.h"

class cChannel;

// The detail page of a station: a catalogue station (rated, recommended, made a favourite) or an
// own station (id above 999999 in the list, edited and deleted here). SetId takes the list id.
//
// Thread: GUI thread only.
class ChannelDetailView : public DetailView
{
    Q_OBJECT

public:
    explicit ChannelDetailView(QWidget *parent = nullptr);

    void SetId(int id, int part) override;
    cChannel *channel() const { return m_channel; }

public Q_SLOTS:
    void slotPlayChannel();
    void slotAddToFavorites();
    void slotAddToCategory();
    void slotRecording();
    void slotDeleteChannel();
    void slotPreferences();
    void slotRecommend();
    void slotGoHome();

private:
    bool isOwn() const;

    // Borrowed from the store's cache.
    cChannel *m_channel = nullptr;
};

#pragma once

#include "browse/views/DetailView.h"

#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>

class cRecordingSettings;
class cSendung;

// The detail page of the broadcast-like lists (guide entries, wish-list hits, programme tips,
// web-search results, local recordings): the row broadcast (the list row's item) and the shown
// broadcast (the row itself, or its part-th episode when the row groups several). SetId fills the
// page by the shown broadcast's status; the slots act on the broadcasts (play, plan locally or in
// the cloud, repeat, cancel, protect, delete, download) and bring the page and the lists up to
// date.
//
// Episode lists may hold empty entries for ids that no longer load: every action skips them,
// and positions in play lists count only the real ones.
//
// Thread: GUI thread only.
class BroadcastDetailView : public DetailView
{
    Q_OBJECT

public:
    static constexpr int DownloadRefreshMs = 2000;
    static constexpr int StopRefreshMs = 500;

    explicit BroadcastDetailView(QWidget *parent = nullptr);

    void SetId(int id, int part) override;
    void SetContentDBProgramm();
    void SetContentProgrammTipp();
    static QString AddFolgenToContentText(const QString &marker, const QString &text);

    cSendung *rowBroadcast() const { return m_rowSendung; }
    cSendung *shownBroadcast() const { return m_sendung; }
    bool isGroupRow() const { return m_groupRow; }
    QModelIndex rowIndex() const { return m_rowIndex; }
    const QTimer &downloadRefresh() const { return m_downloadRefresh; }

    // The texts of the info box, by the recording options.
    static QString formatText(const cRecordingSettings &settings);
    // The format of a recording as its file holds it ("MP3, 128 kbit/s", or WAV): an MP3
    // recording keeps the station's own packets, so the quality setting says nothing about
    // it. Empty when the file cannot be read or its format is not known.
    static QString recordedFormatText(const QString &file);
    static QString extensionText(const cRecordingSettings &settings);
    static QString splitText(int schneiden);
    // " (hh:mm:ss)", the hours not bounded at 24.
    static QString durationText(int seconds);
    // The time line of a broadcast that is no group row: start and length (recorded) or start
    // and end.
    static QString timeLine(const QString &datum, int dauer, int status);

public Q_SLOTS:
    void SetBild();
    void slotTimer();
    void slotAufnahmeEinstellungen();
    void slotRegelmaessigAufnehmen();
    void slotAufnahmeAbbrechen();
    void slotOpenFolder();
    void slotMoveToCloud();
    void slotSendungsEinstellungen();
    void slotWiedergebenSender();
    void slotWiedergebenCloud();
    void OnCloudDetailInfoReady();
    void slotWiedergeben();
    void slotProtect();
    void slotAddCategory();
    void slotDelete();
    void slotDownload();
    void slotGoHome();
    void slotRecommend();

protected:
    // Whether the page loads its broadcasts from the cloud store.
    virtual bool isCloudPage() const { return false; }
    void hideEvent(QHideEvent *event) override;

private:
    // The text and extra information of presentations 1 to 3 (others leave both alone); the
    // quoted headline of presentation 1 only when it has one unless `headlineAlways`.
    static void presentationTexts(
        const cSendung *s, bool headlineAlways, QString *text, QString *extra);
    // "Part n of m" of a broadcast of several parts.
    static QString episodeMarker(const cSendung *s);
    // The episodes grouped under the page's row that still exist; part n shows the n-th.
    QList<cSendung *> episodes() const;
    void fillInfo();
    void fillStatus();
    void fillActions();
    void loadOptions(cRecordingSettings &settings, bool cloud);
    // After the list changed under the page: the page's row is looked up again by its id.
    void followRow();
    // The page's slot ran a nested event loop: whether the page still shows what it showed.
    bool stillShows(int id, int part, cSendung *shown) const;

    bool m_groupRow = false;
    // Borrowed from the store's caches.
    cSendung *m_rowSendung = nullptr;
    cSendung *m_sendung = nullptr;
    // Follows the row while the list changes under the page (invalid once the row is gone).
    QPersistentModelIndex m_rowIndex;
    // While a cloud download of the shown broadcast runs, the page is rebuilt on its ticks.
    QTimer m_downloadRefresh;
    // The cloud recording whose file list was asked for; played when the answer comes, unless
    // the page has moved on.
    int m_pendingCloudPlay = 0;
};

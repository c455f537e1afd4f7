#pragma once

#include "browse/views/AbstractViewDelegate.h"

class cSendung;

// Paints a row of the broadcast, recording and cloud recording lists: picture, genre line, date
// and time, title, status marks and, for a row grouping several broadcasts, one line per episode
// (all when the row is unfolded, else the first). In the cloud groups (17, 18) every id is a
// cloud recording. The wish list and the programme tips (groups 11, 12) never show episodes.
//
// Thread: GUI thread only.
class BroadcastDelegate : public AbstractViewDelegate
{
    Q_OBJECT

public:
    // What the status marks of a row say.
    struct StatusFlags {
        bool recording = false; // R
        bool planned = false; // P
        bool finished = false; // F
        bool warning = false; // E
        bool shutdown = false; // N
        bool protectedMark = false; // K
        bool unseen = false; // U
        bool downloading = false; // D
    };

    explicit BroadcastDelegate(QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QList<QRect> smallHoverWidgetRects(const QModelIndex &index) const override;
    bool smallHoverWidgetRect(const QModelIndex &index, QRect &rect) const override;
    int numOpenParts(const QModelIndex &index) const override;
    int numParts(const QModelIndex &index) const override;
    bool hasParts(const QModelIndex &index) const override;

    // Paints the date text so that it ends at x; its width.
    int paintDateTime(QPainter *painter, cSendung *sendung, const QFontMetrics &metrics, int x,
        int y, bool small) const;
    void paintFolgen(
        QPainter *painter, bool open, QList<cSendung *> episodes, int x, int y, int width) const;
    QString getGenreZeile(cSendung *sendung) const;

    // "dd.MM.yyyy | HH:mm" (short: "dd.MM.yy | HH:mm"), then a recording's length
    // " (hh:mm:ss)" with the hours unbounded, or another item's end " - HH:mm".
    static QString dateTimeText(cSendung *sendung, bool small);
    // The marks of a single row (no episodes) or of a grouped row over its episodes.
    static StatusFlags statusFlags(cSendung *row, const QList<cSendung *> &episodes, bool grouped);
    // The status icon of a row's mark line, 0 for none.
    static int statusIcon(const StatusFlags &flags);

    // The broadcast (or, in the cloud groups, cloud recording) of an id from the caches.
    cSendung *lookup(int id) const;
    // The broadcasts grouped under a row that could be loaded; none in groups 11 and 12.
    QList<cSendung *> episodesOf(const QModelIndex &index) const;

private:
    bool showsEpisodes() const;
    bool cloudGroup() const;
    void paintMarks(QPainter *painter, cSendung *row, const QList<cSendung *> &episodes,
        bool grouped, int x0, int y0) const;
    QString titleLine(cSendung *row, bool grouped) const;
};

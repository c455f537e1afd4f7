#pragma once

#include "browse/views/AbstractListView.h"

class cSendung;

// The local recordings list (and the planned cloud recordings, group 18): a planned item opens
// its detail page, a recorded one plays, as a play list over every episode of its row; grouped
// rows unfold. Changes of recordings refresh the list while it is shown.
//
// Thread: GUI thread only.
class RecordingView : public AbstractListView
{
    Q_OBJECT

public:
    explicit RecordingView(QWidget *parent = nullptr);

    void handleHoverWidget(QRect &buttonRect, int id, QModelIndex &index, QWidget *parent) override;
    void handleSmallHoverWidget(
        QRect &partRect, int part, QModelIndex &index, QWidget *parent) override;
    void handleFolgeClicked(QModelIndex &index, int part) override;
    void handleOpenOption(QModelIndex &index) override;
    bool isOpen(const QModelIndex &index) override;

public Q_SLOTS:
    void handleLineClicked(const QModelIndex &index) override;
    void onRecordingChanged();

private:
    bool cloudRows() const;
    // The episodes of a row that are still there, in list order.
    QList<cSendung *> realEpisodes(const QModelIndex &index) const;
    // Opens the detail page of a planned item, else plays the row's episodes from episode
    // `episode` on (-1: the row itself, from the start).
    void playOrShow(const QModelIndex &index, cSendung *item, int episode);
};

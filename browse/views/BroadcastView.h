#pragma once

#include "browse/views/AbstractListView.h"

// The broadcast list: a row or one of its episodes opens the detail page; grouped rows unfold.
//
// Thread: GUI thread only.
class BroadcastView : public AbstractListView
{
    Q_OBJECT

public:
    explicit BroadcastView(QWidget *parent = nullptr);

    void handleHoverWidget(QRect &buttonRect, int id, QModelIndex &index, QWidget *parent) override;
    void handleSmallHoverWidget(
        QRect &partRect, int part, QModelIndex &index, QWidget *parent) override;
    void handleFolgeClicked(QModelIndex &index, int part) override;
    void handleOpenOption(QModelIndex &index) override;
    bool isOpen(const QModelIndex &index) override;

public Q_SLOTS:
    void handleLineClicked(const QModelIndex &index) override;
};

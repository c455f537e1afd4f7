#pragma once

#include "browse/views/AbstractListView.h"

// The cloud recordings list: rows and episodes that can be loaded open their detail page;
// grouped rows unfold.
//
// Thread: GUI thread only.
class CloudView : public AbstractListView
{
    Q_OBJECT

public:
    explicit CloudView(QWidget *parent = nullptr);

    void handleHoverWidget(QRect &buttonRect, int id, QModelIndex &index, QWidget *parent) override;
    void handleSmallHoverWidget(
        QRect &partRect, int part, QModelIndex &index, QWidget *parent) override;
    void handleFolgeClicked(QModelIndex &index, int part) override;
    void handleOpenOption(QModelIndex &index) override;
    bool isOpen(const QModelIndex &index) override;

public Q_SLOTS:
    void handleLineClicked(const QModelIndex &index) override;
};

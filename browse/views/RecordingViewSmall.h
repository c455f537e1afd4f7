#pragma once

#include "browse/views/AbstractListView.h"

// The compact recordings list of the recording-options panel: several rows can be selected, a
// click only selects or deselects, nothing opens over a row.
//
// Thread: GUI thread only.
class RecordingViewSmall : public AbstractListView
{
    Q_OBJECT

public:
    explicit RecordingViewSmall(QWidget *parent = nullptr);

    void handleOpenOption(QModelIndex &index) override;
    bool isOpen(const QModelIndex &index) override;

public Q_SLOTS:
    void onRecordingChanged();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool cloudRows() const;
};

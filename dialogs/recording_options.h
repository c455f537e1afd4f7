#pragma once

#include "browse/models/FilterManager.h"

#include <QPixmap>
#include <QWidget>

class Button;
class Label;
class ListModel;
class QAbstractItemView;

// The panel over the recordings lists in which the user marks recordings and deletes them in one
// go, one row per recording. Only finished recordings are deleted (local status 2, cloud states
// 6-14); planned and running ones are skipped. It shows itself when made, re-centres itself
// half a second after the browse screen was resized and deletes itself when closed.
//
// Thread: GUI thread only.
class recording_options : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PanelWidth = 500;
    static constexpr int PanelHeight = 400;
    static constexpr int ResizeDelayMs = 500;
    // Where the list area is smaller, the panel shrinks to fit it, down to this size.
    static constexpr int MinimumWidth = 300;
    static constexpr int MinimumHeight = 200;
    // The panel keeps this far from the list area's edges, and its top lies this far down
    // where there is room.
    static constexpr int AreaMargin = 4;
    static constexpr int TopOffset = 40;

    explicit recording_options(QWidget *parent);
    ~recording_options() override;

    FilterManager::Group group() const { return m_group; }
    QAbstractItemView *view() const { return m_view; }
    ListModel *model() const { return m_model; }
    Label *selectAllLabel() const { return m_selectAll; }
    Label *deleteLabel() const { return m_delete; }
    Button *closeButton() const { return m_close; }
    // Where the panel belongs in its parent: over the browse screen's list area, as large as
    // it fits there (at most PanelWidth x PanelHeight).
    QRect homeRect() const;
    QPoint homePosition() const;

public Q_SLOTS:
    void onParentResize();
    void onResize();
    void onDelete();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void initialize();
    void closeOtherDialogs();
    void fitIntoHome();
    void createBackgroundImage();
    void runSelect();

    FilterManager::Group m_group = FilterManager::NoGroup;
    QString m_select;
    QAbstractItemView *m_view = nullptr;
    ListModel *m_model = nullptr;
    Label *m_header = nullptr;
    Button *m_close = nullptr;
    Label *m_selectAll = nullptr;
    Label *m_delete = nullptr;
    QPixmap m_background;
};

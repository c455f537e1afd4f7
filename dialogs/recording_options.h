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

    explicit recording_options(QWidget *parent);
    ~recording_options() override;

    FilterManager::Group group() const { return m_group; }
    QAbstractItemView *view() const { return m_view; }
    ListModel *model() const { return m_model; }
    Label *selectAllLabel() const { return m_selectAll; }
    Label *deleteLabel() const { return m_delete; }
    Button *closeButton() const { return m_close; }
    // Where the panel belongs in its parent.
    QPoint homePosition() const;

public Q_SLOTS:
    void onParentResize();
    void onResize();
    void onDelete();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void initialize();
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

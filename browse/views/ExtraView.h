#pragma once

#include "browse/models/FilterManager.h"

#include <QTimer>
#include <QWidget>

class Button;
class FilterDelegate;
class Label;
class LineEdit;
class QTreeView;

// The filter pane between the navigation tree and the result list: the search line, the filter
// tree of the current list group between its two scroll buttons, the result count, the
// cloud-status widget and the web-search options. showFilterGroup() starts every list-group
// switch of the browse panel.
//
// Thread: GUI thread only.
class ExtraView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PaneWidth = 113;
    static constexpr int TreeWidth = 112;
    static constexpr int ScrollRepeatMs = 100;

    // The one pane, made without parent on first use. Stays lazy: a part of the browse screen
    // (its filter pane), made when the screen or the navigation tree first needs it.
    static ExtraView *instance();
    static bool exists();
    ~ExtraView() override;

    void showFilterGroup(FilterManager::Group group);
    // Whether the cloud account is connected (the cloud-status widget's answer).
    bool isCloudOnline() const;

    // "1.234.567": counts read with German grouping.
    static QString groupedCount(int count);

    LineEdit *searchLine() const { return m_search; }
    QTreeView *filterTree() const { return m_tree; }
    Button *scrollUpButton() const { return m_up; }
    Button *scrollDownButton() const { return m_down; }
    Label *resultCountLabel() const { return m_count; }
    QWidget *cloudStatusWidget() const { return m_cloudStatus; }
    QWidget *webSearchOptionsWidget() const { return m_webSearchOptions; }
    QTimer *scrollTimer() { return &m_scrollTimer; }

public Q_SLOTS:
    void onResultCountChanged(int count);
    void scrollUp();
    void scrollDown();
    void slotUpDownFilter();
    void slotDoScrollUpDown();
    void slotStopScrollUpDown();
    void slotValueChanged(int value);
    void slotRangeChanged(int minimum, int maximum);

private:
    explicit ExtraView(QWidget *parent = nullptr);
    void loadTreeStyle(FilterManager::Group group);

    QTimer m_scrollTimer;
    LineEdit *m_search = nullptr;
    QTreeView *m_tree = nullptr;
    FilterDelegate *m_delegate = nullptr;
    Button *m_up = nullptr;
    Button *m_down = nullptr;
    Label *m_count = nullptr;
    QWidget *m_cloudStatus = nullptr;
    QWidget *m_webSearchOptions = nullptr;
};

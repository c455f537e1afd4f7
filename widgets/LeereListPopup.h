#pragma once

#include "browse/models/FilterManager.h"

#include <QWidget>

class Label;
class QVBoxLayout;

// The centred text that stands in for an empty result list. Links open in the desktop's
// browser, for http and https only.
//
// Thread: GUI thread only.
class LeereListPopup : public QWidget
{
    Q_OBJECT

public:
    LeereListPopup(FilterManager::Group group, QWidget *parent);
    ~LeereListPopup() override;

    // The translated empty-list text of a group.
    static QString textFor(FilterManager::Group group);
    Label *textLabel() const { return m_label; }

private:
    Label *m_label = nullptr;
    QVBoxLayout *m_layout = nullptr;
};

#pragma once

#include "browse/models/FilterManager.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

class Label;

// The first-steps panel of a list group: title, explanation and picture, centred over the
// browse screen's content area (10 pixels below the middle) and re-centred half a second after
// the browse screen was resized. A group without a first-steps page gets picture 0, and the
// browse screen discards the panel. Links open in the desktop's browser, for http and https
// only.
//
// Thread: GUI thread only.
class FirstHelpPopup : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PanelWidth = 416;
    static constexpr int PanelHeight = 266;
    static constexpr int ResizeDelayMs = 500;

    FirstHelpPopup(FilterManager::Group group, QWidget *parent);

    // The translated text and the picture of a group; an empty text and 0 for a group without a
    // first-steps page.
    static QString textFor(FilterManager::Group group);
    static int pictureFor(FilterManager::Group group);

    // The group's picture resource, 0 when the group has no first-steps page.
    int picture = 0;

    int pictureWidth() const { return m_pictureWidth; }
    QString text() const { return m_text; }
    Label *titleLabel() const { return m_title; }
    Label *bodyLabel() const { return m_body; }
    FilterManager::Group group() const { return m_group; }

public Q_SLOTS:
    void onParentResize();
    void onResize();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void initialize();
    void createBackgroundImage();

    int m_pictureWidth = 0;
    Label *m_title = nullptr;
    Label *m_body = nullptr;
    QString m_text;
    QPixmap m_background;
    FilterManager::Group m_group;
};

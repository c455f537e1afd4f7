#pragma once

#include "dialogs/CloudStatusBig.h"

#include <QPointer>
#include <QWidget>

class Label;
class cloudStatusImg;

// The cloud indicator of the filter pane: a title and a bar of the account's used and planned
// recording time. Its online state (a quota above 0 last applied to the bar) is the one answer
// to "is the cloud account connected" for the whole program (accountOnline()). A click opens the
// cloud popup, at most one at a time from here.
//
// Thread: GUI thread only.
class cloudStatus : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Width = 115;
    static constexpr int Height = 60;
    static constexpr int TitleFont = 47;

    explicit cloudStatus(QWidget *parent);
    ~cloudStatus() override;

    bool isOnline() const;
    // The indicator made last that still exists, null before the filter pane built one.
    static cloudStatus *current();
    // The program's online test: the indicator's answer, or, before there is an indicator, the
    // same rule applied to the stored figures.
    static bool accountOnline();

    Label *title() const { return m_title; }
    cloudStatusImg *bar() const { return m_bar; }
    CloudStatusBig *openPopup() const { return m_popup; }

public Q_SLOTS:
    void OnStatusChanged();
    void OnClicked();
    void bigStatusDestroyed(QObject *object = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    Label *m_title = nullptr;
    cloudStatusImg *m_bar = nullptr;
    // The popup this indicator opened; null again once it is gone.
    QPointer<CloudStatusBig> m_popup;
};

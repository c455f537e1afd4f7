#pragma once

#include "recording/RecordingNotices.h"

// The recording side's notices as message popups over the given widget, or over the main
// window when none is given, and the shut-down countdown as its dialog over the main window.
//
// Thread: GUI thread only (RecordingNotices::notify queues other threads' notices there).
class RecordingNoticesPopups : public RecordingNotices
{
public:
    void showNotice(const QString &title, const QString &text, int type, QObject *parent) override;
    void showShutdownCountdown(ShutdownCountdown *countdown) override;
};

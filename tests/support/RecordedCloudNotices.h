#pragma once

// Header-only, since it derives from a class of the main library, which the support library does
// not link.

#include "recording/CloudNotices.h"

#include <QStringList>

namespace velmora::test
{

// Keeps what the cloud side would show, one line each: "popup <type> <seconds> <big> <title> |
// <text>", "login", "splash", "auth", "unknown", "refresh", and counts repaints. `online` is what
// isOnline() answers. Install it with CloudNotices::install; GUI thread only.
class RecordedCloudNotices : public CloudNotices
{
public:
    QStringList calls;
    int repaints = 0;
    bool online = true;

    void showPopup(
        const QString &title, const QString &text, int type, int seconds, bool big) override
    {
        calls << QStringLiteral("popup %1 %2 %3 %4 | %5")
                     .arg(QString::number(type), QString::number(seconds),
                         big ? QStringLiteral("big") : QStringLiteral("small"), title, text);
    }
    bool isOnline() override { return online; }
    void openCloudLogin(cSendung *) override { calls << QStringLiteral("login"); }
    void showSplashCloudDownload(cFileInCloud *) override { calls << QStringLiteral("splash"); }
    void cloudAuthenticationFailed() override { calls << QStringLiteral("auth"); }
    void unknownCloudError() override { calls << QStringLiteral("unknown"); }
    void updateCloudRecordings() override { calls << QStringLiteral("refresh"); }
    void repaintList() override { ++repaints; }
};

} // namespace velmora::test

#pragma once

#include "recording/CloudNotices.h"

#include <QCoreApplication>

// The cloud side's notices as message popups over the browse screen's content area (or the main
// window): plain and big notices, and the two failures a cloud answer can report. The splash of
// a download and the repaint of the list go to the shell. The account check asks the cloud
// indicator, and the login opens over the browse screen; the list refresh stays with the plain
// notices.
//
// Thread: GUI thread only.
class CloudNoticesPopups : public CloudNotices
{
    Q_DECLARE_TR_FUNCTIONS(CloudNoticesPopups)

public:
    void showPopup(
        const QString &title, const QString &text, int type, int seconds, bool big) override;
    bool isOnline() override;
    void openCloudLogin(cSendung *retry) override;
    void showSplashCloudDownload(cFileInCloud *file) override;
    void cloudAuthenticationFailed() override;
    void unknownCloudError() override;
    void repaintList() override;

private:
    static QWidget *parentWidget();
};

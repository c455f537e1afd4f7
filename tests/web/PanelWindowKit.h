#pragma once

// The real main window with the program's web views, past the first-run wizard, its web panel
// open or rolled up as the last run left it; for the tests of the web panel.

#include "../shell/PlayerWindowKit.h"

#include "store/Database.h"
#include "web/Browser.h"

#include <QUrl>

namespace velmora::test
{

// Prepares and shows the window; check QTest::currentTestFailed() afterwards.
inline void showPanelWindow(PlayerWindowKit &kit, QObject *test, bool panelOpen)
{
    Browser::installAsPanelView();
    kit.prepare(test);
    if (QTest::currentTestFailed())
        return;
    kit.installHosts();
    Database *db = Database::instance();
    db->SetDBSettings(QStringLiteral("ErsterStart"), QStringLiteral("1"), true);
    db->SetDBSettings(QStringLiteral("ExtraScreenBrowserExpanded"),
        panelOpen ? QStringLiteral("true") : QStringLiteral("false"), true);
    kit.showWindow();
}

// The requests for the panel's page that the service double received.
inline int pageRequests(const PlayerWindowKit &kit, const QUrl &address)
{
    const QByteArray wanted = address.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    int count = 0;
    for (const ServiceRequest &request : kit.service.requests())
        count += request.method == "GET" && request.path == wanted;
    return count;
}

} // namespace velmora::test

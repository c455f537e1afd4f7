#include "playback/ApplicationClosing.h"

#include <QCoreApplication>

#include <mutex>

ApplicationClosing *ApplicationClosing::instance()
{
    static ApplicationClosing *closing = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        closing = new ApplicationClosing();
        if (QCoreApplication *app = QCoreApplication::instance())
            closing->moveToThread(app->thread());
    });
    return closing;
}

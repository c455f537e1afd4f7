#pragma once

#include <QObject>

// Says that the close of the main window goes ahead, so that every channel player stops and
// ends its recording. The main window announces it; the channel players listen.
//
// Thread: lives in the GUI thread, where announce() is called; listeners in other threads get
// the signal queued.
class ApplicationClosing : public QObject
{
    Q_OBJECT

public:
    // The one the application object made, in the application's thread. Stays reached this way:
    // every channel player connects to it from its own thread. Without an application object
    // (tests of one part) the first call makes one that lasts to the process's end.
    static ApplicationClosing *instance();
    // The one that exists, else null (never creates it).
    static ApplicationClosing *existing();

    // Made by the application object in the GUI thread before any channel player; one at a time.
    ApplicationClosing();
    ~ApplicationClosing() override;

    void announce() { Q_EMIT closingApp(); }

Q_SIGNALS:
    void closingApp();
};

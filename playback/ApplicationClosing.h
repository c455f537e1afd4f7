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
    // Made on first use in the application's thread; kept for the run.
    static ApplicationClosing *instance();

    void announce() { Q_EMIT closingApp(); }

Q_SIGNALS:
    void closingApp();

private:
    ApplicationClosing() = default;
};

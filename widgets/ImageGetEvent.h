#pragma once

#include <QEvent>
#include <QString>

// A deferred lookup of a picture by URL that the picture cache posts to itself, so a paint that
// misses the cache never waits for the disk.
class ImageGetEvent : public QEvent
{
public:
    // The first user event type; the level display's event shares the number but goes to
    // another receiver.
    static constexpr QEvent::Type EventType = QEvent::Type(1000);

    ImageGetEvent(const QString &url, bool logo)
        : QEvent(EventType)
        , url(url)
        , logo(logo)
    {
    }

    QString url;
    bool logo;
};

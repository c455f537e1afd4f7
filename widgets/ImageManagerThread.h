#pragma once

#include <QString>
#include <QThread>

class ImageManager;
class cInternet;

// Loads one station's logo in a thread of its own: from the cache's URL pictures, else from the
// store's `logos` table, else by downloading it. Whatever happens it hands the cache a picture
// for the station (the default one when there is none), which ends the station's pending state,
// and then ends; the cache deletes it once its thread has finished.
//
// Thread: the object belongs to the GUI thread, which sets `id` before start(); run() and
// loaded() work in the loader's own thread, with the store's connection for that thread.
class ImageManagerThread : public QThread
{
    Q_OBJECT

public:
    explicit ImageManagerThread(ImageManager *cache);

    unsigned int id = 0;

public Q_SLOTS:
    // The download's answer, in the loader's thread.
    void loaded(int request);

protected:
    void run() override;

private:
    // True when the station's logo was found without downloading.
    bool loadStored();
    ImageManager *m_cache;
    QString m_logoUrl;
    cInternet *m_request = nullptr;
};

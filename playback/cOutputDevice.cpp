/*
 * Gives the optional hooks of an output device neutral defaults: they do nothing or return 0 or an
 * empty path. A concrete device overrides those it needs; AddData() and the other pure virtual
 * methods it must supply itself.
 */
#include "playback/cOutputDevice.h"

cOutputDevice::cOutputDevice(QObject *parent)
    : QObject(parent)
{
}

cOutputDevice::~cOutputDevice() = default;

int cOutputDevice::Init(QString)
{
    return 0;
}

int cOutputDevice::Start(long long, int)
{
    return 0;
}

int cOutputDevice::Stop()
{
    return 0;
}

int cOutputDevice::Pause()
{
    return 0;
}

int cOutputDevice::Resume()
{
    return 0;
}

void cOutputDevice::LockDevice() { }

void cOutputDevice::UnlockDevice() { }

void cOutputDevice::DeInit() { }

qint64 cOutputDevice::GetAktFileSize()
{
    return 0;
}

qint64 cOutputDevice::GetAktFileTime()
{
    return 0;
}

void cOutputDevice::SetNewFileName(QString) { }

QString cOutputDevice::GetAktFilePath() const
{
    return QString();
}

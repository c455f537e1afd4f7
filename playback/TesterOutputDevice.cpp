#include "playback/TesterOutputDevice.h"

#include "playback/AudioEngineOwner.h"
#include "playback/CAudioPlay.h"
#include "playback/engine/MAC_Streamer.h"

TesterOutputDevice::TesterOutputDevice(QObject *parent)
    : cOutputDevice(parent)
{
    m_dataKey = KeyPcm;
}

void TesterOutputDevice::AddData()
{
    if (!m_audioPlay || !m_streamer)
        return;
    if (AudioEngineOwner *owner = m_audioPlay->owner())
        owner->OnTimeChange(int(m_streamer->mPlayedSeconds), int(m_streamer->mDurationSeconds));
}

void TesterOutputDevice::SetCPlay(CAudioPlay *audioPlay)
{
    m_audioPlay = audioPlay;
}

void TesterOutputDevice::Init() { }

void TesterOutputDevice::Reset() { }

void TesterOutputDevice::WaitForDeviceFinished() { }

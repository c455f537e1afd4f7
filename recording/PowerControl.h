#pragma once

// What the recording side asks of the machine's power: switching it off after a recording, and
// keeping it awake while one runs. The program's own implementation talks to logind
// (LogindPowerControl); tests install a recorder of their own.
//
// Thread: GUI thread. install() belongs to start-up and tests.
class PowerControl
{
public:
    virtual ~PowerControl();

    // Ask the system to power off now.
    virtual void SystemShutdown() = 0;
    // Whether a recording runs now: while one does, the machine must not idle into sleep.
    // The recording clock's question, every second, sets it.
    virtual void setKeepAwake(bool recording);

    // The installed implementation (not owned), else the program's logind one on the system
    // bus, made on the first call and living as long as the application object.
    static PowerControl *installed();
    // Null brings the program's own back.
    static void install(PowerControl *control);
};

#pragma once

// Powers the computer off when a recording asked for it. The desktop integration installs the
// implementation over logind; until then the plain one only writes a log line, so nothing here
// can switch a machine off by accident (tests install a recorder of their own).
//
// Thread: GUI thread. install() belongs to start-up and tests.
class PowerControl
{
public:
    virtual ~PowerControl();

    // Ask the system to power off now.
    virtual void SystemShutdown();

    // The installed implementation (not owned), else the logging one.
    static PowerControl *installed();
    // Null brings the logging one back.
    static void install(PowerControl *control);
};

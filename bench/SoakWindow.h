#pragma once

// The window run of bench_soak: the real main window plays, then plays and records, a loopback
// station; prints each run's memory growth per hour. Answers the program's exit code. Must be
// called before any application object exists (it makes its own).
int runWindowSoak(int argc, char **argv);

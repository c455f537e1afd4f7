#pragma once

#include <QLoggingCategory>

// One logging category per subsystem, so that one of them can be traced or silenced alone, e.g.
//   QT_LOGGING_RULES="velmora.*.debug=false;velmora.playback.debug=true"
// Each folder logs under its own: store/ under lcStore, playback/ (with its engine) under
// lcPlayback, and so on. The diagnostic log file (store/Log) writes its lines whatever the rules
// say; its echo on the debug output goes under lcLog.
Q_DECLARE_LOGGING_CATEGORY(lcCore)
Q_DECLARE_LOGGING_CATEGORY(lcLog)
Q_DECLARE_LOGGING_CATEGORY(lcStore)
Q_DECLARE_LOGGING_CATEGORY(lcService)
Q_DECLARE_LOGGING_CATEGORY(lcPlayback)
Q_DECLARE_LOGGING_CATEGORY(lcRecording)
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)
Q_DECLARE_LOGGING_CATEGORY(lcBrowse)
Q_DECLARE_LOGGING_CATEGORY(lcDialogs)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcShell)
Q_DECLARE_LOGGING_CATEGORY(lcSkin)
Q_DECLARE_LOGGING_CATEGORY(lcWeb)
Q_DECLARE_LOGGING_CATEGORY(lcTimer)

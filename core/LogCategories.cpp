#include "core/LogCategories.h"

// Defined once, in the library every program and helper links.
Q_LOGGING_CATEGORY(lcCore, "velmora.core")
Q_LOGGING_CATEGORY(lcLog, "velmora.log")
Q_LOGGING_CATEGORY(lcStore, "velmora.store")
Q_LOGGING_CATEGORY(lcService, "velmora.service")
Q_LOGGING_CATEGORY(lcPlayback, "velmora.playback")
Q_LOGGING_CATEGORY(lcRecording, "velmora.recording")
Q_LOGGING_CATEGORY(lcWidgets, "velmora.widgets")
Q_LOGGING_CATEGORY(lcBrowse, "velmora.browse")
Q_LOGGING_CATEGORY(lcDialogs, "velmora.dialogs")
Q_LOGGING_CATEGORY(lcSettings, "velmora.settings")
Q_LOGGING_CATEGORY(lcShell, "velmora.shell")
Q_LOGGING_CATEGORY(lcSkin, "velmora.skin")
Q_LOGGING_CATEGORY(lcWeb, "velmora.web")
Q_LOGGING_CATEGORY(lcTimer, "velmora.timer")

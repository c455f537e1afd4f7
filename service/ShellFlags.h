#pragma once

#include <atomic>

// The message popup a request's creator may park on the request object (cInternet::attachedPopup);
// the service layer only carries the pointer and never needs the widget itself.
class PlayerPopup;

// Flags of the application shell that threads of the service layer and the playback engines
// read. Any thread may read and write them.
struct ShellFlags {
    // Set once by the GUI thread when the start-up splash page has closed; the synchronisation
    // thread polls it before it starts the catalogue requests.
    static inline std::atomic<bool> splashClosed {false};
    // True while a usage report is in flight; the channel players start no second one meanwhile.
    static inline std::atomic<bool> playInfoPending {false};
};

#pragma once

// What a skin plug-in (or the player itself, module id "0") reports about its version: the record
// of the plug-in contract, kept here so that the store and the service, which write and send it,
// need nothing of the contract's other, window-side records.

#include <QString>

struct skin_version {
    QString version; // three decimal numbers joined by "."
    QString modulId; // the edition's id towards the service; one version_info row per id
    QString name; // display name
};

#pragma once

#include "browse/models/FilterManager.h"

#include <QList>
#include <QString>

// What the list models ask of the browse screen and of the main window: the hints shown over an
// empty list, the skin's navigation selects, the navigation tree's current item (for spoken
// descriptions) and the two questions about stored broadcasts. The browse screen
// (PlayerExtraScreen) answers them and installs itself when it is made; the two questions it
// leaves to the store answers below. Before the screen exists (model tests, threads that refresh
// a list early) the base answers: no hints, no skin selects, no navigation item. Tests install a
// recording fake.
//
// Thread: GUI thread only.
class BrowseScreenHooks
{
public:
    virtual ~BrowseScreenHooks() = default;

    // The installed hooks, or the default ones; never null.
    static BrowseScreenHooks *current();
    // Installs `hooks` (the caller keeps ownership); null restores the default.
    static void install(BrowseScreenHooks *hooks);

    virtual void showFirstHelp(FilterManager::Group group);
    virtual void showLeereListPopup(FilterManager::Group group);
    virtual void hideLeereListPopup();
    // The select of the skin's navigation entry for `group`, empty when it has none.
    virtual QString getSkinDependNaviSelect(FilterManager::Group group);
    // A parameter of the skin's main view (such as "channel_list"), empty when it has none.
    virtual QString skinParameter(const QString &name);
    // The skin's "channel_list" as channel ids: parts that are empty or no integer are dropped,
    // so nothing but numbers reaches a select.
    QList<int> skinChannelIds();
    // The texts of the navigation tree's current item and of its parent; empty when there is
    // none.
    virtual QString navigationItemText();
    virtual QString navigationParentText();
    // A wish list or a planned recording exists.
    virtual bool hasProgrammDefined();
    // A recording is running or done.
    virtual bool hasRecordings();
};

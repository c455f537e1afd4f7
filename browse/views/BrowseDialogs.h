#pragma once

#include <QString>

class QWidget;

// What the browse area opens of the dialogs and settings pages: the own-station, own-podcast and
// wish-list dialogs, the wish-list deletion, the broadcast search, the recording options, the
// settings panel of the options pane, and the cloud-status and web-search widgets of the filter
// pane. The default opens the real dialogs and widgets; tests install a recording stand-in.
//
// Thread: GUI thread only.
class BrowseDialogs
{
public:
    virtual ~BrowseDialogs() = default;

    // The installed implementation, or the logging default; never null.
    static BrowseDialogs *current();
    // Installs `dialogs` (the caller keeps ownership); null restores the default.
    static void install(BrowseDialogs *dialogs);

    // The dialogs of the action labels, over `parent` (the browse screen's popup parent); each
    // manages its own lifetime.
    virtual void openNewStation(QWidget *parent);
    virtual void openNewPodcast(QWidget *parent);
    virtual void openNewWishList(QWidget *parent);
    // Deletes the wish-list rule `id` and its matches, without a result notice.
    virtual void deleteWishList(int id);
    // Opens the broadcast search dialog unless it is open already.
    virtual void openBroadcastSearch();
    // The recording-options pane over the main window.
    virtual void openRecordingOptions(QWidget *mainWindow);

    // The settings panel of the options pane and the page it shows (a settings page id).
    virtual QWidget *createSettingsPanel(QWidget *parent);
    virtual void showSettings(QWidget *panel, int pageId);

    // The filter pane's cloud-status widget: whether the cloud account is connected, and its
    // click (the cloud account and storage dialog).
    virtual QWidget *createCloudStatus(QWidget *parent);
    virtual bool isCloudOnline();
    virtual void openCloudDialog(QWidget *cloudStatus);
    // The filter pane's panel with the options of the last broadcast web search.
    virtual QWidget *createWebSearchOptions(QWidget *parent);

protected:
    // One log line for a request the default cannot carry out.
    static void logRequest(const QString &what);
};

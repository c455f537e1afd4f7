/*
 * Opens the dialogs and creates the widgets the browse area asks for, behind one replaceable
 * object. Callers go through current(), which returns the installed object or a built-in default.
 * The methods here are that default and hand each request to the real dialog class. Widgets made
 * here come back to callers as plain QWidget pointers, so methods that take one back cast it
 * first.
 */
#include "browse/views/BrowseDialogs.h"

#include "core/LogCategories.h"
#include "dialogs/DialogOpener.h"
#include "dialogs/NewWishList.h"
#include "dialogs/cloudStatus.h"
#include "dialogs/recording_options.h"
#include "dialogs/webSearchOptions.h"
#include "dialogs/web_search.h"
#include "recording/CloudNotices.h"
#include "settings/PreferenceWidget.h"

#include <QDebug>
#include <QWidget>

namespace
{
// Not owned; null means the built-in default is in use.
BrowseDialogs *g_installed = nullptr;
} // namespace

BrowseDialogs *BrowseDialogs::current()
{
    static BrowseDialogs defaults;
    return g_installed ? g_installed : &defaults;
}

// Whoever installs an object must install null or another one before deleting it, or current()
// would return a dangling pointer.
void BrowseDialogs::install(BrowseDialogs *dialogs)
{
    g_installed = dialogs;
}

void BrowseDialogs::logRequest(const QString &what)
{
    qCInfo(lcBrowse).noquote() << "browse dialog requested:" << what;
}

void BrowseDialogs::openNewStation(QWidget *parent)
{
    DialogOpener::newStation(0, parent);
}

void BrowseDialogs::openNewPodcast(QWidget *parent)
{
    DialogOpener::newPodcast(0, parent);
}

void BrowseDialogs::openNewWishList(QWidget *parent)
{
    auto *dialog = new NewWishList(parent);
    dialog->init();
    dialog->show();
    // Comes after show(), so that the focus is set in a visible dialog.
    dialog->initFocus();
}

void BrowseDialogs::deleteWishList(int id)
{
    NewWishList::deleteWishList(id, false);
}

// Fetching the instance is all it takes to open the dialog; the returned value is not needed.
void BrowseDialogs::openBroadcastSearch()
{
    web_search::instance();
}

void BrowseDialogs::openRecordingOptions(QWidget *mainWindow)
{
    // Shows itself and goes when closed.
    new recording_options(mainWindow);
}

QWidget *BrowseDialogs::createSettingsPanel(QWidget *parent)
{
    return new PreferenceWidget(parent);
}

// A null panel or one of another class is ignored, as in openCloudDialog().
void BrowseDialogs::showSettings(QWidget *panel, int pageId)
{
    if (auto *settings = qobject_cast<PreferenceWidget *>(panel))
        settings->showSettings(pageId);
}

QWidget *BrowseDialogs::createCloudStatus(QWidget *parent)
{
    return new cloudStatus(parent);
}

bool BrowseDialogs::isCloudOnline()
{
    return CloudNotices::installed()->isOnline();
}

void BrowseDialogs::openCloudDialog(QWidget *status)
{
    if (auto *indicator = qobject_cast<cloudStatus *>(status))
        indicator->OnClicked();
}

QWidget *BrowseDialogs::createWebSearchOptions(QWidget *parent)
{
    return new webSearchOptions(parent);
}

/*
 * Creates dialogs and takes them through a fixed order: construct, init(), show(), then the focus
 * where there is a field for it. Most go through the two templates below; a dialog that needs a
 * value set in between spells out the step that differs.
 */
#include "dialogs/DialogOpener.h"

#include "dialogs/AufnahmeEinstellungen.h"
#include "dialogs/ManuellAufnahme.h"
#include "dialogs/NewPodcasts.h"
#include "dialogs/NewStation.h"
#include "dialogs/RegularRecording.h"
#include "recording/cSendung.h"

namespace
{

template<class Dialog> Dialog *shown(Dialog *dialog)
{
    dialog->init();
    dialog->show();
    return dialog;
}

// The dialogs with an entry field start with the cursor in it.
template<class Dialog> Dialog *focused(Dialog *dialog)
{
    // The focus is set after show(), once the dialog is visible.
    shown(dialog)->initFocus();
    return dialog;
}

} // namespace

NewCategory *DialogOpener::newCategory(int id, NewCategory::CategoryTyp kind, QWidget *parent)
{
    return shown(new NewCategory(id, kind, parent));
}

RecommendStation *DialogOpener::recommend(
    int id, RecommendStation::RecommendStationTyp kind, QWidget *parent)
{
    return shown(new RecommendStation(id, kind, parent));
}

ManuellAufnahme *DialogOpener::manualRecording(int stationId, int itemId, QWidget *parent)
{
    auto *dialog = new ManuellAufnahme(stationId, parent);
    dialog->init();
    // Has to follow init(): setSendungId() writes into the entry fields, which exist only after
    // the content is built. It comes before show(), so the dialog appears already filled.
    if (itemId != 0)
        dialog->setSendungId(itemId);
    dialog->show();
    return dialog;
}

NewStation *DialogOpener::newStation(int ownId, QWidget *parent)
{
    return focused(new NewStation(ownId, parent));
}

NewPodcasts *DialogOpener::newPodcast(int podcastId, QWidget *parent)
{
    return focused(new NewPodcasts(podcastId, parent));
}

AufnahmeEinstellungen *DialogOpener::recordingOptions(
    const QList<int> &ids, bool group, QWidget *parent)
{
    return shown(new AufnahmeEinstellungen(ids, group, parent));
}

RegularRecording *DialogOpener::regularRecording(int itemId, bool cloud, QWidget *parent)
{
    auto *dialog = new RegularRecording(itemId, parent);
    // Set before init(), so that the flag already tells which kind of id itemId is when the dialog
    // initialises.
    dialog->isCloudRecording = cloud;
    return shown(dialog);
}

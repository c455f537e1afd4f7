#include "dialogs/DialogOpener.h"

#include "dialogs/AufnahmeEinstellungen.h"
#include "dialogs/ManuellAufnahme.h"
#include "dialogs/NewPodcasts.h"
#include "dialogs/NewStation.h"
#include "dialogs/RegularRecording.h"
#include "recording/cSendung.h"

NewCategory *DialogOpener::newCategory(int id, NewCategory::CategoryTyp kind, QWidget *parent)
{
    auto *dialog = new NewCategory(id, kind, parent);
    dialog->init();
    dialog->show();
    return dialog;
}

RecommendStation *DialogOpener::recommend(
    int id, RecommendStation::RecommendStationTyp kind, QWidget *parent)
{
    auto *dialog = new RecommendStation(id, kind, parent);
    dialog->init();
    dialog->show();
    return dialog;
}

ManuellAufnahme *DialogOpener::manualRecording(int stationId, int itemId, QWidget *parent)
{
    auto *dialog = new ManuellAufnahme(stationId, parent);
    dialog->init();
    if (itemId != 0)
        dialog->setSendungId(itemId);
    dialog->show();
    return dialog;
}

NewStation *DialogOpener::newStation(int ownId, QWidget *parent)
{
    auto *dialog = new NewStation(ownId, parent);
    dialog->init();
    dialog->show();
    dialog->initFocus();
    return dialog;
}

NewPodcasts *DialogOpener::newPodcast(int podcastId, QWidget *parent)
{
    auto *dialog = new NewPodcasts(podcastId, parent);
    dialog->init();
    dialog->show();
    dialog->initFocus();
    return dialog;
}

AufnahmeEinstellungen *DialogOpener::recordingOptions(
    const QList<int> &ids, bool group, QWidget *parent)
{
    auto *dialog = new AufnahmeEinstellungen(ids, group, parent);
    dialog->init();
    dialog->show();
    return dialog;
}

RegularRecording *DialogOpener::regularRecording(int itemId, bool cloud, QWidget *parent)
{
    auto *dialog = new RegularRecording(itemId, parent);
    dialog->isCloudRecording = cloud;
    dialog->init();
    dialog->show();
    return dialog;
}

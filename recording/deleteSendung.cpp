/*
 * Passes a menu choice on to the borrowed cSendung and then schedules the action object for
 * deletion. Deleting a local recording and changing its protection end in a popup through
 * RecordingNotices, while the two planning slots show none themselves.
 */
#include "recording/deleteSendung.h"

#include "recording/RecordingNotices.h"
#include "recording/cSendung.h"

deleteSendung::deleteSendung(cSendung *sendung, QObject *popupParent, QObject *parent)
    : QObject(parent)
    , m_item(sendung)
    , m_popupParent(popupParent)
{
}

void deleteSendung::DoDelete()
{
    if (!m_item)
        return;
    // Read before DeleteRecording(), so the choice of notice below does not touch the item after
    // its deletion.
    const bool cloud = m_item->m_isCloud;
    const bool ok = m_item->DeleteRecording();
    // A cloud deletion is answered by the service later, with its own notice.
    if (!cloud) {
        if (ok)
            RecordingNotices::installed()->showNotice(tr("TEXT_POPUP_DELETE_OK_TITEL"),
                tr("TEXT_POPUP_DELETE_OK_TEXT"), RecordingNotices::PopupNotice, m_popupParent);
        else
            RecordingNotices::installed()->showNotice(tr("TEXT_POPUP_DELETE_FAIL_TITEL"),
                tr("TEXT_POPUP_DELETE_FAIL_TEXT"), RecordingNotices::PopupFailure, m_popupParent);
    }
    // Deferred because the slot may have been called by a signal that is still being delivered;
    // the object goes once control is back in the event loop.
    deleteLater();
}

void deleteSendung::DoCloudRecording()
{
    if (!m_item)
        return;
    m_item->DoCloudRecording();
    deleteLater();
}

void deleteSendung::DoRecording()
{
    if (!m_item)
        return;
    m_item->DoRecording();
    deleteLater();
}

void deleteSendung::DoSchuetzen(bool flag)
{
    if (!m_item)
        return;
    m_item->SchuetzeAufnahme(flag);
    if (flag)
        RecordingNotices::installed()->showNotice(tr("TEXT_POPUP_PROTECT_OFF_TITEL"),
            tr("TEXT_POPUP_PROTECT_OFF_TEXT"), RecordingNotices::PopupNotice, m_popupParent);
    else
        RecordingNotices::installed()->showNotice(tr("TEXT_POPUP_PROTECT_ON_TITEL"),
            tr("TEXT_POPUP_PROTECT_ON_TEXT"), RecordingNotices::PopupNotice, m_popupParent);
    deleteLater();
}

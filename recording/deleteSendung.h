#pragma once

#include <QObject>
#include <QPointer>

class cSendung;

// A one-shot action of the row menus on one broadcast: delete it, protect or unprotect it, or
// plan it, and tell the user the result. The menu creates it, connects an answer of its question
// popup to a slot (or calls one), and the slot that acts deletes the object afterwards. Without
// a broadcast a slot does nothing at all.
//
// Thread: GUI thread.
class deleteSendung : public QObject
{
    Q_OBJECT

public:
    // `sendung` is borrowed from the store's caches; the notices show over `popupParent` (a
    // widget, or null for the main window).
    deleteSendung(cSendung *sendung, QObject *popupParent, QObject *parent = nullptr);

public Q_SLOTS:
    void DoDelete();
    // Orders the broadcast as a cloud recording (its result arrives at the broadcast).
    void DoCloudRecording();
    void DoRecording();
    // `flag` is the protection as the menu shows it now: true unprotects.
    void DoSchuetzen(bool flag);

private:
    cSendung *m_item = nullptr;
    QPointer<QObject> m_popupParent;
};

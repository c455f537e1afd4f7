#pragma once

#include "settings/SettingsPage.h"

#include <QList>

class Label;

// The contact page (ids 34 and 35): five entries, each opening one support page of the
// service's web site in the desktop's browser. It stores nothing.
//
// Thread: GUI thread only.
class ContactForm : public SettingsPage
{
    Q_OBJECT

public:
    explicit ContactForm(QWidget *parent);

    // The address of an entry's page: the service's web address and the entry's path.
    static QString entryAddress(const QString &path);

    const QList<Label *> &entries() const { return m_entries; }

public Q_SLOTS:
    void slotGeneralQuestions();
    void slotVoteChannel();
    void slotVotePodcasts();
    void slotSendBug();
    void slotContactForRadioStations();

private:
    static void open(const QString &path);

    Label *m_title = nullptr;
    QList<Label *> m_entries;
};

#pragma once

#include "settings/SettingsPage.h"

class Button;
class Label;
class QScrollArea;

// The imprint page (id 38): the player's name, edition and version with the skin's name and
// version, the publisher's address, the acknowledgements in a column scrolled by an up and a
// down button, and the rights notice. Its texts are fixed when it is built.
//
// Thread: GUI thread only.
class Impressum : public SettingsPage
{
    Q_OBJECT

public:
    explicit Impressum(QWidget *parent);

    // The info line: the player's name followed by the catalogue text with its four places
    // filled in one pass (stored and skin texts may themselves hold "%1").
    static QString infoText(const QString &playerName, const QString &edition,
        const QString &playerVersion, const QString &skinName, const QString &skinVersion);

    Label *infoLabel() const { return m_info; }
    Button *upButton() const { return m_up; }
    Button *downButton() const { return m_down; }
    QScrollArea *scrollArea() const { return m_scroll; }

public Q_SLOTS:
    void slotScrollUp();
    void slotScrollDown();
    void slotRangeChanged(int minimum, int maximum);
    void slotValueChanged(int value);

private:
    Label *m_info = nullptr;
    Label *m_address = nullptr;
    Button *m_up = nullptr;
    QScrollArea *m_scroll = nullptr;
    Button *m_down = nullptr;
    Label *m_copyright = nullptr;
};

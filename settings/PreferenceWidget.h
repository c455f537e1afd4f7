#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class ContactForm;
class Impressum;
class QStackedWidget;
class SettingsChannel;
class SettingsCloud;
class SettingsEquilizer;
class SettingsGeneral;
class SettingsInternet;
class SettingsPodcasts;
class SettingsRecord;

// The right-hand side of the options pane: a stack of the settings pages, one shown at a time
// by the options menu's item id (SettingsPageId). Showing a page loads its values from the store
// (contact and imprint load nothing); Refresh() shows the current id again, for code that changed
// settings behind the page in view.
//
// Keyboard order: the pages put their controls into the options pane's focus list ahead of the
// container's own entry (at the end while the pane does not list the container yet, as during
// construction), then the pane chains its tab order. Without a pane the container keeps that
// list itself and chains the order.
//
// Thread: GUI thread only.
class PreferenceWidget : public QWidget
{
    Q_OBJECT

public:
    // Menu ids of the options menu that select pages.
    enum SettingsPageId {
        Equaliser = 24,
        SettingsRoot = 26,
        General = 27,
        Stations = 28,
        Recording = 29,
        Podcasts = 30,
        Internet = 31,
        Cloud = 32,
        Contact = 34,
        ContactChild = 35,
        Imprint = 38,
    };

    // `paneFocusList` and `createTabOrder` are the options pane's focus list and its chaining;
    // both may be left out.
    explicit PreferenceWidget(QWidget *parent = nullptr, QList<QWidget *> *paneFocusList = nullptr,
        std::function<void()> createTabOrder = {});
    ~PreferenceWidget() override;

    // The container that exists (the last one built), null when none does.
    static PreferenceWidget *existing();

    int currentPageId() const { return m_currentId; }
    QWidget *currentPage() const;
    // The page of an id, null for an id without a page.
    QWidget *pageFor(int id) const;

    SettingsGeneral *general() const { return m_general; }
    SettingsChannel *channel() const { return m_channel; }
    SettingsRecord *record() const { return m_record; }
    SettingsInternet *internet() const { return m_internet; }
    SettingsPodcasts *podcasts() const { return m_podcasts; }
    SettingsCloud *cloud() const { return m_cloud; }
    ContactForm *contact() const { return m_contact; }
    Impressum *imprint() const { return m_imprint; }
    SettingsEquilizer *equaliser() const { return m_equaliser; }

    // Called by the pages: see the class comment.
    void registerFocusWidgets(const QList<QWidget *> &widgets);
    // The focus list in use (the pane's, or the container's own).
    QList<QWidget *> focusWidgets() const;

public Q_SLOTS:
    void showSettings(int id);
    void Refresh();

private:
    QStackedWidget *m_stack = nullptr;
    SettingsGeneral *m_general = nullptr;
    SettingsChannel *m_channel = nullptr;
    SettingsRecord *m_record = nullptr;
    SettingsInternet *m_internet = nullptr;
    SettingsPodcasts *m_podcasts = nullptr;
    SettingsCloud *m_cloud = nullptr;
    ContactForm *m_contact = nullptr;
    Impressum *m_imprint = nullptr;
    SettingsEquilizer *m_equaliser = nullptr;
    int m_currentId = 0;

    QList<QWidget *> *m_paneFocusList = nullptr;
    std::function<void()> m_createTabOrder;
    QList<QWidget *> m_ownFocusList;
};

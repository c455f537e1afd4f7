#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class QWidget;
class cChannelPlayer;
class cFileInCloud;

// What the widget kit needs of the main window, the browse screen and the settings pages,
// reached through one object that the shell installs once those exist. Until then (and in
// tests that do not install their own) a default answers with nothing: no main window, no
// detail page, the installation's player name, and refreshes that do nothing. The shell
// forwards the main window's moves, the browse screen's resizes and every click in the
// navigation tree as the signals below.
//
// Thread: GUI thread only.
class ShellLink : public QObject
{
    Q_OBJECT

public:
    explicit ShellLink(QObject *parent = nullptr);
    ~ShellLink() override;

    // The installed link, or the default one. A port: the application object's hosts install
    // the window's; nothing is made here.
    static ShellLink *instance();
    // Installs `link` (not owned); null brings back the default. A link that is destroyed is
    // no longer answered.
    static void install(ShellLink *link);

    // The main window (`Player`), null before it exists.
    virtual QWidget *mainWindow() const;
    // The main view, which gets the keyboard focus back from a hover panel.
    virtual QWidget *mainView() const;
    // The player's name put in for "##player##".
    virtual QString playerName() const;
    // The browse screen's popup parent widget: the content area dialogs are laid over.
    virtual QWidget *popupParent() const;

    // The browse screen's current detail page: whether there is one, its current id, and asking
    // it to show part `part` of item `id`.
    virtual bool hasDetailPage() const;
    virtual int currentDetailId() const;
    virtual void showDetailPart(int id, int part);

    // Has the settings page that is shown reload its values from the store.
    virtual void refreshSettingsPage();

    // The playback controller's current channel player (null when there is none) and the id of
    // the station it plays or last played (0 when none); by default the controller's own.
    virtual cChannelPlayer *currentChannelPlayer() const;
    virtual int currentStationId() const;
    // The volume slider moved: the controller stores the value and sets the speaker's gain
    // (by default the controller's OnVolumeChanged, once the controller exists).
    virtual void OnVolumeChanged(int value);
    // Carries out one extern command ("vlradio|..." with "|"-separated fields).
    virtual void OnExternCall(const QString &command);
    // A child of the main window changed its shape: the window rebuilds its background.
    virtual void OnChildMaskChanged();
    // A parameter of the active skin's layout; empty when the skin gives none.
    virtual QString GetParam(const QString &name) const;
    // The browse screen's height, which the web panel slides down to.
    virtual int browseScreenHeight() const;
    // A widget placed over the main view goes; the main window forgets it in its focus order.
    virtual void removeFromFocusOrder(QWidget *widget);
    // The splash window shows the progress of a cloud download (`file` first of its files), or,
    // without a file, the start of a timed recording; only while the splash is idle.
    virtual void showSplashCloudDownload(cFileInCloud *file);
    // The browse screen's current result list is repainted (download progress changed).
    virtual void repaintCurrentList();

    // An already translated text with every "##player##" replaced in one pass, so a name that
    // itself holds the mark is not expanded again.
    static QString withPlayerName(const QString &text);

Q_SIGNALS:
    void windowMoved(QPoint pos);
    void browseResized();
    void navigationItemClicked();
};

#pragma once

#include "playback/PlayerBar.h"

#include <QObject>
#include <QPointer>

class Button;
class Label;
class Player;
class PlayerView;
class Timebar;

// Binds PlayerControl's bar to the main window: applies the bar's state to the main view's
// buttons, labels and time bar, asks the questions as popups over the window, chooses files with
// the file dialog, and carries out the window's buttons. PlayerHosts makes one for the window and
// installs it (PlayerBar::install); it goes with the window. The clicks of the bar's buttons
// reach PlayerControl::on_btn_pressed through the main view.
//
// Thread: GUI thread only.
class PlayerBarBinder : public QObject, public PlayerBar
{
    Q_OBJECT

public:
    explicit PlayerBarBinder(Player *window);

    void changeSelection(int buttonId, Selection change) override;
    void setButtonState(int buttonId, int state) override;
    void setButtonEnabled(int buttonId, bool enabled) override;
    void setButtonVisible(int buttonId, bool visible) override;
    void setLabelText(int labelId, const QString &text) override;
    void setLabelVisible(int labelId, bool visible) override;
    void setLabelAnimated(int labelId, bool animated) override;
    void setTimebarEnabled(bool enabled) override;
    void setTimebarSeeking(bool seeking) override;
    void resetTimebar() override;
    void showItemPanel(int id, int type) override;
    QString skinParam(const QString &key) override;

    int askQuestion(const QString &title, const QString &text, int yesValue, const QString &yes,
        int noValue, const QString &no) override;
    void showQuickNotice(const QString &title, const QString &text) override;
    void showFailure(const QString &title, const QString &text) override;
    QStringList chooseFiles(
        const QString &caption, const QString &folder, const QString &filter) override;

    bool playAfterSplash() override;
    void fetchStationAndPlay(int channelId) override;
    void refreshLists() override;
    void minimizeWindow() override;
    void toggleBrowseScreen() override;
    void closeWindow() override;
    void skinButton(int buttonId) override;

private:
    // The main view and its parts, or null while the window or the part is missing.
    PlayerView *view() const;
    Button *button(int buttonId) const;
    Label *label(int labelId) const;
    Timebar *timebar() const;

    QPointer<Player> m_window;
};

#pragma once

#include <QString>
#include <QStringList>

// What PlayerControl shows on the main view's player bar and what it asks of the user and the
// window: the bar's state (button selection, states, visibility and enabling, label texts,
// visibility and animation, the time bar), the questions and notices, the recording files to
// look for, and the window's own buttons. The shell installs the binder that applies it to the
// main view (shell/PlayerBarBinder); the plain one keeps nothing on screen: it logs the
// questions and notices, answers every question with 0 (as a question that went away
// unanswered), chooses no files and leaves the window alone.
//
// Thread: GUI thread only.
class PlayerBar
{
public:
    // How a button's selection changes; the button keeps its other state flags except for
    // KeepOnlySelection, which drops all but the selection.
    enum Selection { Select, Deselect, KeepOnlySelection };

    PlayerBar() = default;
    virtual ~PlayerBar();
    PlayerBar(const PlayerBar &) = delete;
    PlayerBar &operator=(const PlayerBar &) = delete;

    // --- the bar's state ------------------------------------------------------------------
    virtual void changeSelection(int buttonId, Selection change);
    // The whole state flags of a button (the widget kit's ButtonStateFlag values).
    virtual void setButtonState(int buttonId, int state);
    virtual void setButtonEnabled(int buttonId, bool enabled);
    virtual void setButtonVisible(int buttonId, bool visible);
    virtual void setLabelText(int labelId, const QString &text);
    virtual void setLabelVisible(int labelId, bool visible);
    // The busy animation of a label runs or stops.
    virtual void setLabelAnimated(int labelId, bool animated);
    virtual void setTimebarEnabled(bool enabled);
    // Whether the time bar's moves reach PlayerControl::OnTimebarChange.
    virtual void setTimebarSeeking(bool seeking);
    // The time bar shows no time (0 of 0).
    virtual void resetTimebar();
    // The action panel of the item that plays (`type` a PlayerControl::playtyp).
    virtual void showItemPanel(int id, int type);
    // A layout parameter of the skin, a null text when none is set.
    virtual QString skinParam(const QString &key);

    // --- questions and notices ------------------------------------------------------------
    // Asks and blocks until answered: the value of the answer chosen, 0 when none was.
    virtual int askQuestion(const QString &title, const QString &text, int yesValue,
        const QString &yes, int noValue, const QString &no);
    // A short notice, shown before the call returns.
    virtual void showQuickNotice(const QString &title, const QString &text);
    virtual void showFailure(const QString &title, const QString &text);
    // Asks for recording files: the names chosen, none when the user cancels.
    virtual QStringList chooseFiles(
        const QString &caption, const QString &folder, const QString &filter);

    // --- the window -----------------------------------------------------------------------
    // Starts the play once the splash page has gone: false when no window does it, and the
    // controller plays at once.
    virtual bool playAfterSplash();
    // The station to play has no streams: the window fetches them and plays then.
    virtual void fetchStationAndPlay(int channelId);
    // The browse screen's lists show what was heard.
    virtual void refreshLists();
    virtual void minimizeWindow();
    virtual void toggleBrowseScreen();
    virtual void closeWindow();
    // A button of the skin's own (an id the controller does not know).
    virtual void skinButton(int buttonId);

    // The installed bar (not owned), else the plain one.
    static PlayerBar *installed();
    // Null brings the plain one back. The shell and tests.
    static void install(PlayerBar *bar);
};

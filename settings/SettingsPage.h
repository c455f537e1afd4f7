#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class BubblePopup;
class Button;
class CheckBox;
class Label;
class PreferenceWidget;
class RadioButton;

// What every page of the settings container shares: the registration of its controls in the
// options pane's keyboard order, the help bubble (one at a time per page), the label that
// carries a check box's or radio button's text, the error line under a field, and the folder
// chooser with its one seam for tests.
//
// Thread: GUI thread only.
class SettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsPage(QWidget *parent);
    ~SettingsPage() override;

    // Opens the folder chooser (directories only); returns "" when the user cancels.
    using FolderChooser =
        std::function<QString(QWidget *parent, const QString &caption, const QString &start)>;
    static QString chooseFolder(QWidget *parent, const QString &caption, const QString &start);
    // Replaces the platform's folder chooser (tests); an empty function brings it back.
    static void setFolderChooser(FolderChooser chooser);

    // Whether `path` names a folder that exists or can be made, in which a file can be created.
    // Tried for real (a temporary file), since permission bits say yes to root on any folder.
    static bool isWritableFolder(const QString &path);

    // Opens a help bubble (kind 1, 240 wide) with `parent` whose bottom-right pixel lies 60
    // pixels right of and 5 below `button`'s top-left corner; the button's hoverActionEnd()
    // closes it.
    static BubblePopup *openHelpBubble(QWidget *parent, const Button *button, const QString &text);

    // The help bubble shown now, null when none.
    BubblePopup *bubble() const;

    // The container this page was built for, null for a page made on its own.
    PreferenceWidget *container() const { return m_container; }

public Q_SLOTS:
    // Shows `text` in a help bubble beside `button`, unless the page shows one already; the
    // button's hoverActionEnd() closes it.
    void showBubblePopupHelp(const Button *button, const QString &text);
    void closeBubblePopupHelp();

protected:
    // Puts the controls into the options pane's keyboard order, in the given order.
    void registerFocusWidgets(const QList<QWidget *> &widgets);

    // A label in skin font 10 that carries the text of a check box or radio button: a click on
    // it flips the control, it hands the focus to the control, and the control is named by it.
    Label *makeControlLabel(CheckBox *box, const QString &text);
    Label *makeControlLabel(RadioButton *button, const QString &text);
    // A help button (skin 180) named after its row, without keyboard focus; the page connects
    // its hoverActionStart() to the row's help slot.
    Button *makeHelpButton(const QString &rowText);
    // A hidden line in the error font 35 under a field.
    Label *makeErrorLine(const QString &text);
    // The translated help text with the player's name put in for every "##player##".
    static QString withPlayerName(const QString &text);

private:
    PreferenceWidget *m_container = nullptr;
    QPointer<BubblePopup> m_bubble;
};

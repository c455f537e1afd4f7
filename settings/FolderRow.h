#pragma once

#include <QObject>
#include <QString>

class Button;
class Label;
class LineEdit;
class QWidget;

// A folder setting edited in a page row: the field (folder look, skin font 34), the browse
// button inside its right end, and the error line under it. A folder is taken only when it
// exists or can be made and a file can be created in it (SettingsPage::isWritableFolder); then
// the row emits folderAccepted() and the page stores it. Otherwise the field shows its error
// look with the line and the stored folder stays. A chosen folder is checked at once, typed text
// when editing ends: checking every keystroke would create every half-typed folder.
//
// Thread: GUI thread only.
class FolderRow : public QObject
{
    Q_OBJECT

public:
    // `kind` is the path kind of PlayerHelpers::getPath (1 podcasts, 2 recordings), `key` the
    // plain setting it is stored under.
    FolderRow(QWidget *page, int kind, const QString &key, const QString &errorText);

    LineEdit *edit() const { return m_edit; }
    Button *browseButton() const { return m_browse; }
    Label *errorLine() const { return m_error; }

    // The folder the row stands for: the one loaded or last accepted.
    QString accepted() const { return m_accepted; }
    // Fills the field from the store (getPath, which stores the default when none is set),
    // without signals, and clears the error look.
    void load();
    // Writes the accepted folder (plain); false when the store refused it.
    bool store() const;
    // Checks the folder `text` names and takes it when it passes; true when taken. Only an
    // absolute folder passes ("~" is the home folder, blanks around it are dropped), and the
    // field, the signal and the store get exactly the folder that was checked.
    bool offer(const QString &text);
    // Opens the chooser with `caption` at `start`; a choice is offered, a cancel changes nothing.
    void choose(const QString &caption, const QString &start);
    // Keeps the browse button inside the field's right end.
    void placeBrowseButton();

Q_SIGNALS:
    void folderAccepted(const QString &path);

private:
    void onEditingFinished();
    void showError(bool error);

    int m_kind;
    QString m_key;
    LineEdit *m_edit = nullptr;
    Button *m_browse = nullptr;
    Label *m_error = nullptr;
    QString m_accepted;
};

#pragma once

#include "settings/OldDataImport.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class BubblePopup;
class Button;
class CheckBox;
class FolderRow;
class Label;
class LineEdit;
class QStackedWidget;

// The first-run wizard: a small window over the main window that leads through the newsletter
// (only in the "velmora-Player" edition), the take-over of the old version's data with the MP3
// default and the recordings folder, and a closing page. Its last forward click runs the final
// save once: the import, the newsletter request, the folder and the MP3 default, then the
// settings page in view is refreshed and the window closes (after the newsletter answer when one
// was asked). However it closes, the first run counts as done (ErsterStart).
//
// The window is an overlay child of the main window's top level, like the kit's dialogs:
// translucent frameless top-levels need a compositor, and Wayland places none.
//
// Thread: GUI thread only.
class ConfigWizard : public QWidget
{
    Q_OBJECT

public:
    // Below the recording part when the import part is left out.
    static constexpr int ImportPartHeight = 42;

    explicit ConfigWizard(QWidget *parent);
    ~ConfigWizard() override;

    // The open wizard, null when none. Makes nothing: the window opens the wizard and owns it.
    static ConfigWizard *instance();
    // The number of pages of the last wizard built (2 before any).
    static int max_page;

    void init();

    int currentPage() const { return m_page; }
    bool hasNewsletterPage() const { return m_newsletterBox != nullptr; }
    bool hasImportPart() const { return m_importShown; }
    bool finalSaveStarted() const { return m_saving; }
    Label *stepLabel() const { return m_stepLabel; }
    Label *titleLabel() const { return m_title; }
    Label *backLabel() const { return m_back; }
    Label *forwardLabel() const { return m_forward; }
    CheckBox *newsletterBox() const { return m_newsletterBox; }
    LineEdit *mailEdit() const { return m_mail; }
    CheckBox *importBox() const { return m_importBox; }
    CheckBox *mp3Box() const { return m_mp3Box; }
    Label *recordingTitle() const { return m_recordTitle; }
    FolderRow *folderRow() const { return m_folder; }
    Button *closeButton() const { return m_closeButton; }
    QStackedWidget *pages() const { return m_stack; }
    // The newsletter request of the final save while it lives; null before it and once freed.
    QObject *newsletterRequest() const { return m_newsletterRequest; }
    // What the last import gave (ok when none ran).
    OldDataImport::Outcome lastImport() const { return m_lastImport; }

public Q_SLOTS:
    void slotBack();
    void slotNext();
    void onSendReady();
    void onHelpNewsletter();
    void slotOpenSaveDir();
    // Stores ErsterStart and closes the window (it deletes itself).
    void close();
    virtual void onOk();

protected:
    bool focusNextPrevChild(bool next) override;
    virtual OldDataImport::Outcome doImport();
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createBackgroundImage();
    QWidget *makeNewsletterWidget();
    QWidget *makeStep2Widget();
    QWidget *makeStep3Widget();
    void runFinalSave();
    void showImportOutcome(const OldDataImport::Outcome &outcome);
    void renewLabels();
    void refreshSettings();
    void focusNextInWizard();

    bool m_done = false;
    bool m_saving = false;
    bool m_closed = false;
    bool m_importShown = false;
    QStackedWidget *m_stack = nullptr;
    QList<QWidget *> m_pages;
    int m_page = 0;
    Label *m_stepLabel = nullptr;
    Label *m_title = nullptr;
    Label *m_back = nullptr;
    Label *m_forward = nullptr;
    CheckBox *m_newsletterBox = nullptr;
    LineEdit *m_mail = nullptr;
    Button *m_newsletterHelp = nullptr;
    CheckBox *m_importBox = nullptr;
    CheckBox *m_mp3Box = nullptr;
    Label *m_recordTitle = nullptr;
    FolderRow *m_folder = nullptr;
    Button *m_closeButton = nullptr;
    QPointer<BubblePopup> m_bubble;
    QPixmap m_background;
    OldDataImport::Outcome m_lastImport;
    QPointer<QObject> m_newsletterRequest;
};

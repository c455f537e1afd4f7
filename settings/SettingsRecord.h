#pragma once

#include "recording/cRecordingSettings.h"
#include "settings/SettingsPage.h"

class Button;
class ComboBox;
class FolderRow;
class Label;
class QStackedWidget;

// The recording settings page (id 29): the defaults row 0 of pdb_recording_settings (extra
// minutes, split, format, MP3 quality; the shut-down column is kept as read), the quota of the
// recordings folder (MaxFileSystemSpace, enciphered combo index) and the recordings folder
// (AUFNAHME_ORDNER, plain, only a folder that can be written to), in two steps with back and
// forward links. Every change and every load stores the whole page.
//
// Thread: GUI thread only.
class SettingsRecord : public SettingsPage
{
    Q_OBJECT

public:
    explicit SettingsRecord(QWidget *parent);

    void loadSettings();

    ComboBox *startCombo() const { return m_start; }
    ComboBox *endCombo() const { return m_end; }
    ComboBox *splitCombo() const { return m_split; }
    ComboBox *formatCombo() const { return m_format; }
    ComboBox *qualityCombo() const { return m_quality; }
    ComboBox *quotaCombo() const { return m_quota; }
    Label *qualityDescription() const { return m_description; }
    Label *stepLabel() const { return m_stepLabel; }
    Label *backLink() const { return m_back; }
    Label *forwardLink() const { return m_forward; }
    Button *quotaHelp() const { return m_quotaHelp; }
    FolderRow *folderRow() const { return m_folder; }
    int currentStep() const;

public Q_SLOTS:
    void save();
    void onFormatChanged(int);
    void onResizeLineEdit();
    void slotOpenSaveDir();
    void slotShowHelpUseHddCache();
    void slotNext();
    void slotBack();

private:
    cRecordingSettings m_settings;
    QStackedWidget *m_steps = nullptr;
    Label *m_overtimeTitle = nullptr;
    Label *m_startLabel = nullptr;
    ComboBox *m_start = nullptr;
    Label *m_endLabel = nullptr;
    ComboBox *m_end = nullptr;
    Label *m_splitTitle = nullptr;
    ComboBox *m_split = nullptr;
    Label *m_formatTitle = nullptr;
    ComboBox *m_format = nullptr;
    ComboBox *m_quality = nullptr;
    Label *m_description = nullptr;
    Label *m_quotaTitle = nullptr;
    Button *m_quotaHelp = nullptr;
    ComboBox *m_quota = nullptr;
    Label *m_folderTitle = nullptr;
    FolderRow *m_folder = nullptr;
    Label *m_stepLabel = nullptr;
    Label *m_back = nullptr;
    Label *m_forward = nullptr;
};

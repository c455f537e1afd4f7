#pragma once

#include "recording/cRecordingSettings.h"
#include "widgets/BubblePopup.h"
#include "widgets/PopupWidget.h"

#include <QList>
#include <QPointer>

class Button;
class CheckBox;
class ComboBox;
class Label;
class cSendung;

// The options of one planned recording, or of every episode grouped under a list row (and then
// also of the template of the rule the first episode belongs to): extension before and after,
// splitting, format, MP3 quality and shut-down afterwards. While the first item records, only
// the end extension and the shut-down box can change. The value meanings are
// RecordingFormatOptions'.
//
// Creators: new it with the ids and the group flag, init(), show(). A first id that names no
// stored broadcast closes the dialog (logged).
//
// Thread: GUI thread only.
class AufnahmeEinstellungen : public PopupWidget
{
    Q_OBJECT

public:
    static constexpr int HelpButton = 180;
    static constexpr int BubbleWidth = 480;

    AufnahmeEinstellungen(const QList<int> &ids, bool group, QWidget *parent);
    ~AufnahmeEinstellungen() override;

    void init() override;
    QString getHeaderText() override;
    QString getFootText() override;
    void setContentWidget(QWidget *content) override;

    const QList<int> &ids() const { return m_ids; }
    bool isGroup() const { return m_group; }
    const cRecordingSettings &values() const { return m_settings; }
    ComboBox *startBox() const { return m_start; }
    ComboBox *endBox() const { return m_end; }
    ComboBox *splitBox() const { return m_split; }
    ComboBox *formatBox() const { return m_format; }
    ComboBox *qualityBox() const { return m_quality; }
    CheckBox *shutdownBox() const { return m_shutdown; }
    Label *qualityDescription() const { return m_description; }
    Button *helpButton() const { return m_help; }
    BubblePopup *helpBubble() const { return m_bubble; }

public Q_SLOTS:
    void onOk() override;
    void onFormatChanged(int);
    void slotShowFormatSetting();

private:
    // The rule the first item belongs to through its group link, 0 for none.
    int ruleOfFirst() const;

    QList<int> m_ids;
    bool m_group;
    QPointer<cSendung> m_first;
    cRecordingSettings m_settings;
    ComboBox *m_start = nullptr;
    ComboBox *m_end = nullptr;
    ComboBox *m_split = nullptr;
    ComboBox *m_format = nullptr;
    ComboBox *m_quality = nullptr;
    CheckBox *m_shutdown = nullptr;
    Label *m_description = nullptr;
    Button *m_help = nullptr;
    QPointer<BubblePopup> m_bubble;
};

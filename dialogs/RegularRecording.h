#pragma once

#include "widgets/PlayerPopup.h"
#include "widgets/PopupWidget.h"

#include <QList>
#include <QPointer>

class CheckBox;
class ComboBox;
class Label;
class cSendung;

// Makes a manually planned recording repeat: weekly on chosen weekdays, or monthly on chosen
// weekdays in chosen weeks of the month. A local recording becomes the anchor of a manual repeat
// rule whose planned members are armed; a cloud recording's rule is sent to the service, which
// does the repeating. While the service answers, the dialog waits faded out; a refused or failed
// change is told and the dialog comes back with the user's choices.
//
// Creators: new it with the item id, set isCloudRecording for a cloud item, init(), show().
//
// Thread: GUI thread only.
class RegularRecording : public PopupWidget
{
    Q_OBJECT

public:
    static constexpr int WaitSymbol = 195;
    static constexpr int NoticeSeconds = 3;

    RegularRecording(int itemId, QWidget *parent);
    ~RegularRecording() override;

    // The item is a pdb_cloud_recordings id.
    bool isCloudRecording = false;

    QString getHeaderText() override;
    QString getFootText() override;
    void setContentWidget(QWidget *content) override;
    void retranslateUi();
    void initialize();

    int itemId() const { return m_id; }
    ComboBox *modeBox() const { return m_mode; }
    // 0 Monday .. 6 Sunday.
    CheckBox *dayBox(int day) const { return m_days.value(day); }
    // 1 .. 5.
    CheckBox *weekBox(int week) const { return m_weeks.value(week - 1); }
    Label *dayLabel() const { return m_dayLabel; }
    Label *weekLabel() const { return m_weekLabel; }
    QWidget *weekRow() const { return m_weekRow; }
    bool isWaiting() const { return m_waiting; }

public Q_SLOTS:
    void onOk() override;
    void OnCloudChangeReady();
    void slotModeComboxIndexChanged(int index);

private:
    cSendung *lookUp() const;
    void armRule(int rule);

    int m_id;
    QPointer<cSendung> m_item;
    bool m_waiting = false;
    QPointer<PlayerPopup> m_wait;
    ComboBox *m_mode = nullptr;
    Label *m_modeLabel = nullptr;
    Label *m_dayLabel = nullptr;
    Label *m_weekLabel = nullptr;
    QWidget *m_weekRow = nullptr;
    QList<CheckBox *> m_days;
    QList<Label *> m_dayLabels;
    QList<CheckBox *> m_weeks;
    QList<Label *> m_weekLabels;
};

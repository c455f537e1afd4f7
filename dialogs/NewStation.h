#pragma once

#include "widgets/PopupWidget.h"

#include <QPointer>
#include <QStringList>

class Button;
class BubblePopup;
class ComboBox;
class Label;
class LineEdit;
class PlayerPopup;
class StreamTest;
class cUserDefinedStation;

// The dialog that adds an own station or edits one: name, home page, genre and stream address.
// The address must be http or https and is proven to play before anything is stored (the format
// that played is stored with the station); a home page needs no scheme ("http://" is put in
// front), but one with a scheme must be http or https. The edits go to a copy of the station,
// which reaches the store's cached station only once it was saved.
//
// Thread: GUI thread only.
class NewStation : public PopupWidget
{
    Q_OBJECT

public:
    // The wait between the footer action and the start of the stream test.
    static constexpr int TestDelayMs = 500;

    NewStation(int id, QWidget *parent);
    ~NewStation() override;

    QString getHeaderText() override;
    QString getFootText() override;
    void setContentWidget(QWidget *content) override;
    void init() override;

    void initFocus();

    LineEdit *nameField() const { return m_nameField; }
    LineEdit *homeField() const { return m_homeField; }
    LineEdit *streamField() const { return m_streamField; }
    ComboBox *genreBox() const { return m_genreBox; }
    Label *nameLabel() const { return m_nameLabel; }
    Label *homeLabel() const { return m_homeLabel; }
    Label *streamLabel() const { return m_streamLabel; }
    Button *helpButton() const { return m_helpButton; }
    PlayerPopup *waitPopup() const { return m_waitPopup; }
    bool isTesting() const;

Q_SIGNALS:
    void stationChanged();

public Q_SLOTS:
    void onOk() override;
    void onClose() override;
    // Starts the test of the stream address (once the dialog has faded out).
    void startStreamTest();
    void StreamTestResult(bool result, const QString &format);
    void slotShowUrlHelp();

private:
    void closeWaitPopup();
    int formatId(const QString &format) const;
    int genreId(const QString &name) const;

    // The cached station being edited; null for a new one.
    cUserDefinedStation *m_station = nullptr;
    int m_rowId = 0;
    bool m_saving = false;
    QStringList m_genreNames;
    Label *m_nameLabel = nullptr;
    LineEdit *m_nameField = nullptr;
    Label *m_homeLabel = nullptr;
    LineEdit *m_homeField = nullptr;
    Label *m_genreLabel = nullptr;
    ComboBox *m_genreBox = nullptr;
    Label *m_streamLabel = nullptr;
    LineEdit *m_streamField = nullptr;
    Button *m_helpButton = nullptr;
    QPointer<PlayerPopup> m_waitPopup;
    QPointer<BubblePopup> m_bubble;
    StreamTest *m_test = nullptr;
};

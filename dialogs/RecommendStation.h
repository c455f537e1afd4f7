#pragma once

#include "widgets/PopupWidget.h"

#include <QPointer>

class Label;
class LineEdit;
class MultiTextEdit;
class QGridLayout;
class cInternet;

// The dialog in which the user recommends a station, a broadcast or a podcast by e-mail: the
// service delivers the mail (request type 14). The sender's address is remembered (enciphered)
// for the next time. While the answer is awaited a further click sends nothing; a refusal or a
// failed exchange shows a failure notice whose answer brings the form back as it was. A dialog
// for an item that does not exist closes at once.
//
// Thread: GUI thread only.
class RecommendStation : public PopupWidget
{
    Q_OBJECT

public:
    // The kind arrives as a plain number from the detail pages' icons: with a fixed underlying
    // type every int is a value of the type, so an unknown kind is refused, never undefined.
    enum RecommendStationTyp : int {
        StationRecommend = 0,
        BroadcastRecommend = 1,
        PodcastRecommend = 2,
    };

    // The address pattern of both address fields.
    static const QString AddressPattern;

    RecommendStation(int id, RecommendStationTyp kind, QWidget *parent);

    QString getHeaderText() override;
    QString getFootText() override;
    void setContentWidget(QWidget *content) override;
    void init() override;

    int itemId() const { return m_id; }
    RecommendStationTyp kind() const { return m_kind; }
    LineEdit *senderField() const { return m_senderField; }
    LineEdit *recipientField() const { return m_recipientField; }
    MultiTextEdit *messageField() const { return m_messageField; }
    Label *senderLabel() const { return m_senderLabel; }
    Label *recipientLabel() const { return m_recipientLabel; }
    Label *messageLabel() const { return m_messageLabel; }
    bool isSending() const { return !m_request.isNull(); }

public Q_SLOTS:
    void onOk() override;
    void OnVerschickt(int type);

protected:
    void changeEvent(QEvent *event) override;

private:
    // Whether the item exists; the header names it.
    bool itemExists() const;
    void setLabelTexts();

    int m_id = 0;
    RecommendStationTyp m_kind = StationRecommend;
    Label *m_senderLabel = nullptr;
    LineEdit *m_senderField = nullptr;
    Label *m_recipientLabel = nullptr;
    LineEdit *m_recipientField = nullptr;
    Label *m_messageLabel = nullptr;
    MultiTextEdit *m_messageField = nullptr;
    QGridLayout *m_grid = nullptr;
    QPointer<cInternet> m_request;
};

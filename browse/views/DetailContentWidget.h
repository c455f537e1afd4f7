#pragma once

#include "widgets/SeqWidget.h"

#include <QPointer>
#include <QWidget>

class Label;
class QHBoxLayout;
class QPixmap;
class QVBoxLayout;

// The wide left area of a detail page: picture, name, description, extra information and, for
// items with episodes, the fold-out list of them, which sits at the bottom of the page's visible
// area and does not scroll with the text.
//
// Texts from feeds and the service are shown as rich text: pictures, links, style sheets and
// scripts are taken out first and the labels open no links, so a feed cannot pull local files
// or addresses into the page.
//
// Thread: GUI thread only.
class DetailContentWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DetailContentWidget(QWidget *parent = nullptr);
    ~DetailContentWidget() override;

    void SetName(QString name);
    void SetContentText(QString text);
    void SetContentZusatzinfo(const QString &text);
    void SetBild(const QPixmap &picture);
    // Replaces the fold-out list (null removes it); the widget owns the list from then on.
    void setSequenceWidget(SeqWidget *list);
    // The width a fold-out list gets on the page; its rows are made to fit it.
    int sequenceWidth() const { return width() - 44; }

    Label *pictureLabel() const { return m_picture; }
    Label *nameLabel() const { return m_name; }
    Label *textLabel() const { return m_text; }
    Label *extraLabel() const { return m_extra; }
    SeqWidget *sequenceWidget() const { return m_sequence; }

    // `html` as RichText::safe keeps it (a few formatting tags, nothing that loads anything),
    // wrapped for a rich-text label.
    static QString safeRichText(const QString &html);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_mainRow = nullptr;
    QVBoxLayout *m_textColumn = nullptr;
    QHBoxLayout *m_headRow = nullptr;
    Label *m_picture = nullptr;
    Label *m_name = nullptr;
    Label *m_text = nullptr;
    Label *m_extra = nullptr;
    QPointer<SeqWidget> m_sequence;
};

#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class SeqZeile;
class StretchButton;

// The fold-out list of an item's parts or episodes at the lower edge of a detail page: a
// 15-pixel skinned tab that unfolds upwards into a scrollable list of rows, its lower edge in
// place. The broadcast and podcast lists derive from it and fill it.
//
// Filling: clear(); per row new SeqZeile, setText, setEnabled, setId, connect clicked(int) to
// slotSetId(int), addContentZeile(row); finally addContentZeile(nullptr).
//
// Thread: GUI thread only.
class SeqWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int FoldedHeight = 15;
    static constexpr int StartHeight = 30;
    static constexpr int GrowLimit = 169;
    static constexpr int FoldMs = 800;

    explicit SeqWidget(QWidget *parent);

    void initialize(QPoint pos, int width);
    void addContentZeile(SeqZeile *row);
    void clear();

    QRect foldedRect() const { return m_folded; }
    QRect unfoldedRect() const { return m_unfolded; }
    int openHeight() const { return m_openHeight; }
    bool isOpen() const { return m_open; }
    const QList<SeqZeile *> &rows() const { return m_rows; }
    StretchButton *headerButton() const { return m_header; }

public Q_SLOTS:
    virtual void openMe();
    void closeMe();
    void onClickWidget();
    void slotSetId(int id);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fold(const QRect &from, const QRect &to);

    QRect m_folded = QRect(0, 0, -1, -1);
    QRect m_unfolded;
    QList<SeqZeile *> m_rows;
    StretchButton *m_header = nullptr;
    int m_openHeight = StartHeight;
    bool m_open = false;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
};

#pragma once

#include "widgets/TooltipPopup.h"

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class Label;
class QHBoxLayout;
class QSpacerItem;
class QVBoxLayout;

// The info box at the top of a detail page's right column: the item's facts as labels, the
// home-page and recommend icons in its top-right corner, and five rating stars on which the
// user votes for a station or a podcast.
//
// Ratings read the store's columns as they are written: ratingsum is the sum of the stars,
// ratingcount the number of votes.
//
// Thread: GUI thread only.
class DetailInfoWidget : public QWidget
{
    Q_OBJECT

public:
    enum InfoType { Station = 0, Podcast = 3 };

    explicit DetailInfoWidget(QWidget *parent = nullptr);

    void setIndex(int id);
    void initializeRatingStars(bool show, InfoType type);
    // Appends a fact label in the column or in an open row; a label outside a row first closes
    // the open row with a stretch. Font 0 only closes the row and gives null.
    Label *AddLabel(int fontId, const QString &text, bool inRow);
    void AddSpacing(int height);
    Label *addHomeIcon(const QString &toolTip, bool enabled);
    Label *addRecommendIcon(const QString &toolTip, bool enabled);
    // Removes all labels and icons and closes an open row.
    void Clear();
    void createBackgroundImage();

    // Whole stars shown (0 to 5), the star under the mouse, and the totals read.
    int rating() const { return m_rating; }
    int hoverStars() const { return m_hoverStars; }
    bool starsActive() const { return m_starsActive; }
    int voteCount() const { return m_voteCount; }
    QRect starRect() const { return m_starRect; }
    TooltipPopup *tooltip() const { return m_tooltip; }
    const QList<Label *> &labels() const { return m_labels; }
    QVBoxLayout *labelColumn() const { return m_column; }
    // The star under x, 1 to 5.
    int starAt(int x) const;

Q_SIGNALS:
    void leaveStartRect();
    void moveOverStar(QPoint pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void closeOpenRow();
    Label *cornerIcon(const QString &toolTip, bool enabled, int icon, int x, int y);

    // The room between the stars and their vote tooltip.
    static constexpr int StarTipGap = 8;
    // The pointer left the stars: their tooltip closes and no star stays lit.
    void unlightStars();
    int m_tooltipState = -1;
    int m_hoverStars = 0;
    bool m_starsActive = false;
    int m_voteCount = 0;
    int m_ratingSum = 0;
    int m_rating = 0;
    int m_id = 0;
    int m_starCount = 5;
    QRect m_starRect = QRect(0, 0, -1, -1);
    QPixmap m_background;
    InfoType m_type = Station;
    QList<Label *> m_labels;
    QVBoxLayout *m_column = nullptr;
    // The row that AddLabel(…, true) fills; each widget has its own, closed by Clear().
    QHBoxLayout *m_openRow = nullptr;
    QSpacerItem *m_starSpacer = nullptr; // owned by the label column
    QPointer<TooltipPopup> m_tooltip;
};

#pragma once

#include "browse/models/FilterManager.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QStyledItemDelegate>

class AbstractListView;
class Font;

// The base of the row painters of the result lists. It owns what every row shares: the 73-pixel
// row with its skinned background (normal and hovered, kept per row height), the parts footer of
// a row that groups episodes, the rating stars and where they sit for the list group, and which
// row has the mouse. The lists test the pointer against the geometry it gives (star rectangle,
// parts footer, episode lines).
//
// Qt 6 paints through a const paint(): the background caches, the widths they were built for and
// episodeLinesBottom are mutable, rebuilt on setGroup and on every resize of the list.
//
// Thread: GUI thread only.
class AbstractViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 73;
    static constexpr int StarCount = 5;
    // Where the episode lines of an unfolded row start, below the row's top.
    static constexpr int EpisodeLinesTop = 69;

    // `parent` is the list the painter serves.
    explicit AbstractViewDelegate(QObject *parent);

    // The stars a rating shows: the vote sum over the vote count, rounded with halves up; none
    // without votes. Painters and the lists' votes use this one reading.
    static int averageStars(int votes, int sum);
    // The width of one star cell of a star rectangle; 0 when the star picture is too narrow to
    // give one (narrower than 3 pixels).
    static int starCell(const QRect &starRect);
    // The 1-based star under `x` (viewport coordinates) of a star rectangle; 0 when there is no
    // cell.
    static int starAt(const QRect &starRect, int x);

    virtual void DrawRatingStars(QPainter *painter, int y, int votes, int sum, int row) const;
    // One rectangle per unfolded episode line, measured from one pixel below the row's top.
    virtual QList<QRect> smallHoverWidgetRects(const QModelIndex &index) const = 0;
    // The area of all unfolded episode lines; false (and `rect` unchanged) when there is none.
    virtual bool smallHoverWidgetRect(const QModelIndex &index, QRect &rect) const;
    virtual int numOpenParts(const QModelIndex &index) const = 0;
    virtual int numParts(const QModelIndex &index) const = 0;
    virtual bool hasParts(const QModelIndex &index) const = 0;
    // Empties both background caches and builds the pair for a plain row.
    virtual void createBackgroundImage();

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The action panels installed as index widgets keep the geometry they give themselves.
    void updateEditorGeometry(
        QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
    }

    // The parts footer in row coordinates; null for a row without parts.
    QRect GetOpenBtnRect(const QModelIndex &index) const;
    void createBackgroundImage(int height, const QModelIndex &index) const;
    void createBackgroundImage(const QModelIndex &index);

    QRect starRect() const { return m_starRect; }
    int currentRow() const { return m_currentRow; }
    int hoveredStar() const { return m_hoveredStar; }
    void setHoveredStar(int stars) { m_hoveredStar = stars; }
    FilterManager::Group group() const { return m_group; }
    int genreGroup() const { return m_genreGroup; }
    int viewportWidth() const { return m_viewportWidth; }
    int contentRightEdge() const { return m_contentRight; }
    int footerButtonHeight() const { return m_footerButtonHeight; }
    // The row heights the background caches hold now.
    QList<int> cachedHeights() const { return m_normalBackgrounds.keys(); }

    // Whether a list group's ids are cloud recordings (groups 17 and 18).
    static bool isCloudGroup(FilterManager::Group group);

    // The y just below the episode lines painted last; the browse screen zooms from there.
    mutable int episodeLinesBottom = 0;

Q_SIGNALS:
    void updateIndex(const QModelIndex &index);

public Q_SLOTS:
    void setCurrentGenreGroup(int value);
    void setCurrentRow(const QModelIndex &index);
    void setResource();
    void setGroup(FilterManager::Group group);

protected:
    // The list this painter serves, null when its parent is none.
    AbstractListView *listView() const;
    // Makes skin font `fontId` the painter's font and pen (with its configured weight when
    // `withWeight`); the font for measuring.
    static QFont useFont(QPainter *painter, int fontId, bool withWeight = true);
    // The "new" badge text.
    static QString newBadgeText();
    // Draws `text` centred in `box` over `fill` widened by `grow` (left/right) and shrunk by
    // `shrink` (top/bottom) around the text's centred bounding rectangle.
    static void drawBadge(QPainter *painter, const QRect &box, const QString &text,
        const QColor &fill, int grow, int shrink);
    // A service text as plain text.
    static QString plain(const QString &text);
    // `text` cut to `width` for a line whose baseline starts at `baseline`, isolated from its
    // neighbours (ElidedText::outside); a cut text is remembered with its place, so that the
    // row's tooltip shows it whole there.
    QString outsideLine(const QModelIndex &index, const QString &text, const QFontMetrics &metrics,
        int width, QPoint baseline) const;
    // The whole text of a line of `index`'s row drawn cut at `pos`; empty when there is none.
    QString cutTextAt(const QModelIndex &index, QPoint pos) const;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
    // The episode buttons of `lines` unfolded lines at the right end of a row, one rectangle
    // per line, and all of them as one area (row coordinates, from the first line's top).
    QList<QRect> episodeButtonRects(int lines) const;
    QRect episodeButtonArea(int lines) const;

private:
    void drawFooter(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
        int backgroundHeight) const;

    int m_starHeight = 0;
    int m_starWidth = 0;
    int m_currentRow = -1;
    int m_genreGroup = 0;
    int m_hoveredStar = -1;
    int m_footerButtonHeight = 0;
    mutable int m_contentRight = 0;
    mutable int m_viewportWidth = 0;
    QRect m_starRect;
    FilterManager::Group m_group = FilterManager::NoGroup;
    mutable QHash<int, QPixmap> m_hoveredBackgrounds;
    mutable QHash<int, QPixmap> m_normalBackgrounds;

private:
    // The lines drawn cut in each row at its last paint: their places and whole texts.
    mutable QHash<int, QList<QPair<QRect, QString>>> m_cutLines;
};

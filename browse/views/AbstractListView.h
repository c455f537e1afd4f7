#pragma once

#include "browse/models/FilterManager.h"
#include "browse/views/ResultListHost.h"

#include <QListView>
#include <QPointer>

class AbstractViewDelegate;
class HoverWidget;
#include "widgets/TooltipPopup.h"
class cSendung;

// The base of the result lists: a QListView of 73-pixel skinned rows painted by an
// AbstractViewDelegate, with the pointer behaviour every kind of row shares. Moving over a row's
// menu button or an unfolded episode line opens an action panel; hovering the stars shows the
// vote tooltip, after which a click rates; a click on a grouped row's footer folds it; other
// clicks go to the row or its episode. What happens with an item is the subclass's: the eight
// hooks below are empty here.
//
// Panels are index widgets: setIndexWidget(index, nullptr) deletes a panel later, and a model
// reset drops every open panel (Qt deletes them), so the list keeps no pointer to a panel. After
// a reset the current row is found again by its item id, 100 ms later.
//
// Thread: GUI thread only.
class AbstractListView : public QListView
{
    Q_OBJECT

public:
    static constexpr int RestoreCurrentMs = 100;

    explicit AbstractListView(QWidget *parent = nullptr);
    ~AbstractListView() override;

    // The first row whose item id (role 0) equals `id`, or -1.
    int getRow(int id) const;
    // The index of `row` in column 0, invalid when the model has no such row.
    QModelIndex getIndexAt(int row) const;
    // The item id of a row (role 0); 0 without a model.
    static int rowId(const QModelIndex &index);

    QPoint lastMousePos() const { return m_lastMousePos; }
    int starTooltipRow() const { return m_starTooltipRow; }
    bool isStarTooltipShown() const { return m_starTooltipShown; }
    int hoveredStar() const { return m_hoveredStar; }
    int menuButtonWidth() const { return m_buttonWidth; }
    int menuButtonHeight() const { return m_buttonHeight; }
    // The menu button of a row in viewport coordinates.
    QRect menuButtonRect(const QModelIndex &index) const;
    // The vote tooltip open now, or null.
    TooltipPopup *starToolTip() const { return m_toolTip; }
    AbstractViewDelegate *rowPainter() const;

    void setModel(QAbstractItemModel *model) override;

    // The hooks, in this order; all but isOpen do nothing here.
    virtual void handleToolTip(QMouseEvent *event, QRect &starRect, int id);
    virtual void handleRatingPopup(int id, int stars);
    virtual void handleHoverWidget(QRect &buttonRect, int id, QModelIndex &index, QWidget *parent);
    virtual void handleSmallHoverWidget(
        QRect &partRect, int part, QModelIndex &index, QWidget *parent);
    virtual void handleFolgeClicked(QModelIndex &index, int part);
    virtual void handleOpenOption(QModelIndex &index);
    virtual bool isOpen(const QModelIndex &index) = 0;

public Q_SLOTS:
    virtual void handleLineClicked(const QModelIndex &index);
    void slotDeleteIndexWidget(int row);
    void setScrollBarScrollable(int min, int max);
    void starBewertungVisible();
    void gotoCurrent();

Q_SIGNALS:
    void leaveStartRect();
    void moveOverStar(QPoint pos);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

    // The room between the stars and their vote tooltip.
    static constexpr int StarTipGap = 8;
    // The vote tooltip with `votes` beside the stars at `starRect` (the pointer is at `pos`).
    void showStarToolTip(int votes, const QRect &starRect, QPoint pos);
    // The thank-you notice after a vote, closing itself after 3 seconds.
    void showRatingPopup(const QString &title, const QString &text);
    // The pointer is over the stars of a row with `votes` votes: the first move there shows
    // the vote tooltip, further ones move it.
    void hoverStars(QMouseEvent *event, const QRect &starRect, int votes);
    // Thanks for a vote, on every rating click.
    void thankForVote();
    // Own stations and podcasts are numbered above this; nobody can rate them.
    static constexpr int LastRatableId = 999999;
    void setStarTooltipRow(int row) { m_starTooltipRow = row; }
    // Closes the vote tooltip, if any (the pointer left the stars, the wheel turned).
    void leaveStars();
    // The pointer is off the stars: their tooltip closes and no star stays lit.
    void unlightStars();
    // Opens a panel of `kind` over a row's menu button or an episode line: installed as the
    // row's index widget, closed by scrolling, pulled back (or closed, `closeOnResize`) when the
    // browse screen resizes, removed when it reports its collapse.
    void connectPanel(QWidget *panel, bool closeOnResize);
    // Stored recordings changed: the list runs its select again, only while it is shown.
    void refreshWhileShown();
    // Lays the rows out again after a row changed its height.
    void relayoutRows();
    // The list group its painter shows; no group without a painter.
    FilterManager::Group listGroup() const;
    // The broadcast of a row from the store's caches: a cloud recording when `cloud`.
    static cSendung *sendungOf(const QModelIndex &index, bool cloud);
    // Folds a grouped broadcast row open or closed and gives it its new height at once.
    void toggleOpen(const QModelIndex &index, bool cloud);
    // Opens the action panel of `kind` over a row's menu button (see connectPanel), with the
    // right edge drawn from resources `rightTop` and `rightBottom`. A podcast panel is wired
    // before it is installed and closes when the browse screen resizes.
    HoverWidget *openRowPanel(ResultListHost::PanelKind kind, const QRect &button, int id,
        const QModelIndex &index, int rightTop, int rightBottom);
    // Opens the episode panel of `kind` over line `part` of an unfolded row.
    HoverWidget *openEpisodePanel(
        ResultListHost::PanelKind kind, const QRect &partRect, int part, const QModelIndex &index);

private:
    void rememberCurrent(const QModelIndex &index);

    int m_starTooltipRow = -1;
    bool m_starTooltipShown = false;
    int m_hoveredStar = 0;
    int m_buttonWidth = 0;
    int m_buttonHeight = 0;
    QPoint m_lastMousePos;
    // The item id of the last valid current index; -1 when none was current yet.
    int m_savedId = -1;
    QPointer<TooltipPopup> m_toolTip;
};

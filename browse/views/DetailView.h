#pragma once

#include "widgets/Button.h"

#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRect>
#include <QWidget>

class DetailContentWidget;
class DetailFunctionWidget;
class DetailInfoWidget;
class DetailStatusWidget;
class QScrollArea;
class QShortcut;
class QSpacerItem;

// The base of every detail page of the browse screen: the skinned frame, a scroll area with the
// four part widgets, the up and down arrows that step to the neighbouring row, the zoom out of
// and back into the list row, and the page keys (Escape back to the list, PageUp and PageDown to
// the neighbouring rows). The concrete pages fill the part widgets in their SetId.
//
// The browse screen creates a page, calls initialize(), connects the four signals, sets `row`,
// and drives the zoom; it makes a fresh page for every step to a neighbouring row and deletes
// the old one when the step ends. The arrows live on the browse screen's popup parent, so they
// stay in place while the page zooms; the page deletes them.
//
// Thread: GUI thread only.
class DetailView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ZoomMs = 400;
    // Shrinking back into its row: shown still, but on its way out.
    bool isClosing() const { return m_zoom && m_zoomingOut; }

    explicit DetailView(QWidget *parent = nullptr);
    ~DetailView() override;

    // The row of the list kind's model that the page shows; the browse screen's alone.
    int row = 0;

    void initialize();
    // Steps on after the page's item left the list: the next row, else the previous one; false
    // (nothing emitted) when both arrows are off.
    bool showNextItemIfPossible();
    void setVisible(bool visible) override;
    void setButtonsVisible(bool visible);
    void visibleContent(bool visible);
    void initializeAnimation(bool zoomIn, const QRect &rect);
    void centerButtons();
    void centerButtons(QSize size);
    void createBackground();
    void scrollTop();
    // The list changed under the page: `row` becomes the row that now holds the page's item, so
    // a later step skips nothing.
    void followRowById();

    int id() const { return m_id; }
    int part() const { return m_part; }
    Button *nextButton() const { return m_next; }
    Button *backButton() const { return m_back; }
    DetailContentWidget *contentWidget() const { return m_content; }
    DetailInfoWidget *infoWidget() const { return m_info; }
    DetailFunctionWidget *functionWidget() const { return m_function; }
    DetailStatusWidget *statusWidget() const { return m_status; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QShortcut *escapeShortcut() const { return m_escape; }
    QShortcut *pageUpShortcut() const { return m_pageUp; }
    QShortcut *pageDownShortcut() const { return m_pageDown; }
    QRect rowRect() const { return m_rowRect; }
    QRect fullRect() const { return m_fullRect; }

    // Opens a home page from the catalogue, a feed or the user in the desktop's browser, only
    // when it is an http or https address; whether it was handed on.
    static bool openWebAddress(const QString &address);

public Q_SLOTS:
    virtual void SetId(int id, int part);
    virtual void nextItem();
    virtual void backItem();
    void zoomInReady();
    void refresh();
    void zoomIn();
    void zoomOut();

Q_SIGNALS:
    void animFinished();
    void animFinishForVisble();
    void nextClicked();
    void backClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    int m_id = 0;
    int m_part = 0;
    DetailContentWidget *m_content = nullptr;
    DetailInfoWidget *m_info = nullptr;
    DetailFunctionWidget *m_function = nullptr;
    DetailStatusWidget *m_status = nullptr;

private:
    QWidget *buttonParent();

    QSpacerItem *m_leftSpacer = nullptr;
    QSpacerItem *m_rightSpacer = nullptr;
    QScrollArea *m_scroll = nullptr;
    // The zoom that runs, if any: a new one ends it, so that a zoom out begun just before the
    // page opens again cannot hide the page when it ends.
    QPointer<QPropertyAnimation> m_zoom;
    bool m_zoomingOut = false;
    QPointer<Button> m_next;
    QPointer<Button> m_back;
    QRect m_rowRect = QRect(0, 0, -1, -1);
    QRect m_fullRect = QRect(0, 0, -1, -1);
    QPixmap m_background;
    QShortcut *m_escape = nullptr;
    QShortcut *m_pageUp = nullptr;
    QShortcut *m_pageDown = nullptr;
};

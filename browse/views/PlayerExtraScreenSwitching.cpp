// The browse screen's switching between its result lists and detail pages: list views made on
// first use, the zoom of a page out of its row and back, and the slide to a neighbouring row.

#include "browse/views/PlayerExtraScreen.h"

#include "browse/models/ListModel.h"
#include "browse/views/AbstractViewDelegate.h"
#include "browse/views/BrowseDialogs.h"
#include "browse/views/BrowseRequests.h"
#include "browse/views/DetailPageFactory.h"
#include "browse/views/DetailView.h"
#include "browse/views/ExtraView.h"
#include "browse/views/ResultListFactory.h"
#include "service/cInternet.h"
#include "shell/Player.h"
#include "widgets/Button.h"
#include "widgets/Label.h"
#include "widgets/LeereListPopup.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QTimer>

namespace
{

// The main menu id of each list kind, and back.
constexpr int kMainMenuOf[PlayerExtraScreen::ViewCount] = {0, 18, 11, 15, 6};

int kindOfMainMenu(int menuId)
{
    for (int kind = 0; kind < PlayerExtraScreen::ViewCount; ++kind)
        if (kMainMenuOf[kind] == menuId)
            return kind;
    return -1;
}

} // namespace

int PlayerExtraScreen::kindOf(const QAbstractItemView *view) const
{
    if (!view)
        return -1;
    for (int kind = 0; kind < ViewCount; ++kind)
        if (m_views[kind] == view)
            return kind;
    return -1;
}

int PlayerExtraScreen::currentKind() const
{
    return kindOf(m_currentListView);
}

QAbstractItemView *PlayerExtraScreen::GetView(View kind)
{
    if (m_views[kind])
        return m_views[kind];
    QWidget *parent = listArea ? listArea.data() : static_cast<QWidget *>(this);
    QAbstractItemView *view = ResultListFactory::createView(kind, m_models[kind], parent);
    m_views[kind] = view;
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (kind == Broadcasts || kind == Podcasts)
        view->hide();

    // The factory connects the painter to the filter manager and the list.
    if (m_mainLayout)
        m_mainLayout->addWidget(view);
    if (kind == Podcasts)
        BrowseRequests::current()->start(new cInternet(nullptr), BrowseRequests::PodcastRatings);
    return view;
}

AbstractViewDelegate *PlayerExtraScreen::GetItemDelegate(ViewDelegates kind)
{
    QAbstractItemView *view = GetView(View(kind));
    return view ? qobject_cast<AbstractViewDelegate *>(view->itemDelegate()) : nullptr;
}

void PlayerExtraScreen::connectPage(DetailView *page)
{
    connect(page, &DetailView::animFinishForVisble, this,
        &PlayerExtraScreen::slotDetailAnimFinishForVisble);
    connect(page, &DetailView::animFinished, this, &PlayerExtraScreen::slotDetailAnimFinish);
    connect(page, &DetailView::nextClicked, this, &PlayerExtraScreen::slotDetailNextClicked);
    connect(page, &DetailView::backClicked, this, &PlayerExtraScreen::slotDetailBackClicked);
}

DetailView *PlayerExtraScreen::makePage(View kind)
{
    QWidget *parent = detailArea ? detailArea.data() : static_cast<QWidget *>(this);
    DetailView *page = DetailPageFactory::create(kind, parent);
    page->initialize();
    page->hide();
    connectPage(page);
    return page;
}

void PlayerExtraScreen::createDetailPage(View kind)
{
    m_pages[kind] = makePage(kind);
}

void PlayerExtraScreen::slotNavMenuChanged(int menuId)
{
    const int kind = kindOfMainMenu(menuId);
    if (kind >= 0) {
        if (!m_pages[kind])
            createDetailPage(View(kind));
        if (!m_views[kind])
            GetView(View(kind));
        m_currentListView = m_views[kind];
        m_currentListModel = m_models[kind];
    } else if (addOwnChannel) {
        newWishlistLabel->setVisible(menuId == 21);
        refreshCloudLabel->setVisible(menuId == 16 || menuId == 17);
        addOwnChannel->setVisible(menuId == 1);
        addOwnPodcasts->setVisible(menuId == 9);
        wishlistLabelsSeparator->hide();
        deleteWishlistLabel->hide();
        const bool options = menuId == 12 || menuId == 16;
        optionsLabel->setVisible(options);
        optionsSeparator->setVisible(options);
    }
    showListView();
}

void PlayerExtraScreen::showListView()
{
    if (listLabel) {
        listLabel->setChecked(true);
        detailLabel->setChecked(false);
    }
    ExtraView::instance()->setVisible(true);
    if (!m_currentListView) {
        m_currentListView = GetView(Stations);
        m_currentListModel = m_models[Stations];
    }
    const int kind = currentKind();
    if (kind >= 0) {
        hideOtherKinds(kind, true, true);
        m_views[kind]->setVisible(!emptyListPopup);
        if (detailArea)
            detailArea->hide();
        if (!m_pages[kind])
            slotNavMenuChanged(kMainMenuOf[kind]);
        const QModelIndex index = m_models[kind]->index(m_pages[kind] ? m_pages[kind]->row : 0, 0);
        animateDetailList(index, false);
        if (AbstractViewDelegate *painter = GetItemDelegate(ViewDelegates(kind)))
            painter->setCurrentRow(index);
        if (m_currentListView)
            m_currentListView->scrollTo(index, QAbstractItemView::PositionAtBottom);
    }
    if (m_currentListView)
        m_currentListView->update();
    if (Player *player = Player::existing())
        player->createTabOrder();
}

void PlayerExtraScreen::hideOtherKinds(int kind, bool pages, bool views)
{
    for (int other = 0; other < ViewCount; ++other) {
        if (other == kind)
            continue;
        if (pages && m_pages[other])
            m_pages[other]->hide();
        if (pages && m_incoming[other])
            m_incoming[other]->hide();
        if (views && m_views[other])
            m_views[other]->hide();
    }
}

void PlayerExtraScreen::openPage(View kind, int row, int part)
{
    if (listLabel) {
        listLabel->setChecked(false);
        detailLabel->setChecked(true);
    }
    DetailView *page = m_pages[kind];
    page->show();
    page->row = row;
    // A row outside the list opens the page with item id 0.
    const QModelIndex index = m_models[kind]->index(row, 0);
    page->SetId(index.data(Qt::DisplayRole).toInt(), part);
    animateDetailList(index, true);
    m_currentDetailView = page;
}

void PlayerExtraScreen::showDetailList()
{
    const int kind = currentKind();
    if (kind < 0)
        return;
    hideOtherKinds(kind, true, false);
    if (!m_pages[kind])
        createDetailPage(View(kind));
    DetailView *page = m_pages[kind];
    if (page->isVisible() || m_models[kind]->rowCount() == 0)
        return;
    openPage(View(kind), 0, 0);
}

void PlayerExtraScreen::showDetailsBtn(int row, int part)
{
    const int kind = currentKind();
    if (kind < 0)
        return;
    hideOtherKinds(kind, true, false);
    if (kind == Stations && !m_pages[kind])
        slotNavMenuChanged(kMainMenuOf[Stations]);
    if (!m_pages[kind])
        createDetailPage(View(kind));
    DetailView *page = m_pages[kind];
    // A row the list no longer has (a delayed request that a menu change overtook) opens
    // nothing: the page would show what it showed last.
    if (!m_models[kind]->index(row, 0).isValid())
        return;
    // An open station, broadcast or podcast page ignores the request; the recording pages are
    // filled again and zoom in anew from the new row. A page on its way back into its row is
    // no longer open: it turns and opens again.
    const bool refills = kind == Recordings || kind == CloudRecordings;
    if (!refills && page->isVisible() && !page->isClosing())
        return;
    hideOtherKinds(kind, false, true);
    openPage(View(kind), row, part);
    if (detailArea)
        detailArea->update();
    update();
}

void PlayerExtraScreen::showDetailsBtnDelayed(int row, int part)
{
    pendingDetailRow = row;
    pendingDetailPart = part;
    QTimer::singleShot(DelayedDetailMs, this, &PlayerExtraScreen::slotOnshowDetailsBtn);
}

void PlayerExtraScreen::slotOnshowDetailsBtn()
{
    showDetailsBtn(pendingDetailRow, pendingDetailPart);
}

void PlayerExtraScreen::animateDetailList(const QModelIndex &index, bool zoomIn)
{
    setDetailButtonState();
    const int kind = currentKind();
    if (kind < 0 || !m_pages[kind] || !detailArea)
        return;
    QAbstractItemView *list = m_views[kind];
    if (!zoomIn) {
        list->setVisible(!emptyListPopup);
        ExtraView::instance()->setVisible(true);
    }
    detailArea->show();
    const QRect r = list->visualRect(index);
    const QPoint p = detailArea->mapFromGlobal(list->viewport()->mapToGlobal(r.topLeft()));
    int height = r.height();
    if (kind != Stations && ResultListFactory::isRowOpen(list, index)) {
        const int bottom = ResultListFactory::episodeLinesBottom(list->itemDelegate());
        if (bottom > 0)
            height = bottom;
    }
    m_pages[kind]->initializeAnimation(zoomIn, QRect(p, QSize(r.width(), height)));
    m_currentDetailView = m_pages[kind];
}

void PlayerExtraScreen::slotDetailAnimFinishForVisble()
{
    ExtraView::instance()->hide();
    if (m_currentListView)
        m_currentListView->hide();
    if (detailArea)
        detailArea->show();
    if (m_currentDetailView)
        m_currentDetailView->visibleContent(true);
}

void PlayerExtraScreen::slotDetailAnimFinish()
{
    const int kind = currentKind();
    // A page of another kind that has shrunk back (its list was left meanwhile) hides itself
    // only: the page now open, and the area it is shown in, stay.
    auto *shrunk = qobject_cast<DetailView *>(sender());
    if (shrunk && (kind < 0 || shrunk != m_pages[kind])) {
        shrunk->hide();
        return;
    }
    if (kind < 0)
        return;
    if (m_pages[kind])
        m_pages[kind]->hide();
    if (detailArea)
        detailArea->hide();
}

void PlayerExtraScreen::setDetailButtonState()
{
    if (!m_currentDetailView)
        return;
    const int rows = m_currentListModel ? m_currentListModel->rowCount() : 0;
    const int row = m_currentDetailView->row;
    Button *next = m_currentDetailView->nextButton();
    Button *back = m_currentDetailView->backButton();
    if (!next || !back)
        return;
    for (Button *button : {next, back}) {
        button->setEnabled(true);
        button->setState(ButtonState());
    }
    if (row <= 0) {
        back->setEnabled(false);
        back->setState(ButtonDisabled);
    }
    if (row >= rows - 1) {
        next->setEnabled(false);
        next->setState(ButtonDisabled);
    }
}

void PlayerExtraScreen::slideIncoming(View kind, DetailView *incoming, bool forward)
{
    DetailView *old = m_pages[kind];
    const int top = detailArea->contentsRect().top();
    // Each animation belongs to the page it moves: a page deleted meanwhile takes its slide
    // along, and the end of the step is never announced for a gone page.
    auto *leave = new QPropertyAnimation(old, "pos", old);
    leave->setDuration(StepMs);
    leave->setStartValue(old->pos());
    leave->setEndValue(QPoint(0, forward ? -old->height() : old->height()));
    leave->setEasingCurve(QEasingCurve::InOutCirc);
    auto *enter = new QPropertyAnimation(incoming, "pos", incoming);
    enter->setDuration(StepMs);
    enter->setStartValue(incoming->pos());
    enter->setEndValue(QPoint(0, top));
    enter->setEasingCurve(QEasingCurve::InOutCirc);
    // The step ends for the kind that stepped, even when the menu shows another kind by then:
    // otherwise its incoming page stays and every later step of that kind is refused.
    connect(enter, &QAbstractAnimation::finished, this, [this, kind] { finishStep(kind); });
    if (!forward) {
        connect(leave, &QVariantAnimation::valueChanged, old, qOverload<>(&QWidget::update));
        connect(enter, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    leave->start(QAbstractAnimation::DeleteWhenStopped);
    enter->start(QAbstractAnimation::DeleteWhenStopped);
}

void PlayerExtraScreen::slotDetailNextClicked()
{
    const int kind = currentKind();
    if (kind < 0 || !m_pages[kind] || m_incoming[kind] || !detailArea)
        return;
    const int row = m_pages[kind]->row + 1;
    const int id = m_models[kind]->index(row, 0).data(Qt::DisplayRole).toInt();
    if (id == 0)
        return;
    DetailView *incoming = makePage(View(kind));
    incoming->resize(detailArea->size());
    m_incoming[kind] = incoming;
    incoming->move(0, detailArea->height() + 2);
    incoming->show();
    incoming->SetId(id, 0);
    incoming->row = row;
    slideIncoming(View(kind), incoming, true);
}

void PlayerExtraScreen::slotDetailBackClicked()
{
    const int kind = currentKind();
    if (kind < 0 || !m_pages[kind] || m_incoming[kind] || !detailArea)
        return;
    if (m_pages[kind]->row <= 0)
        return;
    const int row = m_pages[kind]->row - 1;
    const int id = m_models[kind]->index(row, 0).data(Qt::DisplayRole).toInt();
    if (id == 0)
        return;
    DetailView *incoming = makePage(View(kind));
    incoming->resize(detailArea->size());
    m_incoming[kind] = incoming;
    incoming->move(0, -detailArea->height());
    incoming->show();
    incoming->SetId(id, 0);
    incoming->row = row;
    incoming->refresh();
    slideIncoming(View(kind), incoming, false);
}

void PlayerExtraScreen::DetailAnimFinished()
{
    finishStep(currentKind());
}

void PlayerExtraScreen::finishStep(int kind)
{
    if (kind >= 0 && m_incoming[kind]) {
        if (DetailView *old = m_pages[kind]) {
            // Its own slide may still be delivering this frame: it goes on the next turn.
            old->hide();
            old->deleteLater();
        }
        m_pages[kind] = m_incoming[kind];
        m_incoming[kind] = nullptr;
        if (kind != currentKind()) {
            // The menu moved on meanwhile: the page waits hidden until its kind shows again.
            m_pages[kind]->hide();
            return;
        }
        m_currentDetailView = m_pages[kind];
    }
    if (m_currentDetailView) {
        m_currentDetailView->show();
        m_currentDetailView->setButtonsVisible(true);
        m_currentDetailView->centerButtons();
        m_currentDetailView->scrollTop();
    }
    setDetailButtonState();
}

void PlayerExtraScreen::showOptionsView()
{
    const int kind = currentKind();
    if (kind == Recordings || kind == CloudRecordings)
        BrowseDialogs::current()->openRecordingOptions(Player::existing());
}

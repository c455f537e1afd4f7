/*
 * Answers the detail pages by passing each question on to the browse screen. Nothing is cached, so
 * the answers follow the page and list that are current at the time of the call.
 */
#include "browse/views/BrowseDetailPageHost.h"

#include "browse/views/AbstractListView.h"
#include "browse/views/DetailView.h"
#include "browse/views/PlayerExtraScreen.h"

// The screen is not owned and has to outlive this host.
BrowseDetailPageHost::BrowseDetailPageHost(PlayerExtraScreen *screen)
    : m_screen(screen)
{
}

QWidget *BrowseDetailPageHost::popupParent()
{
    return m_screen->popupParent();
}

QWidget *BrowseDetailPageHost::detailArea()
{
    return m_screen->detailArea;
}

QWidget *BrowseDetailPageHost::currentDetailView()
{
    return m_screen->currentDetailView();
}

bool BrowseDetailPageHost::hasListView()
{
    return m_screen->currentListView() != nullptr;
}

// Gives -1 both when there is no list and when the current one is not an AbstractListView;
// getIndexAt() answers the same cases with an invalid index.
int BrowseDetailPageHost::getRow(int id)
{
    auto *list = qobject_cast<AbstractListView *>(m_screen->currentListView());
    return list ? list->getRow(id) : -1;
}

QModelIndex BrowseDetailPageHost::getIndexAt(int row)
{
    auto *list = qobject_cast<AbstractListView *>(m_screen->currentListView());
    return list ? list->getIndexAt(row) : QModelIndex();
}

void BrowseDetailPageHost::showListView()
{
    m_screen->showListView();
}

void BrowseDetailPageHost::setDetailButtonState()
{
    m_screen->setDetailButtonState();
}

/*
 * Picks a page class by list kind, builds it under the given parent and initialises it before
 * handing it out; kinds 1 and 2 share one class.
 */
#include "browse/views/DetailPageFactory.h"

#include "browse/views/BroadcastDetailView.h"
#include "browse/views/ChannelDetailView.h"
#include "browse/views/CloudDetailView.h"
#include "browse/views/PodcastsDetailView.h"

DetailView *DetailPageFactory::create(int kind, QWidget *parent)
{
    DetailView *page = nullptr;
    switch (kind) {
    case 0:
        page = new ChannelDetailView(parent);
        break;
    case 1:
    case 2:
        page = new BroadcastDetailView(parent);
        break;
    case 3:
        page = new CloudDetailView(parent);
        break;
    case 4:
        page = new PodcastsDetailView(parent);
        break;
    default:
        // Leaves here because initialize() below would run on a null page.
        return nullptr;
    }
    page->initialize();
    return page;
}

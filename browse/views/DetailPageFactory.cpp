#include "browse/views/DetailPageFactory.h"

#include "browse/views/DetailView.h"

DetailView *DetailPageFactory::create(int, QWidget *parent)
{
    return new DetailView(parent);
}

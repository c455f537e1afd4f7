#pragma once

class DetailView;
class QWidget;

// Makes the detail page of a list kind for the browse screen: 0 stations, 1 broadcasts,
// 2 recordings, 3 cloud recordings, 4 podcasts. The page is initialised (its part widgets and
// arrows exist); the caller connects its signals. Another kind gives null.
//
// Thread: GUI thread only.
class DetailPageFactory
{
public:
    static DetailView *create(int kind, QWidget *parent);
};

#pragma once

class DetailView;
class QWidget;

// Makes the detail page of a list kind (PlayerExtraScreen::View), child of `parent` (the browse
// screen's detail area). One place decides which page class a kind gets.
//
// Thread: GUI thread only.
class DetailPageFactory
{
public:
    static DetailView *create(int kind, QWidget *parent);
};

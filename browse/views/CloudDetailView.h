#pragma once

#include "browse/views/BroadcastDetailView.h"

// The detail page of the cloud-recordings list: the broadcast page on the cloud store.
//
// Thread: GUI thread only.
class CloudDetailView : public BroadcastDetailView
{
    Q_OBJECT

public:
    explicit CloudDetailView(QWidget *parent = nullptr);

protected:
    bool isCloudPage() const override { return true; }
};

/*
 * Only passes the parent on; the isCloudPage() override makes the difference.
 */
#include "browse/views/CloudDetailView.h"

CloudDetailView::CloudDetailView(QWidget *parent)
    : BroadcastDetailView(parent)
{
}

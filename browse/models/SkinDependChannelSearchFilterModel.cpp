/*
 * Runs the station search over the select the skin supplies for its search group, leaving
 * everything else to the base.
 */
#include "browse/models/SkinDependChannelSearchFilterModel.h"

#include "browse/models/BrowseScreenHooks.h"

SkinDependChannelSearchFilterModel::SkinDependChannelSearchFilterModel(QObject *parent)
    : ChannelSearchFilterModel(parent)
{
}

QString SkinDependChannelSearchFilterModel::getListSelectString() const
{
    return BrowseScreenHooks::current()->getSkinDependNaviSelect(
        FilterManager::SkinDependSearchChannelGroup);
}

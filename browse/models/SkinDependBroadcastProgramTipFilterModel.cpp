/*
 * Replaces the list select of the programme tips with the one the skin supplies for its own group,
 * leaving the rest to the base.
 */
#include "browse/models/SkinDependBroadcastProgramTipFilterModel.h"

#include "browse/models/BrowseScreenHooks.h"

SkinDependBroadcastProgramTipFilterModel::SkinDependBroadcastProgramTipFilterModel(QObject *parent)
    : BroadcastProgramTipFilterModel(parent)
{
}

QString SkinDependBroadcastProgramTipFilterModel::getListSelectString() const
{
    return BrowseScreenHooks::current()->getSkinDependNaviSelect(
        FilterManager::SkinDependProgramTipBroadcastGroup);
}

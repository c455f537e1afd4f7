/*
 * Turns a list group into a new filter model by looking the group up in two tables of maker
 * functions. Makers put in through setMaker() are asked first, and the program's own table, built
 * on the first request that needs it, is asked second. Both tables are keyed by the group's number
 * and hold functions, not models, so nothing is constructed until create() runs a maker. The
 * factory keeps no pointer to what it made; the caller has to hold on to the model.
 */
#include "browse/models/FilterModelFactory.h"

#include "browse/models/BroadcastMyFilterModel.h"
#include "browse/models/BroadcastNowRunningFilterModel.h"
#include "browse/models/BroadcastProgramTipFilterModel.h"
#include "browse/models/BroadcastWebsearchFilterModel.h"
#include "browse/models/BroadcastWishListFilterModel.h"
#include "browse/models/ChannelFavoriteFilterModel.h"
#include "browse/models/ChannelLastHeardFilterModel.h"
#include "browse/models/ChannelNewFilterModel.h"
#include "browse/models/ChannelSearchFilterModel.h"
#include "browse/models/ChannelTopFilterModel.h"
#include "browse/models/PodcastMyFilterModel.h"
#include "browse/models/PodcastSearchFilterModel.h"
#include "browse/models/PodcastTopFilterModel.h"
#include "browse/models/RecordingCloudFilterModel.h"
#include "browse/models/RecordingCloudPlannedFilterModel.h"
#include "browse/models/RecordingMyFilterModel.h"
#include "browse/models/RecordingNewFilterModel.h"
#include "browse/models/RecordingPlannedFilterModel.h"
#include "browse/models/SkinDependBroadcastMyFilterModel.h"
#include "browse/models/SkinDependBroadcastProgramTipFilterModel.h"
#include "browse/models/SkinDependChannelFavoriteFilterModel.h"
#include "browse/models/SkinDependChannelSearchFilterModel.h"
#include "browse/models/SkinDependPodcastSearchFilterModel.h"

#include <QHash>

namespace
{

// Wraps the construction of one model class in a function, so that the table can name a class
// without creating an object of it. A class used here needs a constructor that accepts a null
// parent.
template<typename Model> FilterModelFactory::Maker maker()
{
    return [] { return new Model(nullptr); };
}

// The program's own models; each is made once per run, without parent.
QHash<int, FilterModelFactory::Maker> programMakers()
{
    using G = FilterManager;
    // The keys cover the group values 1 to 23. NoGroup (0) has no line, so create() returns null
    // for it unless a replacement is set.
    return {
        {G::SearchChannelGroup, maker<ChannelSearchFilterModel>()},
        {G::SkinDependSearchChannelGroup, maker<SkinDependChannelSearchFilterModel>()},
        {G::FavoriteChannelGroup, maker<ChannelFavoriteFilterModel>()},
        {G::SkinDependFavoriteChannelGroup, maker<SkinDependChannelFavoriteFilterModel>()},
        {G::TopChannelGroup, maker<ChannelTopFilterModel>()},
        {G::LastHeardChannelGroup, maker<ChannelLastHeardFilterModel>()},
        {G::NewChannelGroup, maker<ChannelNewFilterModel>()},
        {G::MyBroadcastGroup, maker<BroadcastMyFilterModel>()},
        {G::SkinDependMyBroadcastGroup, maker<SkinDependBroadcastMyFilterModel>()},
        {G::NowRunningBroadcastGroup, maker<BroadcastNowRunningFilterModel>()},
        {G::WishListBroadcastGroup, maker<BroadcastWishListFilterModel>()},
        {G::ProgramTipBroadcastGroup, maker<BroadcastProgramTipFilterModel>()},
        {G::SkinDependProgramTipBroadcastGroup, maker<SkinDependBroadcastProgramTipFilterModel>()},
        {G::MyRecordingGroup, maker<RecordingMyFilterModel>()},
        {G::NewRecordingGroup, maker<RecordingNewFilterModel>()},
        {G::PlannedRecordingGroup, maker<RecordingPlannedFilterModel>()},
        {G::CloudRecordingGroup, maker<RecordingCloudFilterModel>()},
        {G::CloudPlannedRecordingGroup, maker<RecordingCloudPlannedFilterModel>()},
        {G::SearchPodcastsGroup, maker<PodcastSearchFilterModel>()},
        {G::SkinDependSearchPodcastsGroup, maker<SkinDependPodcastSearchFilterModel>()},
        {G::TopPodcastsGroup, maker<PodcastTopFilterModel>()},
        {G::MyPodcastsGroup, maker<PodcastMyFilterModel>()},
        {G::WebsearchBroadcastGroup, maker<BroadcastWebsearchFilterModel>()},
    };
}

// Returns a reference because setMaker() has to change the same table that create() reads. As a
// function-local static, the table is constructed on the first call, whichever of the two makes
// it.
QHash<int, FilterModelFactory::Maker> &replacedMakers()
{
    static QHash<int, FilterModelFactory::Maker> makers;
    return makers;
}

} // namespace

AbstractFilterModel *FilterModelFactory::create(FilterManager::Group group)
{
    const auto replaced = replacedMakers().constFind(group);
    // A replacement decides alone: if its maker returns null, create() returns null and does not
    // fall back to the program's own maker.
    if (replaced != replacedMakers().constEnd())
        return (*replaced)();
    static const QHash<int, Maker> makers = programMakers();
    const auto own = makers.constFind(group);
    return own != makers.constEnd() ? (*own)() : nullptr;
}

// Affects later create() calls only; a model already made stays as it is, so a replacement has to
// be set before the group is first shown. Setting a second maker for a group overwrites the first,
// and removing one that was never set does nothing.
void FilterModelFactory::setMaker(FilterManager::Group group, Maker maker)
{
    if (maker)
        replacedMakers().insert(group, std::move(maker));
    else
        replacedMakers().remove(group);
}
